// What a window's style puts around its client area, in the numbers of
// Windows 10 at 96 dpi: a sizing frame of 4 plus 4 of padding, a dialog frame
// of 3, a thin border of 1, a caption of 23 and a menu bar of 20. One set of
// numbers for every variant that answers AdjustWindowRect itself.
#pragma once

#include "platform/api/win32_api.h"

// The frame's thickness on each side (left, top, right, bottom).
RECT window_frame(DWORD style, bool menu);

// Grows a client rectangle by that frame, as AdjustWindowRect does.
void add_window_frame(RECT& rect, DWORD style, bool menu);
