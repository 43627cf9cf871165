/*
 * Implements creation, display settings and lifetime for the DirectDraw object and its clippers on
 * top of SDL. direct_draw_create puts each object into a global list that owns it, and the object
 * in turn owns its surfaces and clippers; callers get plain pointers, and the last Release erases
 * the entry and so deletes the object. SetCooperativeLevel and SetDisplayMode only set state that
 * CreateSurface reads later, so a full-screen program calls them before it asks for a flip chain.
 * Losing the focus reaches the surfaces through lose_exclusive_surfaces.
 */
#include "platform/sdl/direct_draw.h"

#include <algorithm>

#include "platform/sdl/direct_draw_objects.h"
#include "platform/sdl/screen_presenter.h"
#include "platform/sdl/video.h"
#include "platform/sdl/window_registry.h"

namespace {

// Sizes are compared with this as DWORD before they are cast to int, so a negative number passed
// as unsigned is refused as too large.
constexpr int kLargestSurface = 16384;

std::vector<std::unique_ptr<DirectDraw>>& live_objects()
{
    static std::vector<std::unique_ptr<DirectDraw>> objects;
    return objects;
}

template <typename Object>
void erase_object(std::vector<std::unique_ptr<Object>>& objects, const Object* object)
{
    std::erase_if(objects, [object](const std::unique_ptr<Object>& entry) { return entry.get() == object; });
}

SDL_Rect desktop_size()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        // An empty size stands for failure; create_flip_chain answers it with DDERR_GENERIC.
        return {0, 0, 0, 0};
    }
    return {0, 0, mode.w, mode.h};
}

}  // namespace

ULONG Clipper::Release()
{
    // The count is copied because destroy deletes this object; no member may be touched after that
    // call.
    const ULONG left = --references_;
    if (left == 0) {
        owner_.destroy(this);
    }
    return left;
}

HRESULT Clipper::SetHWnd(DWORD, HWND window)
{
    if (window != nullptr && !is_live_window(window)) {
        return DDERR_INVALIDPARAMS;
    }
    window_ = window;
    return DD_OK;
}

DirectDraw::DirectDraw() : desktop_depth_(desktop_depth()) {}

ULONG DirectDraw::Release()
{
    const ULONG left = --references_;
    if (left == 0) {
        // The program may have destroyed the window before releasing this object, so it is checked
        // before SDL is given its handle.
        if (exclusive_ && is_live_window(window_)) {
            SDL_SetWindowFullscreen(window_->sdl_window, 0);
        }
        report_present_statistics();
        // Deletes this object together with the surfaces and clippers it still owns, so pointers
        // to those end here even if they were never released.
        erase_object(live_objects(), this);
    }
    return left;
}

HRESULT DirectDraw::CreateClipper(DWORD, IDirectDrawClipper** clipper, IUnknown* outer)
{
    if (clipper == nullptr || outer != nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    // The list holds unique_ptrs, so the address handed out stays valid when the vector grows.
    clippers_.push_back(std::make_unique<Clipper>(*this));
    *clipper = clippers_.back().get();
    return DD_OK;
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer)
{
    if (desc == nullptr || surface == nullptr || outer != nullptr || desc->dwSize != sizeof(DDSURFACEDESC) ||
        (desc->dwFlags & DDSD_CAPS) == 0) {
        return DDERR_INVALIDPARAMS;
    }
    const DWORD caps = desc->ddsCaps.dwCaps;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        // Checked before the two kinds of primary part ways, so a flip chain and a desktop primary
        // exclude each other as well.
        if (has_primary_) {
            return DDERR_GENERIC;  // one primary surface at a time
        }
        if (caps & DDSCAPS_FLIP) {
            return create_flip_chain(*desc, surface);
        }
        surfaces_.push_back(std::make_unique<Surface>(*this, Surface::Role::desktop_primary, current_depth(), nullptr));
        has_primary_ = true;
        *surface = surfaces_.back().get();
        return DD_OK;
    }
    if ((caps & DDSCAPS_OFFSCREENPLAIN) == 0) {
        return DDERR_UNSUPPORTED;
    }
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->dwWidth == 0 ||
        desc->dwHeight == 0 || desc->dwWidth > kLargestSurface || desc->dwHeight > kLargestSurface) {
        return DDERR_INVALIDPARAMS;
    }
    if (desc->dwFlags & DDSD_PIXELFORMAT) {
        return DDERR_UNSUPPORTED;  // off-screen surfaces take the display's format
    }
    // The surface is made for the depth in force now; a later SetDisplayMode affects only surfaces
    // created after it.
    const DisplayDepth& depth = current_depth();
    surfaces_.push_back(std::make_unique<Surface>(
        *this, Surface::Role::off_screen, depth,
        std::make_unique<SurfaceMemory>(static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), depth)));
    *surface = surfaces_.back().get();
    return DD_OK;
}

