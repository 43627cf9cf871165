/*
 * Connects the boxes of the settings dialog to show_settings. Opening the dialog ticks them from
 * the current values, and a click on a box stores its new state at once. OK and Cancel therefore
 * differ just in the result, 1 or 0, which tells the caller whether to go on.
 */
#include "show/run/settings_dialog.h"

#include "show/resources/resource_ids.h"
#include "show/run/show_state.h"

namespace {

void check_box(HWND dialog, int id, uint8_t setting)
{
    CheckDlgButton(dialog, id, setting ? BST_CHECKED : BST_UNCHECKED);
}

uint8_t box_checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

}  // namespace

INT_PTR CALLBACK settings_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        check_box(dialog, IDC_FULLSCREEN, show_settings.fullscreen);
        check_box(dialog, IDC_SOUND, show_settings.sound);
        check_box(dialog, IDC_LOOP, show_settings.loop);
        check_box(dialog, IDC_BRIGHTER, show_settings.brighter);
        // TRUE lets Windows give the keyboard focus to the default control.
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    // For WM_COMMAND the low word of wparam is the control's identifier.
    switch (LOWORD(wparam)) {
    case IDOK:
        EndDialog(dialog, 1);
        break;
    case IDCANCEL:
        EndDialog(dialog, 0);
        break;
    case IDC_SOUND:
        show_settings.sound = box_checked(dialog, IDC_SOUND);
        break;
    case IDC_FULLSCREEN:
        show_settings.fullscreen = box_checked(dialog, IDC_FULLSCREEN);
        break;
    case IDC_LOOP:
        show_settings.loop = box_checked(dialog, IDC_LOOP);
        break;
    case IDC_BRIGHTER:
        show_settings.brighter = box_checked(dialog, IDC_BRIGHTER);
        break;
    default:
        break;
    }
    return FALSE;
}
