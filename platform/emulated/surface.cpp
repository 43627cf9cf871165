// Surfaces: lock and unlock, flips of the chain, scaled and clipped blits,
// lost surfaces and Restore. A flip of the primary surface, or a blit onto
// it, shows the picture through the backend. While an observer of calls
// watches, each unlock also checks that nothing was written outside the rows.
#include <algorithm>
#include <cstring>

#include "platform/common/rgb_pixel_format.h"
#include "platform/emulated/direct_draw.h"
#include "platform/emulated/gentle_presentation.h"

namespace emulated {

namespace {

// Rectangles that do not meet give an empty one, never one of negative size: for left to right 0
// to 10 and 20 to 30, the left edge is 20 and the right edge 10 is raised to 20.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

bool is_empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The part of a surface a rectangle names: the whole for none; false for
// an empty rectangle or one reaching outside.
bool surface_area(const RECT* rect, const RECT& bounds, RECT& area)
{
    // The area is written even when the answer is false, so a caller must test the result before
    // using it.
    area = rect != nullptr ? *rect : bounds;
    return !is_empty(area) && area.left >= bounds.left && area.top >= bounds.top && area.right <= bounds.right &&
           area.bottom <= bounds.bottom;
}

}  // namespace

// The pixels exist from here until release() drops them, which is why the public calls test
// released_ before they reach memory_.
Surface::Surface(DirectDraw& owner, DWORD caps, int width, int height, int bits_per_pixel)
    : owner_(owner), caps_(caps), memory_(std::make_unique<SurfaceMemory>(width, height, bits_per_pixel))
{
}

using calls::Argument;
using calls::Kind;
using calls::observed;

namespace {

constexpr char kReleased[] = "on a released surface";

}  // namespace

ULONG Surface::Release()
{
    const calls::Call call = {"Release", this, {}};
    return observed<ULONG>(call, [&]() -> ULONG {
        if (released_) {
            calls::misuse(call, kReleased);
            return 0;
        }
        if (references_ == 0) {
            calls::misuse(call, "with no reference left");
            return 0;
        }
        // Only a front surface hands itself to its owner at zero. A back buffer at zero keeps its
        // memory, since the chain still flips through it, and GetAttachedSurface can raise its
        // count again.
        const ULONG left = --references_;
        // A back buffer was made with its flip chain and goes with it.
        if (left == 0 && front_ == nullptr) {
            owner_.release(this);
        }
        return left;
    });
}

// Drops the pixels of the whole chain but keeps the back buffer objects, so a later call through
// an old pointer to one finds released_ set and is reported as misuse instead of reaching for
// memory that is gone.
void Surface::release()
{
    released_ = true;
    locked_ = nullptr;
    memory_.reset();
    for (const auto& back : back_buffers_) {
        back->release();
    }
}

// Compares addresses only and never looks into the given pointer, so it can be asked about a
// surface that is not of this chain; the answer is then null.
const Surface* Surface::find(const IDirectDrawSurface* surface) const
{
    if (surface == this) {
        return this;
    }
    for (const auto& back : back_buffers_) {
        if (back.get() == surface) {
            return back.get();
        }
    }
    return nullptr;
}

Pixels Surface::pixels() const
{
    return released_ ? Pixels{} : memory_->pixels();
}

// A flip exchanges the memory of all members, so a lock on a single one forbids it: its locked_
// pointer would otherwise point into memory that now belongs to another member.
bool Surface::chain_busy() const
{
    return locked_ != nullptr ||
           std::any_of(back_buffers_.begin(), back_buffers_.end(), [](const auto& back) { return back->locked_; });
}

HRESULT Surface::Blt(LPRECT dest_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD flags,
                     DDBLTFX* effects)
{
    // The cast holds only for surfaces made by this platform. Null stays null and is refused in
    // blt.
    auto* from = static_cast<Surface*>(source);
    const Argument arguments[] = {calls::pointer(Kind::rect, dest_rect), calls::pointer(Kind::object, source),
                                  calls::pointer(Kind::rect, source_rect), calls::flags(flags),
                                  calls::pointer(Kind::sized, effects)};
    const calls::Call call = {"Blt", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_ || (from != nullptr && from->released_)) {
            calls::misuse(call, released_ ? kReleased : "from a released surface");
            return DDERR_GENERIC;
        }
        return blt(dest_rect, from, source_rect, effects);
    });
}

