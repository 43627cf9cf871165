// The DirectDraw object (display modes, cooperative levels, making surfaces
// and clippers), clippers, and DirectDrawCreate.
#include "platform/emulated/direct_draw.h"

#include <algorithm>

namespace emulated {

namespace {

// Limit on each side of a surface or display mode. It is tested on the unsigned values, before
// they are cast to int.
constexpr DWORD kLargestSide = 16384;
constexpr DWORD kMostBackBuffers = 3;

// Every DirectDraw object made, released ones too.
std::vector<std::unique_ptr<DirectDraw>>& all_objects()
{
    // Owns the objects until reset_direct_draw. Keeping released ones alive lets a late call
    // through an old pointer be reported as misuse instead of touching freed memory.
    static std::vector<std::unique_ptr<DirectDraw>> objects;
    return objects;
}

bool is_surface_depth(DWORD bits)
{
    // Depth 15 is accepted here as a surface's pixel format, although mode_depth refuses it as a
    // requested display mode.
    return bits == 32 || bits == 24 || bits == 16 || bits == 15;
}

// The surfaces' depth in a display mode of `bits` bits, or 0 when the display
// refuses it: 32, 24 and 16 are offered up to the desktop's depth, and a
// 15-bit desktop offers 16-bit modes in the 5-5-5 layout.
int mode_depth(DWORD bits, int desktop_bits)
{
    switch (bits) {
    case 32:
    case 24:
        // On a 24-bit desktop a request for 32 gives 0 and a request for 24 gives 24.
        return desktop_bits >= static_cast<int>(bits) ? static_cast<int>(bits) : 0;
    case 16:
        return desktop_bits == 15 ? 15 : 16;
    default:
        return 0;
    }
}

}  // namespace

using calls::Argument;
using calls::Kind;
using calls::observed;

ULONG Clipper::Release()
{
    const calls::Call call = {"Release", this, {}};
    return observed<ULONG>(call, [&]() -> ULONG {
        if (released_) {
            calls::misuse(call, "on a released clipper");
            return 0;
        }
        const ULONG left = --references_;
        // The owner does the final release because it must first take this clipper off its
        // surfaces. The clipper object itself stays in the owner's list.
        if (left == 0) {
            owner_.release(this);
        }
        return left;
    });
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window)
{
    const Argument arguments[] = {calls::number(flags), calls::pointer(Kind::handle, window)};
    const calls::Call call = {"SetHWnd", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, "on a released clipper");
            return DDERR_GENERIC;
        }
        // A null window is accepted and clears the association; any other handle must belong to a
        // live window.
        if (flags != 0 || (window != nullptr && !is_live_window(window))) {
            return DDERR_INVALIDPARAMS;
        }
        window_ = window;
        return DD_OK;
    });
}

ULONG DirectDraw::Release()
{
    const calls::Call call = {"Release", this, {}};
    return observed<ULONG>(call, [&]() -> ULONG {
        if (released_) {
            calls::misuse(call, "on a released DirectDraw object");
            return 0;
        }
        const ULONG left = --references_;
        if (left == 0) {
            // Everything made through the object goes with it.
            leave_fullscreen();
            // Surfaces and clippers are released but stay in their lists, so their memory lasts as
            // long as this object does.
            released_ = true;
            for (const auto& surface : surfaces_) {
                surface->release();
            }
            for (const auto& clipper : clippers_) {
                clipper->release();
            }
            has_primary_ = false;
        }
        return left;
    });
}

