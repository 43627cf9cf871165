// Surfaces: lock and unlock, flips of the chain, scaled and clipped blits,
// lost surfaces and Restore. A flip of the primary surface, or a blit onto
// it, shows the picture through the backend.
#include <algorithm>
#include <cstring>

#include "platform/common/rgb_pixel_format.h"
#include "platform/emulated/direct_draw.h"
#include "platform/emulated/gentle_presentation.h"

namespace emulated {

namespace {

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
    area = rect != nullptr ? *rect : bounds;
    return !is_empty(area) && area.left >= bounds.left && area.top >= bounds.top && area.right <= bounds.right &&
           area.bottom <= bounds.bottom;
}

}  // namespace

Surface::Surface(DirectDraw& owner, DWORD caps, int width, int height, int bits_per_pixel)
    : owner_(owner), caps_(caps), memory_(std::make_unique<SurfaceMemory>(width, height, bits_per_pixel))
{
}

ULONG Surface::Release()
{
    if (references_ == 0) {
        return 0;
    }
    const ULONG left = --references_;
    // A back buffer was made with its flip chain and goes with it.
    if (left == 0 && front_ == nullptr) {
        owner_.destroy(this);
    }
    return left;
}

bool Surface::chain_busy() const
{
    return locked_ != nullptr ||
           std::any_of(back_buffers_.begin(), back_buffers_.end(), [](const auto& back) { return back->locked_; });
}

HRESULT Surface::Blt(LPRECT dest_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD, DDBLTFX* effects)
{
    pump_input();
    auto* from = static_cast<Surface*>(source);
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
    if (from->memory_->bits_per_pixel() != memory_->bits_per_pixel()) {
        return DDERR_UNSUPPORTED;
    }
    RECT from_area;
    const RECT whole = memory_->bounds();
    const RECT to_area = dest_rect != nullptr ? *dest_rect : whole;
    if (!surface_area(source_rect, from->memory_->bounds(), from_area) || is_empty(to_area)) {
        return DDERR_INVALIDPARAMS;
    }
    // Only what falls inside the clipper's window reaches the surface.
    RECT visible = whole;
    RECT window_area;
    if (clipper_ != nullptr && client_on_screen(clipper_->window(), window_area)) {
        visible = intersect(visible, window_area);
    }
    memory_->scaled_copy(to_area, intersect(to_area, visible), *from->memory_, from_area);
    if (is_primary()) {
        present(is_empty(visible) ? whole : visible);
    }
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD)
{
    pump_input();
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
        std::swap(memory_, back->memory_);
    }
    present(memory_->bounds());
    return DD_OK;
}

void Surface::present(const RECT& region)
{
    HWND window = clipper_ != nullptr && clipper_->window() != nullptr ? clipper_->window() : owner_.window();
    if (is_live_window(window) && window->backend_window != 0) {
        present_on_backend(window->backend_window, memory_->pixels(),
                           {region.left, region.top, region.right - region.left, region.bottom - region.top});
    }
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached)
{
    if (caps == nullptr || attached == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if ((caps->dwCaps & DDSCAPS_BACKBUFFER) == 0 || back_buffers_.empty()) {
        return DDERR_NOTFOUND;
    }
    ++back_buffers_.front()->references_;
    *attached = back_buffers_.front().get();
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format)
{
    if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) {
        return DDERR_INVALIDPARAMS;
    }
    fill_rgb_pixel_format(*format, static_cast<DWORD>(memory_->bits_per_pixel()));
    return DD_OK;
}

HRESULT Surface::IsLost()
{
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE)
{
    pump_input();
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost_) {
        return DDERR_SURFACELOST;
    }
    if (locked_ != nullptr) {
        return DDERR_SURFACEBUSY;
    }
    RECT area;
    if (!surface_area(rect, memory_->bounds(), area)) {
        return DDERR_INVALIDPARAMS;
    }
    locked_ = memory_->row(area.top) + static_cast<size_t>(area.left) * memory_->bytes_per_pixel();
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(area.right - area.left);
    desc->dwHeight = static_cast<DWORD>(area.bottom - area.top);
    desc->lPitch = memory_->pitch();
    desc->lpSurface = locked_;
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    fill_rgb_pixel_format(desc->ddpfPixelFormat, static_cast<DWORD>(memory_->bits_per_pixel()));
    desc->ddsCaps.dwCaps = caps_;
    return DD_OK;
}

HRESULT Surface::Restore()
{
    if (front_ != nullptr) {
        return front_->Restore();  // the chain is restored as a whole
    }
    if (!lost_) {
        return DD_OK;
    }
    // Lost surfaces of a full-screen display come back only with the focus.
    if (owner_.exclusive() && active_window() != owner_.window()) {
        return DDERR_SURFACELOST;
    }
    lost_ = false;
    memory_->clear();
    for (const auto& back : back_buffers_) {
        back->lost_ = false;
        back->memory_->clear();
    }
    return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper)
{
    clipper_ = static_cast<Clipper*>(clipper);
    return DD_OK;
}

HRESULT Surface::Unlock(LPVOID surface_pointer)
{
    if (locked_ == nullptr) {
        return DDERR_GENERIC;  // not locked
    }
    if (surface_pointer != nullptr && surface_pointer != locked_) {
        return DDERR_INVALIDPARAMS;
    }
    locked_ = nullptr;
    return DD_OK;
}

void Surface::attach_back_buffer(std::unique_ptr<Surface> back_buffer)
{
    back_buffer->front_ = this;
    back_buffers_.push_back(std::move(back_buffer));
}

void Surface::lose()
{
    lost_ = true;
    for (const auto& back : back_buffers_) {
        back->lost_ = true;
    }
}

void Surface::forget_clipper(const Clipper* clipper)
{
    if (clipper_ == clipper) {
        clipper_ = nullptr;
    }
}

}  // namespace emulated