HRESULT Surface::blt(LPRECT dest_rect, Surface* from, LPRECT source_rect, DDBLTFX* effects)
{
    // Input is taken before the tests, so that they see the state it leaves behind.
    pump_input();
    if (effects != nullptr) {
        return DDERR_UNSUPPORTED;  // colour fills and effects: the show needs none
    }
    if (from == nullptr || &from->owner_ != &owner_) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost_ || from->lost_) {
        return DDERR_SURFACELOST;
    }
    if (locked_ != nullptr || from->locked_ != nullptr) {
        return DDERR_SURFACEBUSY;
    }
    // Blits do not convert between depths.
    if (from->memory_->bits_per_pixel() != memory_->bits_per_pixel()) {
        return DDERR_UNSUPPORTED;
    }
    RECT from_area;
    const RECT whole = memory_->bounds();
    // The target may reach outside the surface, while the source may not; only an empty target is
    // refused. The part outside is cut off below.
    const RECT to_area = dest_rect != nullptr ? *dest_rect : whole;
    if (!surface_area(source_rect, from->memory_->bounds(), from_area) || is_empty(to_area)) {
        return DDERR_INVALIDPARAMS;
    }
    // Only what falls inside the clipper's window reaches the surface.
    RECT visible = whole;
    RECT window_area;
    // Without a clipper, or when its window has no area on the screen to report, the whole surface
    // counts as visible.
    if (clipper_ != nullptr && client_on_screen(clipper_->window(), window_area)) {
        visible = intersect(visible, window_area);
    }
    // Both the full target and its visible part are passed, so that clipping need not change the
    // scale. On a surface 640 wide, a target from 600 to 700 is written from 600 to 640 only.
    memory_->scaled_copy(to_area, intersect(to_area, visible), *from->memory_, from_area);
    if (is_primary()) {
        // Shows the whole visible area, not just the part this blit wrote. When nothing is visible
        // the whole surface is handed over, so the region is not an empty one.
        present(is_empty(visible) ? whole : visible);
    }
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags)
{
    const Argument arguments[] = {calls::pointer(Kind::object, target), calls::flags(flags)};
    const calls::Call call = {"Flip", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        return flip(target);
    });
}

HRESULT Surface::flip(IDirectDrawSurface* target)
{
    pump_input();
    // Only the front surface holds back buffers, so a flip asked of a back buffer ends here.
    if (back_buffers_.empty()) {
        return DDERR_UNSUPPORTED;
    }
    if (target != nullptr && std::none_of(back_buffers_.begin(), back_buffers_.end(),
                                          [target](const auto& back) { return back.get() == target; })) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost_) {
        return DDERR_SURFACELOST;
    }
    if (chain_busy()) {
        return DDERR_SURFACEBUSY;
    }
    // The memory turns round the chain; each interface keeps its place.
    for (const auto& back : back_buffers_) {
        // Only the owners of the memory change, and no pixel is copied. With one back buffer,
        // front A and back B become front B and back A, so a pointer from an earlier Lock of the
        // back buffer now names the picture on show; the program must lock again for each frame.
        std::swap(memory_, back->memory_);
    }
    // Must follow the swap, as memory_ is now the new picture.
    present(memory_->bounds());
    return DD_OK;
}

void Surface::present(const RECT& region)
{
    // A clipper's window takes precedence over the one the owner was given. If the chosen window
    // is no longer live or has no backend window, the picture is not shown, and the calling blit
    // or flip still succeeds.
    HWND window = clipper_ != nullptr && clipper_->window() != nullptr ? clipper_->window() : owner_.window();
    if (is_live_window(window) && window->backend_window != 0) {
        present_on_backend(window->backend_window, memory_->pixels(),
                           {region.left, region.top, region.right - region.left, region.bottom - region.top});
    }
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached)
{
    const Argument arguments[] = {calls::pointer(Kind::caps, caps), calls::pointer(Kind::place, attached)};
    const calls::Call call = {"GetAttachedSurface", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        if (caps == nullptr || attached == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        // Only back buffers can be asked for, and the first of the chain is the one handed out.
        if ((caps->dwCaps & DDSCAPS_BACKBUFFER) == 0 || back_buffers_.empty()) {
            return DDERR_NOTFOUND;
        }
        // The reference belongs to the caller, who gives it back with Release on the back buffer.
        ++back_buffers_.front()->references_;
        *attached = back_buffers_.front().get();
        return DD_OK;
    });
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format)
{
    const Argument arguments[] = {calls::pointer(Kind::sized, format)};
    const calls::Call call = {"GetPixelFormat", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        // The caller must set dwSize before the call; a structure of another size is left
        // unwritten.
        if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) {
            calls::misuse(call, "with a bad structure size");
            return DDERR_INVALIDPARAMS;
        }
        fill_rgb_pixel_format(*format, static_cast<DWORD>(memory_->bits_per_pixel()));
        return DD_OK;
    });
}

HRESULT Surface::IsLost()
{
    const calls::Call call = {"IsLost", this, {}};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        return lost_ ? DDERR_SURFACELOST : DD_OK;
    });
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event)
{
    const Argument arguments[] = {calls::pointer(Kind::rect, rect), calls::pointer(Kind::place, desc),
                                  calls::flags(flags), calls::pointer(Kind::handle, event)};
    const calls::Call call = {"Lock", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        // The flags and the event are recorded for the observer but play no part in the lock.
        return lock(call, rect, desc);
    });
}

