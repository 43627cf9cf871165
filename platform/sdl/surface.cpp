/*
 * Implements DirectDraw surfaces over ordinary memory. A program locks a surface, writes its
 * pixels and unlocks it, then shows them by a blit to the desktop primary or by a flip of a
 * full-screen chain. The front surface of a chain owns its back buffer, and the two are lost and
 * restored together. Blt, Flip and Lock pump events before their checks, so a loss that event
 * handling brings about is noticed within the same call.
 */
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/sdl/direct_draw_objects.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/screen_presenter.h"
#include "platform/sdl/window_registry.h"

namespace {

// The part of a surface a rectangle names: the whole surface for none, and
// nothing for a rectangle outside it.
bool surface_area(const LPRECT rect, int width, int height, SDL_Rect& area)
{
    if (rect == nullptr) {
        area = {0, 0, width, height};
        return true;
    }
    // Right and bottom are exclusive: on a surface 640 wide, right may be 640 but not 641. A
    // rectangle that sticks out is refused whole, not clipped.
    if (rect->left < 0 || rect->top < 0 || rect->right > width || rect->bottom > height || rect->left >= rect->right ||
        rect->top >= rect->bottom) {
        return false;
    }
    area = {rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    return true;
}

void report_overrun()
{
    // Reported once per process, since a program that overruns its rows is likely to do so on
    // every frame.
    static bool reported = false;
    if (!reported) {
        std::fprintf(stderr, "ombrix: a surface was written past the end of its rows\n");
        reported = true;
    }
}

}  // namespace

Surface::Surface(DirectDraw& owner, Role role, const DisplayDepth& depth, std::unique_ptr<SurfaceMemory> memory)
    : owner_(owner), role_(role), depth_(depth), memory_(std::move(memory))
{
}

ULONG Surface::Release()
{
    // A back buffer lives on with a count of 0, so a further Release must not wrap the unsigned
    // count around.
    if (references_ == 0) {
        return 0;
    }
    const ULONG left = --references_;
    // A back buffer was made with its flip chain and goes with it.
    if (left == 0 && role_ != Role::back_buffer) {
        // The count was copied to a local because destroy may end this object's life; no member
        // may be touched after it.
        owner_.destroy(this);
    }
    return left;
}

HRESULT Surface::Blt(LPRECT dest_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD, DDBLTFX* effects)
{
    pump_events();
    // Blits go to the desktop only, and without effects such as colour fills.
    if (role_ != Role::desktop_primary || effects != nullptr) {
        return DDERR_UNSUPPORTED;
    }
    auto* from = static_cast<Surface*>(source);
    // Surfaces of another DirectDraw object are refused, and so is a source without memory, as the
    // desktop itself is.
    if (from == nullptr || &from->owner_ != &owner_ || from->memory_ == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost_ || from->lost_) {
        return DDERR_SURFACELOST;
    }
    if (from->locked_ != nullptr) {
        return DDERR_SURFACEBUSY;
    }
    SDL_Rect from_area;
    if (!surface_area(source_rect, from->memory_->width(), from->memory_->height(), from_area)) {
        return DDERR_INVALIDPARAMS;
    }
    // The clipper's window takes the picture when one is set, otherwise the window of the
    // DirectDraw object.
    HWND window = clipper_ != nullptr && clipper_->window() != nullptr ? clipper_->window() : owner_.window();
    if (!is_live_window(window)) {
        return DDERR_GENERIC;
    }
    // The destination is in screen coordinates; the window shows what falls
    // on its client area.
    int window_x = 0;
    int window_y = 0;
    SDL_GetWindowPosition(window->sdl_window, &window_x, &window_y);
    SDL_Rect to_area;
    if (dest_rect != nullptr) {
        // With the window at (100, 50), a destination from (100, 50) to (740, 530) becomes 640x480
        // at (0, 0) in the window.
        to_area = {dest_rect->left - window_x, dest_rect->top - window_y, dest_rect->right - dest_rect->left,
                   dest_rect->bottom - dest_rect->top};
    } else {
        SDL_GetWindowSize(window->sdl_window, &to_area.w, &to_area.h);
        to_area.x = -window_x;
        to_area.y = -window_y;
    }
    if (to_area.w <= 0 || to_area.h <= 0) {
        return DDERR_INVALIDPARAMS;
    }
    present_into(window, *from->memory_, from_area, to_area);
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD)
{
    pump_events();
    if (role_ != Role::flipping_primary) {
        return DDERR_UNSUPPORTED;
    }
    if (target != nullptr && target != back_buffer_.get()) {
        return DDERR_INVALIDPARAMS;
    }
    if (lost_ || back_buffer_->lost_) {
        return DDERR_SURFACELOST;
    }
    // A locked pointer leads into the memory about to be swapped, so after a swap it would write
    // to the other surface's pixels.
    if (locked_ != nullptr || back_buffer_->locked_ != nullptr) {
        return DDERR_SURFACEBUSY;
    }
    // Only the memory changes hands; the surface objects stay as they are. The program's back
    // buffer pointer therefore remains valid and now leads to the pixels shown before. The swap
    // takes place even when there is no live window to show it in.
    std::swap(memory_, back_buffer_->memory_);
    if (is_live_window(owner_.window())) {
        present_fitted(owner_.window(), *memory_);
    }
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached)
{
    if (caps == nullptr || attached == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (role_ != Role::flipping_primary || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) {
        return DDERR_NOTFOUND;
    }
    // The caller receives a reference of its own, to be given back with Release.
    ++back_buffer_->references_;
    *attached = back_buffer_.get();
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format)
{
    // The caller must fill in dwSize before the call, as DirectDraw requires of its structures.
    if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) {
        return DDERR_INVALIDPARAMS;
    }
    format->dwFlags = DDPF_RGB;
    format->dwFourCC = 0;
    format->dwRGBBitCount = depth_.bits;
    format->dwRBitMask = depth_.red_mask;
    format->dwGBitMask = depth_.green_mask;
    format->dwBBitMask = depth_.blue_mask;
    format->dwRGBAlphaBitMask = 0;
    return DD_OK;
}

HRESULT Surface::IsLost()
{
    return lost_ ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE)
{
    pump_events();
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) {
        return DDERR_INVALIDPARAMS;
    }
    if (memory_ == nullptr) {
        return DDERR_UNSUPPORTED;  // the desktop is drawn to by blits only
    }
    if (lost_) {
        return DDERR_SURFACELOST;
    }
    if (locked_ != nullptr) {
        return DDERR_SURFACEBUSY;
    }
    SDL_Rect area;
    if (!surface_area(rect, memory_->width(), memory_->height(), area)) {
        return DDERR_INVALIDPARAMS;
    }
    // Points at the first pixel of the rectangle and also serves as the mark that the surface is
    // locked. With 16-bit pixels, a pitch of 1344 and a rectangle at (10, 2), the offset is 2 *
    // 1344 + 10 * 2 = 2708 bytes.
    locked_ = memory_->pixels() + static_cast<ptrdiff_t>(area.y) * memory_->pitch() +
              static_cast<ptrdiff_t>(area.x) * depth_.bytes_per_pixel;
    const DWORD size = desc->dwSize;
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(area.w);
    desc->dwHeight = static_cast<DWORD>(area.h);
    // The pitch is larger than the visible row because of the padding, so callers must step rows
    // by it and not by the width.
    desc->lPitch = memory_->pitch();
    desc->lpSurface = locked_;
    // The memset cleared this size as well, and GetPixelFormat refuses a structure without it.
    desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    GetPixelFormat(&desc->ddpfPixelFormat);
    desc->ddsCaps.dwCaps = role_ == Role::off_screen ? DDSCAPS_OFFSCREENPLAIN
                           : role_ == Role::back_buffer ? DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX
                                                        : DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    return DD_OK;
}