HRESULT DirectDraw::create_flip_chain(const DDSURFACEDESC& desc, IDirectDrawSurface** surface)
{
    const DWORD chain_caps = DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if ((desc.ddsCaps.dwCaps & chain_caps) != chain_caps || (desc.dwFlags & DDSD_BACKBUFFERCOUNT) == 0 ||
        desc.dwBackBufferCount == 0) {
        return DDERR_INVALIDPARAMS;
    }
    if (desc.dwBackBufferCount != 1) {
        return DDERR_UNSUPPORTED;  // one back buffer is all this display flips
    }
    if (!exclusive_) {
        return DDERR_NOEXCLUSIVEMODE;
    }
    int width = mode_width_;
    int height = mode_height_;
    // Without a mode set, the buffers take the desktop's size. The width and height in desc are
    // not consulted in either case.
    if (mode_depth_ == nullptr) {
        const SDL_Rect desktop = desktop_size();
        width = desktop.w;
        height = desktop.h;
    }
    if (width <= 0 || height <= 0) {
        return DDERR_GENERIC;
    }
    const DisplayDepth& depth = current_depth();
    auto front = std::make_unique<Surface>(*this, Surface::Role::flipping_primary, depth,
                                           std::make_unique<SurfaceMemory>(width, height, depth));
    front->attach_back_buffer(std::make_unique<Surface>(*this, Surface::Role::back_buffer, depth,
                                                        std::make_unique<SurfaceMemory>(width, height, depth)));
    // Only the front goes into the list, since it owns the back buffer. has_primary_ is set once
    // both exist, so a refused request does not block the next one.
    surfaces_.push_back(std::move(front));
    has_primary_ = true;
    *surface = surfaces_.back().get();
    return DD_OK;
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags)
{
    const DWORD exclusive_full_screen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    // The flags must match exactly: this pair or DDSCL_NORMAL alone. Any further flag ends in
    // DDERR_INVALIDPARAMS.
    if (flags == exclusive_full_screen) {
        if (!is_live_window(window)) {
            return DDERR_INVALIDPARAMS;
        }
        // Full screen covers the desktop as it is; frames are scaled to it.
        // The window is first made as large as the display itself, for X
        // servers without a window manager, which ignore the full-screen state.
        SDL_Rect display;
        // SDL_GetWindowDisplayIndex returns a negative number on error, which max turns into
        // display 0.
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window->sdl_window), 0), &display) == 0) {
            SDL_SetWindowPosition(window->sdl_window, display.x, display.y);
            SDL_SetWindowSize(window->sdl_window, display.w, display.h);
        }
        SDL_SetWindowFullscreen(window->sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        window_ = window;
        exclusive_ = true;
        return DD_OK;
    }
    if (flags == DDSCL_NORMAL) {
        if (window != nullptr && !is_live_window(window)) {
            return DDERR_INVALIDPARAMS;
        }
        // Works on the previous window, so it has to come before window_ is replaced.
        if (exclusive_ && is_live_window(window_)) {
            SDL_SetWindowFullscreen(window_->sdl_window, 0);
        }
        window_ = window;
        exclusive_ = false;
        return DD_OK;
    }
    return DDERR_INVALIDPARAMS;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel)
{
    const DisplayDepth* depth = mode_depth(bits_per_pixel);
    if (depth == nullptr || width == 0 || height == 0 || width > kLargestSurface || height > kLargestSurface) {
        return DDERR_INVALIDMODE;
    }
    // No monitor mode is switched: the values are recorded for current_depth and
    // create_flip_chain. A refused mode returns above and leaves the earlier one in force.
    mode_depth_ = depth;
    mode_width_ = static_cast<int>(width);
    mode_height_ = static_cast<int>(height);
    return DD_OK;
}

void DirectDraw::destroy(Surface* surface)
{
    // Asked before the erase, which deletes the surface. Clearing the flag lets CreateSurface make
    // a new primary.
    if (surface->is_primary()) {
        has_primary_ = false;
    }
    erase_object(surfaces_, surface);
}

void DirectDraw::destroy(Clipper* clipper)
{
    // Surfaces refer to a clipper by plain pointer, which would dangle once the clipper is erased.
    for (const auto& surface : surfaces_) {
        surface->forget_clipper(clipper);
    }
    erase_object(clippers_, clipper);
}

void DirectDraw::lose_surfaces()
{
    for (const auto& surface : surfaces_) {
        surface->lose();
    }
}

extern "C" HRESULT WINAPI direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer)
{
    if (direct_draw == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *direct_draw = nullptr;
    // The output is already null at this point, so a refused call leaves no stale pointer with the
    // caller.
    if (driver != nullptr || outer != nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    ensure_video();
    live_objects().push_back(std::make_unique<DirectDraw>());
    *direct_draw = live_objects().back().get();
    return DD_OK;
}

void lose_exclusive_surfaces(HWND window)
{
    for (const auto& object : live_objects()) {
        // Windowed objects keep their surfaces when the focus goes; only exclusive ones on this
        // very window lose them.
        if (object->exclusive() && object->window() == window) {
            object->lose_surfaces();
        }
    }
}