HRESULT DirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer)
{
    const Argument arguments[] = {calls::number(flags), calls::pointer(Kind::place, clipper),
                                  calls::pointer(Kind::handle, outer)};
    const calls::Call call = {"CreateClipper", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, "on a released DirectDraw object");
            return DDERR_GENERIC;
        }
        if (clipper == nullptr || flags != 0 || outer != nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        // Each clipper has its own allocation, so pointers handed out earlier stay valid when the
        // list grows.
        clippers_.push_back(std::make_unique<Clipper>(*this));
        *clipper = clippers_.back().get();
        return DD_OK;
    });
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer)
{
    const Argument arguments[] = {calls::pointer(Kind::description, desc), calls::pointer(Kind::place, surface),
                                  calls::pointer(Kind::handle, outer)};
    const calls::Call call = {"CreateSurface", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, "on a released DirectDraw object");
            return DDERR_GENERIC;
        }
        if (desc != nullptr && desc->dwSize != sizeof(DDSURFACEDESC)) {
            calls::misuse(call, "with a bad surface description");
        }
        // The null test comes first because the later ones read through desc. A wrong dwSize is
        // both reported as misuse and refused, while a null description is refused without a
        // report.
        if (desc == nullptr || surface == nullptr || outer != nullptr || desc->dwSize != sizeof(DDSURFACEDESC) ||
            (desc->dwFlags & DDSD_CAPS) == 0) {
            return DDERR_INVALIDPARAMS;
        }
        return create_surface(*desc, surface);
    });
}
// Sorts the request by its capabilities: a primary surface, alone or with a flip chain, or else a
// plain offscreen surface. Other kinds are unsupported. The caller's pointer is written only on
// success.
HRESULT DirectDraw::create_surface(const DDSURFACEDESC& desc, IDirectDrawSurface** surface)
{
    const DWORD caps = desc.ddsCaps.dwCaps;
    if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
        // The flag falls again when the primary is released, after which a new one can be made.
        if (has_primary_) {
            return DDERR_GENERIC;  // one primary surface at a time
        }
        if ((caps & DDSCAPS_FLIP) != 0) {
            return create_flip_chain(desc, surface);
        }
        // A primary surface covers the screen, so its size and depth come from the current mode
        // and any size in the description is ignored.
        const Desktop shown = screen();
        *surface = keep(std::make_unique<Surface>(*this, caps, shown.width, shown.height, shown.bits_per_pixel));
        has_primary_ = true;
        return DD_OK;
    }
    if ((caps & DDSCAPS_OFFSCREENPLAIN) == 0) {
        return DDERR_UNSUPPORTED;
    }
    // Without a pixel format of its own, an offscreen surface takes the screen's depth, so it
    // follows the mode in force when it is made.
    int bits = screen().bits_per_pixel;
    if ((desc.dwFlags & DDSD_PIXELFORMAT) != 0) {
        const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
        // Zero marks a format that is not RGB or has an unlisted depth; the check below then
        // refuses it together with bad sizes.
        bits = (format.dwFlags & DDPF_RGB) != 0 && is_surface_depth(format.dwRGBBitCount)
                   ? static_cast<int>(format.dwRGBBitCount)
                   : 0;
    }
    // Comparing the masked flags with both bits demands that width and height are each marked as
    // filled in; one alone is not enough.
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.dwWidth == 0 ||
        desc.dwHeight == 0 || desc.dwWidth > kLargestSide || desc.dwHeight > kLargestSide || bits == 0) {
        return DDERR_INVALIDPARAMS;
    }
    *surface = keep(std::make_unique<Surface>(*this, caps, static_cast<int>(desc.dwWidth),
                                              static_cast<int>(desc.dwHeight), bits));
    return DD_OK;
}

// Makes the front surface and its back buffers in one step, all with the screen's size and depth.
// A back buffer count of 2 therefore makes three surfaces.
HRESULT DirectDraw::create_flip_chain(const DDSURFACEDESC& desc, IDirectDrawSurface** surface)
{
    const DWORD chain_caps = DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // FLIP and COMPLEX must both be present, and the count must be marked valid and lie between 1
    // and kMostBackBuffers.
    if ((desc.ddsCaps.dwCaps & chain_caps) != chain_caps || (desc.dwFlags & DDSD_BACKBUFFERCOUNT) == 0 ||
        desc.dwBackBufferCount == 0 || desc.dwBackBufferCount > kMostBackBuffers) {
        return DDERR_INVALIDPARAMS;
    }
    // Flipping needs an earlier SetCooperativeLevel call with the exclusive fullscreen flags.
    if (!exclusive_) {
        return DDERR_NOEXCLUSIVEMODE;
    }
    const Desktop shown = screen();
    if (shown.width <= 0 || shown.height <= 0) {
        return DDERR_GENERIC;
    }
    const DWORD caps = desc.ddsCaps.dwCaps;
    auto front = std::make_unique<Surface>(*this, caps | DDSCAPS_FRONTBUFFER, shown.width, shown.height,
                                           shown.bits_per_pixel);
    for (DWORD i = 0; i < desc.dwBackBufferCount; ++i) {
        // Back buffers carry the chain's capabilities except the primary one. Ownership moves to
        // the front surface, so only the front is entered in surfaces_.
        front->attach_back_buffer(std::make_unique<Surface>(*this, (caps & ~DDSCAPS_PRIMARYSURFACE) | DDSCAPS_BACKBUFFER,
                                                            shown.width, shown.height, shown.bits_per_pixel));
    }
    *surface = keep(std::move(front));
    has_primary_ = true;
    return DD_OK;
}

// Takes ownership and returns a bare pointer for the caller. It stays valid as the list grows,
// since the surfaces are allocated one by one.
Surface* DirectDraw::keep(std::unique_ptr<Surface> surface)
{
    surfaces_.push_back(std::move(surface));
    return surfaces_.back().get();
}

Desktop DirectDraw::screen() const
{
    // A mode counts only while the object is exclusive, and a depth of zero means none was set. In
    // both other cases the real desktop is the screen.
    if (exclusive_ && mode_.bits_per_pixel != 0) {
        return mode_;
    }
    return backend()->desktop();
}

HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, window), calls::flags(flags)};
    const calls::Call call = {"SetCooperativeLevel", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, "on a released DirectDraw object");
            return DDERR_GENERIC;
        }
        return set_cooperative_level(window, flags);
    });
}

