// What the capture's Win32 and DirectDraw calls work with: the settings that
// drive them, the clock and keys they answer from, the trace they write and
// the place each presented picture goes.
#pragma once

#include <functional>

#include "platform/api/win32_api.h"
#include "platform/capture/key_script.h"
#include "platform/capture/surface_pixels.h"
#include "platform/capture/trace_writer.h"
#include "platform/capture/virtual_clock.h"

namespace capture {

// How the settings dialog is answered.
struct DialogScript {
    bool uncheck_fullscreen = false;
    bool click_loop = false;
    bool click_brighter = false;
    bool cancel = false;
};

struct PlatformSettings {
    DialogScript dialog;
    int depth = 32;  // display depth in bits: 32, 24, 16 or 15
    // The show window's client area as the user left it; unset: as created.
    bool client_size_given = false;
    int client_width = 0;
    int client_height = 0;
};

// A picture that reached the screen: a region of the visible surface.
struct PresentedPicture {
    const SurfacePixels& surface;
    RECT region;
};

struct CapturePlatform {
    PlatformSettings settings;
    VirtualClock* clock = nullptr;
    KeyScript* keys = nullptr;
    TraceWriter* trace = nullptr;  // may be null
    std::function<void(const PresentedPicture&)> on_present;
};

// The one the platform calls use.
CapturePlatform& capture_platform();

// Forgets every window, class, dialog and DirectDraw object, as at start.
void reset_capture_objects();

// The DirectDraw entry point that GetProcAddress hands out for
// "DirectDrawCreate" in "ddraw.dll".
HRESULT WINAPI capture_direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer);

// The last created window's client area in screen coordinates (empty when
// there is none).
RECT show_window_client_on_screen();
// A window's client area in screen coordinates; false for no live window.
bool window_client_on_screen(HWND window, RECT& client);
// Forgets the DirectDraw objects (part of reset_capture_objects).
void reset_direct_draw_objects();

}  // namespace capture