HRESULT Surface::Restore()
{
    if (role_ == Role::back_buffer) {
        return front_->Restore();  // the chain is restored as a whole
    }
    if (!lost_) {
        return DD_OK;
    }
    // Lost surfaces of a full-screen display come back only with the focus.
    if (owner_.exclusive() && foreground_window() != owner_.window()) {
        return DDERR_SURFACELOST;
    }
    lost_ = false;
    if (memory_ != nullptr) {
        // Pixels do not survive a loss: the surface comes back zeroed and the program has to draw
        // it again.
        memory_->clear();
    }
    if (back_buffer_ != nullptr) {
        // Set directly, because the back buffer's own Restore leads back here and would return at
        // once, lost_ being false already.
        back_buffer_->lost_ = false;
        back_buffer_->memory_->clear();
    }
    return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper)
{
    // Null takes the clipper away, and blits then go to the DirectDraw object's window.
    clipper_ = static_cast<Clipper*>(clipper);
    return DD_OK;
}

HRESULT Surface::Unlock(LPVOID surface_pointer)
{
    // Loss is not checked, so a surface lost while it was locked can still be unlocked.
    if (locked_ == nullptr) {
        return DDERR_GENERIC;  // not locked
    }
    // Null is accepted for whatever is locked; otherwise it must be the very pointer that Lock
    // gave out.
    if (surface_pointer != nullptr && surface_pointer != locked_) {
        return DDERR_INVALIDPARAMS;
    }
    locked_ = nullptr;
    // An overrun is reported on stderr, but the unlock still succeeds.
    if (!memory_->check_padding()) {
        report_overrun();
    }
    return DD_OK;
}

void Surface::attach_back_buffer(std::unique_ptr<Surface> back_buffer)
{
    // The plain pointer back to the front stays valid because the front owns the back buffer.
    back_buffer->front_ = this;
    back_buffer_ = std::move(back_buffer);
}

void Surface::lose()
{
    // Only the flags change here; the memory is kept until Restore clears it.
    lost_ = true;
    if (back_buffer_ != nullptr) {
        back_buffer_->lost_ = true;
    }
}

void Surface::forget_clipper(const Clipper* clipper)
{
    // A clipper that goes away must not detach another one set since.
    if (clipper_ == clipper) {
        clipper_ = nullptr;
    }
}
