/*
 * Keeps the show window painted and tracks activation; messages not answered outright fall through
 * to DefWindowProcA after the switch.
 */
#include "show/display/presenter.h"

LRESULT CALLBACK show_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_PAINT:
        // Show again what the surfaces hold, without converting a new frame.
        if (display_context.converter != nullptr) {
            show_presented_frame(display_context);
        }
        // DefWindowProcA must still see WM_PAINT: it validates the window, and without that the
        // message would keep coming.
        break;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATEAPP:
        display_context.active = static_cast<int32_t>(wparam);
        break;
    case WM_SYSCOMMAND:
        if (wparam == SC_SCREENSAVE || wparam == SC_MONITORPOWER) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}
