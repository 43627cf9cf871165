/*
 * Pairs the spelling of each listed Win32 constant with its value in one table, built on the first
 * call and shared by later ones.
 */
#include "platform/sdl/win32_names.h"

// The # operator takes the argument unexpanded, so the key is the name as written even where the
// constant is itself a macro.
#define NAMED(constant) {#constant, static_cast<int64_t>(constant)}

const NameTable& win32_constant_names()
{
    static const NameTable names = {
        NAMED(WS_OVERLAPPED), NAMED(WS_TABSTOP),      NAMED(WS_MAXIMIZEBOX),   NAMED(WS_GROUP),
        NAMED(WS_MINIMIZEBOX), NAMED(WS_THICKFRAME),  NAMED(WS_SYSMENU),       NAMED(WS_DLGFRAME),
        NAMED(WS_BORDER),     NAMED(WS_CAPTION),      NAMED(WS_DISABLED),      NAMED(WS_VISIBLE),
        NAMED(WS_CHILD),      NAMED(WS_POPUP),        NAMED(WS_OVERLAPPEDWINDOW), NAMED(WS_EX_RIGHT),
        NAMED(WS_EX_STATICEDGE), NAMED(DS_ABSALIGN),  NAMED(DS_3DLOOK),        NAMED(DS_SETFONT),
        NAMED(DS_MODALFRAME), NAMED(DS_CENTER),       NAMED(BS_PUSHBUTTON),    NAMED(BS_DEFPUSHBUTTON),
        NAMED(BS_AUTOCHECKBOX), NAMED(BS_LEFTTEXT),   NAMED(BS_TOP),           NAMED(SS_CENTER),
        NAMED(IDOK),          NAMED(IDCANCEL),
    };
    return names;
}
