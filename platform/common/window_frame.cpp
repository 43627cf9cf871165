/*
 * Takes the side from the heaviest frame bit in the style and adds caption and menu to the top
 * alone.
 */
#include "platform/common/window_frame.h"

namespace {

constexpr LONG kSizingFrame = 8;
constexpr LONG kDialogFrame = 3;
constexpr LONG kBorder = 1;
constexpr LONG kCaption = 23;
constexpr LONG kMenu = 20;

}  // namespace

RECT window_frame(DWORD style, bool menu)
{
    LONG side = 0;
    // Order matters, as WS_CAPTION contains both WS_DLGFRAME and WS_BORDER: a captioned window
    // without a sizing frame gets sides of 3 and a top of 26.
    if ((style & WS_THICKFRAME) != 0) {
        side = kSizingFrame;
    } else if ((style & WS_DLGFRAME) != 0) {
        side = kDialogFrame;
    } else if ((style & WS_BORDER) != 0) {
        side = kBorder;
    }
    const LONG top = side + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0) + (menu ? kMenu : 0);
    return {side, top, side, side};
}

void add_window_frame(RECT& rect, DWORD style, bool menu)
{
    const RECT frame = window_frame(style, menu);
    rect.left -= frame.left;
    rect.top -= frame.top;
    rect.right += frame.right;
    rect.bottom += frame.bottom;
}
