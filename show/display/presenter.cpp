/*
 * Opens a DirectDraw display, fullscreen or in a window, and copies finished frames to it.
 * display_open() fills the shared display_context step by step and returns 0 at the first checked
 * step that fails; the null checks in display_close() allow for a display opened only in part.
 * Each present locks the back surface, converts the frame row by row, then flips or blits. The
 * converter pointer doubles as the sign that opening got through, being set after the last step
 * that can fail and cleared on close.
 */
#include "show/display/presenter.h"

#include <cstddef>
#include <cstring>

DisplayContext display_context;

namespace {

constexpr DWORD kFullscreenStyle = WS_POPUP | WS_VISIBLE;
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
constexpr DWORD kFullscreenPrimaryCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
// Tried in this order, and the first one accepted wins.
constexpr DWORD kDisplayDepths[] = {32, 24, 16};
constexpr int kClearingPasses = 2;

DDSURFACEDESC surface_desc()
{
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    // DirectDraw rejects a descriptor whose dwSize is wrong, so each one starts here, zeroed and
    // with its size set.
    desc.dwSize = sizeof desc;
    return desc;
}

// The deepest display mode the display accepts, as bytes per pixel; 0 if none.
int set_display_mode(DisplayContext& display)
{
    for (const DWORD depth : kDisplayDepths) {
        if (SUCCEEDED(display.direct_draw->SetDisplayMode(display.width, display.height, depth))) {
            return static_cast<int>(depth / 8);
        }
    }
    return 0;
}

// Blackens both surfaces of the flip chain, ending with the original front
// surface in front again.
void clear_flip_chain(DisplayContext& display, int bytes_per_pixel)
{
    const size_t row_bytes = static_cast<size_t>(display.width) * bytes_per_pixel;
    // Each pass clears whichever surface is at the back and flips it forward, so two passes reach
    // both. The flip runs even if the lock fails, which keeps the number of flips even.
    for (int pass = 0; pass < kClearingPasses; ++pass) {
        display.primary->Restore();
        DDSURFACEDESC desc = surface_desc();
        if (SUCCEEDED(display.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
            uint8_t* row = static_cast<uint8_t*>(desc.lpSurface);
            for (int32_t r = 0; r < display.height; ++r) {
                // Rows are found by lPitch, which may be larger than row_bytes; only the visible
                // bytes are cleared.
                std::memset(row + static_cast<ptrdiff_t>(r) * desc.lPitch, 0, row_bytes);
            }
            display.back->Unlock(desc.lpSurface);
        }
        display.primary->Flip(nullptr, DDFLIP_WAIT);
    }
}

bool open_fullscreen_surfaces(DisplayContext& display, int bytes_per_pixel)
{
    ShowCursor(FALSE);
    DDSURFACEDESC desc = surface_desc();
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = kFullscreenPrimaryCaps;
    // One back buffer and the primary make a chain of two, the number kClearingPasses relies on.
    desc.dwBackBufferCount = 1;
    if (FAILED(display.direct_draw->CreateSurface(&desc, &display.primary, nullptr))) {
        return false;
    }
    // The back buffer was created along with the primary, so it is fetched here, not created.
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    if (FAILED(display.primary->GetAttachedSurface(&caps, &display.back))) {
        return false;
    }
    clear_flip_chain(display, bytes_per_pixel);
    return true;
}

bool open_windowed_surfaces(DisplayContext& display)
{
    DDSURFACEDESC desc = surface_desc();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    if (FAILED(display.direct_draw->CreateSurface(&desc, &display.primary, nullptr))) {
        return false;
    }
    // Starts afresh so that nothing from the primary's request carries over. A windowed display
    // cannot flip, so frames are built in this offscreen surface and blitted.
    desc = surface_desc();
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = display.width;
    desc.dwHeight = display.height;
    if (FAILED(display.direct_draw->CreateSurface(&desc, &display.back, nullptr))) {
        return false;
    }
    display.direct_draw->CreateClipper(0, &display.clipper, nullptr);
    // The clipper confines blits to the visible part of the window, sparing other windows that
    // overlap it. It is optional: opening goes on without one.
    if (display.clipper != nullptr) {
        display.clipper->SetHWnd(0, display.window);
        display.primary->SetClipper(display.clipper);
    }
    return true;
}

}  // namespace

int32_t display_open(const char* title, int32_t width, int32_t height, int32_t fullscreen)
{
    DisplayContext& display = display_context;
    display.instance = GetModuleHandleA(nullptr);
    display.fullscreen = fullscreen;
    display.width = width;
    display.height = height;

    // Loaded at run time, so a missing library or entry point makes the function return 0 instead
    // of keeping the program from starting.
    display.ddraw_library = LoadLibraryA("ddraw.dll");
    if (display.ddraw_library == nullptr) {
        return 0;
    }
    // Through the generic function type, as a looked-up entry point has no type of its own.
    const auto direct_draw_create = reinterpret_cast<DirectDrawCreateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(display.ddraw_library, "DirectDrawCreate")));
    if (direct_draw_create == nullptr) {
        return 0;
    }
    if (FAILED(direct_draw_create(nullptr, &display.direct_draw, nullptr))) {
        return 0;
    }

    RECT frame = {0, 0, width, height};
    DWORD style = kFullscreenStyle;
    if (!fullscreen) {
        // In a window, width and height mean the client area. The rectangle grows by the borders
        // and caption, its left and top going negative, which is why the window's size is taken as
        // right - left and bottom - top.
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        style = kWindowedStyle;
    }

    WNDCLASSA window_class;
    std::memset(&window_class, 0, sizeof window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = show_window_proc;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = kShowWindowClass;
    RegisterClassA(&window_class);
    display.window = CreateWindowExA(0, kShowWindowClass, title, style, 0, 0, frame.right - frame.left,
                                     frame.bottom - frame.top, nullptr, nullptr, display.instance, nullptr);
    SetForegroundWindow(display.window);

    int bytes_per_pixel = 0;
    if (fullscreen) {
        bytes_per_pixel = set_display_mode(display);
        if (bytes_per_pixel == 0) {
            return 0;
        }
    }
    // Must come before the surfaces: DirectDraw creates none until a cooperative level is set, and
    // a flipping primary needs the exclusive one.
    const DWORD level = fullscreen ? DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN : DDSCL_NORMAL;
    if (FAILED(display.direct_draw->SetCooperativeLevel(display.window, level))) {
        return 0;
    }
    const bool surfaces = fullscreen ? open_fullscreen_surfaces(display, bytes_per_pixel)
                                     : open_windowed_surfaces(display);
    if (!surfaces) {
        return 0;
    }

    // The primary's format also serves for the back surface, which was requested without a format
    // of its own and so takes the same one.
    display.pixel_format.dwSize = sizeof display.pixel_format;
    display.primary->GetPixelFormat(&display.pixel_format);
    if ((display.pixel_format.dwFlags & DDPF_RGB) == 0) {
        return 0;
    }
    // In a window the depth is whatever the desktop uses, so a depth without a converter is found
    // out only here.
    display.converter = select_converter(display.pixel_format.dwRGBBitCount);
    if (display.converter == nullptr) {
        return 0;
    }
    display.active = 1;
    return 1;
}