HRESULT Surface::lock(const calls::Call& call, LPRECT rect, LPDDSURFACEDESC desc)
{
    pump_input();
    // Tested before anything is written, since the memset below covers a whole DDSURFACEDESC.
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) {
        calls::misuse(call, "with a bad surface description");
        return DDERR_INVALIDPARAMS;
    }
    if (lost_) {
        return DDERR_SURFACELOST;
    }
    // A surface holds one lock at a time, even for separate rectangles, because locked_ remembers
    // a single pointer.
    if (locked_ != nullptr) {
        calls::misuse(call, "while locked");
        return DDERR_SURFACEBUSY;
    }
    RECT area;
    if (!surface_area(rect, memory_->bounds(), area)) {
        return DDERR_INVALIDPARAMS;
    }
    // The address of the area's top left pixel: at 16 bits per pixel, a left edge of 10 starts 20
    // bytes into the row. The same pointer goes into lpSurface and is what unlock expects back.
    locked_ = memory_->row(area.top) + static_cast<size_t>(area.left) * memory_->bytes_per_pixel();
    std::memset(desc, 0, sizeof *desc);
    // The memset has wiped the caller's size too, so it is set again.
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(area.right - area.left);
    desc->dwHeight = static_cast<DWORD>(area.bottom - area.top);
    // Width and height are those of the locked area, but the pitch is that of the surface's
    // memory, so rows must be stepped by lPitch and not by the width.
    desc->lPitch = memory_->pitch();
    desc->lpSurface = locked_;
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    fill_rgb_pixel_format(desc->ddpfPixelFormat, static_cast<DWORD>(memory_->bits_per_pixel()));
    desc->ddsCaps.dwCaps = caps_;
    return DD_OK;
}

HRESULT Surface::Restore()
{
    const calls::Call call = {"Restore", this, {}};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        return restore();
    });
}

HRESULT Surface::restore()
{
    if (front_ != nullptr) {
        return front_->restore();  // the chain is restored as a whole
    }
    if (!lost_) {
        // Restoring a surface that is not lost succeeds and leaves its pixels alone.
        return DD_OK;
    }
    // Lost surfaces of a full-screen display come back only with the focus.
    if (owner_.exclusive() && active_window() != owner_.window()) {
        return DDERR_SURFACELOST;
    }
    lost_ = false;
    // The old picture does not come back: the chain is cleared, and the program has to draw it
    // again.
    memory_->clear();
    for (const auto& back : back_buffers_) {
        back->lost_ = false;
        back->memory_->clear();
    }
    return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper)
{
    auto* given = static_cast<Clipper*>(clipper);
    const Argument arguments[] = {calls::pointer(Kind::object, clipper)};
    const calls::Call call = {"SetClipper", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        if (given != nullptr && given->released()) {
            calls::misuse(call, "with a released clipper");
            return DDERR_INVALIDPARAMS;
        }
        // No reference is taken here, so forget_clipper has to be called before the clipper goes
        // away. Null removes the clipping.
        clipper_ = given;
        return DD_OK;
    });
}

HRESULT Surface::Unlock(LPVOID surface_pointer)
{
    const Argument arguments[] = {calls::pointer(Kind::place, surface_pointer)};
    const calls::Call call = {"Unlock", this, arguments};
    return observed<HRESULT>(call, [&] {
        if (released_) {
            calls::misuse(call, kReleased);
            return DDERR_GENERIC;
        }
        return unlock(call, surface_pointer);
    });
}

HRESULT Surface::unlock(const calls::Call& call, LPVOID surface_pointer)
{
    if (locked_ == nullptr) {
        calls::misuse(call, "without a lock");
        return DDERR_GENERIC;
    }
    // Null is accepted for the current lock; otherwise it must be the very pointer from Lock. A
    // refused pointer leaves the surface locked.
    if (surface_pointer != nullptr && surface_pointer != locked_) {
        calls::misuse(call, "with a pointer the lock did not hand out");
        return DDERR_INVALIDPARAMS;
    }
    locked_ = nullptr;
    // The tests run from cheap to costly: the memory is examined only while an observer watches
    // and until the first finding, so each surface reports stray writes once at most. The unlock
    // succeeds either way.
    if (calls::observer() != nullptr && !stray_writes_reported_ && !memory_->only_rows_written()) {
        stray_writes_reported_ = true;
        calls::misuse(call, "bytes written outside the rows of the surface");
    }
    return DD_OK;
}

// Takes ownership of the back buffer. The link to the front makes its Release leave the chain
// alone and sends its restore to the front.
void Surface::attach_back_buffer(std::unique_ptr<Surface> back_buffer)
{
    back_buffer->front_ = this;
    back_buffers_.push_back(std::move(back_buffer));
}

// Marks the whole chain, when called on its front. The pixels stay until restore clears them, but
// locks, blits and flips are refused meanwhile.
void Surface::lose()
{
    lost_ = true;
    for (const auto& back : back_buffers_) {
        back->lost_ = true;
    }
}

// Another clipper is left in place. Once forgotten, blits reach the whole surface again and
// present falls back to the owner's window.
void Surface::forget_clipper(const Clipper* clipper)
{
    if (clipper_ == clipper) {
        clipper_ = nullptr;
    }
}

}  // namespace emulated