HRESULT DirectDraw::set_cooperative_level(HWND window, DWORD flags)
{
    // The flags are compared whole, so either flag alone, or the pair with any extra flag, ends in
    // DDERR_INVALIDPARAMS below.
    if (flags == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) {
        // Fullscreen is carried out on the backend's window, so a live window without one is
        // refused too.
        if (!is_live_window(window) || window->backend_window == 0) {
            return DDERR_INVALIDPARAMS;
        }
        backend()->set_fullscreen(window->backend_window, true);
        window_ = window;
        exclusive_ = true;
        return DD_OK;
    }
    if (flags == DDSCL_NORMAL) {
        if (window != nullptr && !is_live_window(window)) {
            return DDERR_INVALIDPARAMS;
        }
        // Must come before window_ is replaced, because it is the old window that has to leave
        // fullscreen.
        leave_fullscreen();
        window_ = window;
        return DD_OK;
    }
    return DDERR_INVALIDPARAMS;
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel)
{
    const Argument arguments[] = {calls::number(width), calls::number(height), calls::number(bits_per_pixel)};
    const calls::Call call = {"SetDisplayMode", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, "on a released DirectDraw object");
            return DDERR_GENERIC;
        }
        return set_display_mode(width, height, bits_per_pixel);
    });
}

// Only records the mode; the backend is not told. Surfaces made afterwards take their size and
// depth from it through screen.
HRESULT DirectDraw::set_display_mode(DWORD width, DWORD height, DWORD bits_per_pixel)
{
    // Measured against the desktop's own depth and not the mode set last, so a low mode does not
    // rule out a higher one later.
    const int depth = mode_depth(bits_per_pixel, backend()->desktop().bits_per_pixel);
    if (depth == 0 || width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        return DDERR_INVALIDMODE;
    }
    // Stores the depth granted, not the one asked for: 16 on a 15-bit desktop is kept as 15, and
    // new surfaces follow that.
    mode_ = {static_cast<int>(width), static_cast<int>(height), depth};
    return DD_OK;
}

void DirectDraw::leave_fullscreen()
{
    // A window that is already gone gets no backend call, but the exclusive state still ends. A
    // repeated call does nothing. mode_ is left alone, so it applies again if the object becomes
    // exclusive once more.
    if (exclusive_ && is_live_window(window_)) {
        backend()->set_fullscreen(window_->backend_window, false);
    }
    exclusive_ = false;
}

void DirectDraw::release(Surface* surface)
{
    // Clearing the flag here lets CreateSurface make another primary surface.
    if (surface->is_primary()) {
        has_primary_ = false;
    }
    surface->release();
}

void DirectDraw::release(Clipper* clipper)
{
    // Surfaces drop their reference first, so none is left pointing at a released clipper.
    for (const auto& surface : surfaces_) {
        surface->forget_clipper(clipper);
    }
    clipper->release();
}

void DirectDraw::lose_surfaces()
{
    for (const auto& surface : surfaces_) {
        if (!surface->released()) {
            surface->lose();
        }
    }
}

const Surface* DirectDraw::find(const IDirectDrawSurface* surface) const
{
    // Each listed surface is asked in turn instead of having its address compared here, because
    // back buffers belong to their front surface and are not in this list.
    for (const auto& made : surfaces_) {
        if (const Surface* found = made->find(surface)) {
            return found;
        }
    }
    return nullptr;
}

HRESULT WINAPI direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer)
{
    const Argument arguments[] = {calls::pointer(Kind::place, driver), calls::pointer(Kind::place, direct_draw),
                                  calls::pointer(Kind::handle, outer)};
    return observed<HRESULT>({"DirectDrawCreate", nullptr, arguments}, [&] {
        if (direct_draw == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        *direct_draw = nullptr;
        // Only the default driver, given as null, is offered, and a backend must exist. The
        // caller's pointer is already null by now, so these failures leave it null.
        if (driver != nullptr || outer != nullptr || backend() == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        all_objects().push_back(std::make_unique<DirectDraw>());
        *direct_draw = all_objects().back().get();
        return DD_OK;
    });
}

void lose_exclusive_surfaces(HWND window)
{
    for (const auto& object : all_objects()) {
        // Touches only objects that hold this very window in exclusive mode; windowed objects keep
        // their surfaces.
        if (!object->released() && object->exclusive() && object->window() == window) {
            object->lose_surfaces();
        }
    }
}

void lose_all_surfaces()
{
    for (const auto& object : all_objects()) {
        if (!object->released()) {
            object->lose_surfaces();
        }
    }
}

// Searches every object made, released ones included. A pointer that none of them knows gives an
// empty Pixels.
Pixels surface_pixels(IDirectDrawSurface* surface)
{
    for (const auto& object : all_objects()) {
        if (const Surface* found = object->find(surface)) {
            return found->pixels();
        }
    }
    return {};
}

void reset_direct_draw()
{
    // Destroys the objects together with the surfaces and clippers they own, so no interface
    // pointer handed out earlier may be used after this.
    all_objects().clear();
}

}  // namespace emulated