void display_present(const uint32_t* frame)
{
    DisplayContext& display = display_context;
    // The converter is chosen last: without it the display never opened.
    if (display.converter == nullptr) {
        return;
    }
    // An inactive fullscreen display skips the frame; a windowed one keeps drawing in the
    // background.
    if (!display.active && display.fullscreen) {
        return;
    }
    // Restore() brings back a lost surface's memory but not its picture, which the full redraw
    // below supplies. In fullscreen the back buffer is restored along with the primary, so it is
    // checked separately only in a window.
    if (display.primary->IsLost() != DD_OK) {
        display.primary->Restore();
    }
    if (!display.fullscreen && display.back->IsLost() != DD_OK) {
        display.back->Restore();
    }
    DDSURFACEDESC desc = surface_desc();
    // A failed lock drops this frame, and the screen keeps the previous one.
    if (FAILED(display.back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
        return;
    }
    uint8_t* surface = static_cast<uint8_t*>(desc.lpSurface);
    // Frame rows are width pixels apart and surface rows lPitch bytes apart, so the frame must
    // hold width x height pixels without gaps.
    for (int32_t r = 0; r < display.height; ++r) {
        display.converter(surface + static_cast<ptrdiff_t>(r) * desc.lPitch,
                          frame + static_cast<ptrdiff_t>(r) * display.width, display.width);
    }
    // Unlocked before showing, since DirectDraw will not flip or blit a locked surface.
    display.back->Unlock(desc.lpSurface);
    show_presented_frame(display);
}

void show_presented_frame(const DisplayContext& display)
{
    if (display.fullscreen) {
        display.primary->Flip(nullptr, DDFLIP_WAIT);
        return;
    }
    // The primary spans the whole screen, so the client rectangle is moved to screen coordinates:
    // an 800 x 600 client at (100, 50) becomes 100, 50, 900, 650. The blit scales the frame if the
    // window has been resized.
    POINT origin = {0, 0};
    ClientToScreen(display.window, &origin);
    RECT destination;
    GetClientRect(display.window, &destination);
    OffsetRect(&destination, origin.x, origin.y);
    RECT source;
    SetRect(&source, 0, 0, display.width, display.height);
    display.primary->Blt(&destination, display.back, &source, DDBLT_WAIT, nullptr);
}

void display_close()
{
    DisplayContext& display = display_context;
    if (display.primary != nullptr) {
        display.primary->Release();
    }
    if (display.direct_draw != nullptr) {
        display.direct_draw->Release();
        display.direct_draw = nullptr;
    }
    // The surfaces went with their owner; nothing may present through them now.
    display.primary = nullptr;
    display.back = nullptr;
    display.clipper = nullptr;
    display.converter = nullptr;
    if (display.window != nullptr) {
        DestroyWindow(display.window);
        display.window = nullptr;
    }
    // Comes after DestroyWindow(), as a class cannot be unregistered while a window of it exists.
    UnregisterClassA(kShowWindowClass, display.instance);
    ShowCursor(TRUE);
}
