// DirectDraw in memory: a display whose modes, surfaces, flips and blits are
// plain byte arrays. A flip of the primary surface, or a blit onto it, is a
// present: the picture then visible goes to the capture.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/capture/capture_platform.h"

namespace capture {

namespace {

// The longest side accepted for a display mode or an offscreen surface. At 32 bits, 8192 by 8192
// pixels already take 256 MB.
constexpr int kLargestSide = 8192;
// The least size of the desktop; screen() enlarges it when the window reaches further.
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;
// New display memory is not blank: what was there before shows until drawn over.
constexpr uint8_t kStaleMemoryByte = 0xCD;

// Rectangles that do not meet give an empty one, never a reversed one: 0 to 10 and 20 to 30 across
// give left 20 and right 10, and right is then raised to 20.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

// Right and bottom lie just outside the rectangle, so equal edges mean empty, and so do reversed
// ones.
bool is_empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Edges may coincide, so the full bounds of a surface count as inside it.
bool contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool is_supported_depth(DWORD bits)
{
    return bits == 32 || bits == 24 || bits == 16 || bits == 15;
}

void trace_result(const char* name, HRESULT result)
{
    if (TraceWriter* trace = capture_platform().trace) {
        trace->call(name, result);
    }
}

// Stores only the window handle and asks for the rectangle at each blit, so a window that moves or
// changes size between blits is followed.
class CaptureClipper final : public IDirectDrawClipper {
public:
    // Only counts, as objects() owns the clipper. The test keeps the unsigned count from wrapping
    // when there is one release too many.
    ULONG Release() override { return refs_ > 0 ? --refs_ : 0; }

    HRESULT SetHWnd(DWORD flags, HWND window) override
    {
        if (flags != 0) {
            return DDERR_INVALIDPARAMS;
        }
        window_ = window;
        return DD_OK;
    }

    // The visible part of the window it follows, on screen; false without one.
    bool clip_region(RECT& region) const { return window_client_on_screen(window_, region); }

private:
    ULONG refs_ = 1;
    HWND window_ = nullptr;
};

// A block of pixels with DirectDraw's rules around it, used for primary, back and offscreen
// surfaces alike. caps_ decides whether a blit onto it is a present, and chain_ is filled only for
// a flipping primary. chain_ and clipper_ point to objects owned by objects(), so they hold until
// the next reset.
class CaptureSurface final : public IDirectDrawSurface {
public:
    CaptureSurface(int width, int height, int bits_per_pixel, DWORD caps)
        : pixels_(width, height, bits_per_pixel), caps_(caps)
    {
        std::fill(pixels_.bytes.begin(), pixels_.bytes.end(), kStaleMemoryByte);
    }

    // The first one attached is the one GetAttachedSurface hands out.
    void attach_back_buffer(CaptureSurface* back) { chain_.push_back(back); }

    ULONG Release() override { return refs_ > 0 ? --refs_ : 0; }

    // Makes every check before touching a pixel, so a refused blit changes nothing and presents
    // nothing. The flags and effects are not looked at.
    HRESULT Blt(LPRECT destination_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD,
                DDBLTFX*) override
    {
        // The surfaces handed out here are all CaptureSurface objects, so the cast needs no check;
        // a null source stays null.
        auto* from = static_cast<CaptureSurface*>(source);
        if (from == nullptr) {
            return DDERR_UNSUPPORTED;  // colour fills are not needed by the show
        }
        if (locked_ || from->locked_) {
            return DDERR_SURFACEBUSY;
        }
        // Depths are not converted. 15 and 16 bits count as different too, although both take two
        // bytes a pixel.
        if (from->pixels_.bits_per_pixel != pixels_.bits_per_pixel) {
            return DDERR_UNSUPPORTED;
        }
        const RECT whole_source = {0, 0, from->pixels_.width, from->pixels_.height};
        const RECT source_area = source_rect != nullptr ? *source_rect : whole_source;
        const RECT whole = bounds();
        const RECT destination_area = destination_rect != nullptr ? *destination_rect : whole;
        // The source area must lie inside its surface, but the destination may reach past the
        // edges; what sticks out is clipped below.
        if (is_empty(source_area) || is_empty(destination_area) || !contains(whole_source, source_area)) {
            return DDERR_INVALIDPARAMS;
        }
        RECT visible = whole;
        // If the clipper has no live window, clip_region() is false and the whole surface stays
        // visible.
        if (clipper_ != nullptr) {
            RECT window_area;
            if (clipper_->clip_region(window_area)) {
                visible = intersect(visible, window_area);
            }
        }
        // The full destination goes along with its clipped part because the scale depends on it:
        // 640 source columns over 1280 are a doubling, even when only 1000 of those columns are
        // visible.
        scaled_copy(pixels_, destination_area, intersect(destination_area, visible), from->pixels_, source_area);
        if (is_primary()) {
            // The region is all that can be seen through the clipper, not just the rectangle
            // drawn, so a blit to one corner still delivers the full client area. A window wholly
            // outside the surface would leave nothing, and the whole surface is given instead.
            const RECT shown = is_empty(visible) ? whole : visible;
            present(shown);
        }
        return DD_OK;
    }

    HRESULT Flip(IDirectDrawSurface* target, DWORD) override
    {
        if (chain_.empty()) {
            return DDERR_UNSUPPORTED;
        }
        if (target != nullptr && std::find(chain_.begin(), chain_.end(), target) == chain_.end()) {
            return DDERR_INVALIDPARAMS;
        }
        // Flipping exchanges the memory of the surfaces, which would pull it from under a pointer
        // that Lock has handed out.
        if (locked_ || std::any_of(chain_.begin(), chain_.end(), [](const CaptureSurface* s) { return s->locked_; })) {
            return DDERR_SURFACEBUSY;
        }
        // The memory turns round the chain; each interface keeps its place.
        for (CaptureSurface* back : chain_) {
            std::swap(pixels_.bytes, back->pixels_.bytes);
        }
        // A flip replaces the whole screen, so no clipper is consulted.
        present(bounds());
        return DD_OK;
    }

    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached) override
    {
        if (caps == nullptr || attached == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        // Back buffers are the only attached surfaces kept, so a request for another kind finds
        // nothing.
        if ((caps->dwCaps & DDSCAPS_BACKBUFFER) == 0 || chain_.empty()) {
            return DDERR_NOTFOUND;
        }
        *attached = chain_.front();
        // The caller receives a reference of its own, to be matched by a Release.
        ++chain_.front()->refs_;
        return DD_OK;
    }

    HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override
    {
        // The caller must fill in dwSize beforehand; it shows that both sides mean the same
        // structure.
        if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) {
            return DDERR_INVALIDPARAMS;
        }
        *format = pixel_format_for_depth(pixels_.bits_per_pixel);
        return DD_OK;
    }

    HRESULT IsLost() override { return DD_OK; }

    // Hands out a pointer straight into the pixels, not a copy, so writes through it take effect
    // at once. Until Unlock, blits to or from this surface and flips that involve it are refused
    // as busy.
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD, HANDLE) override
    {
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) {
            return DDERR_INVALIDPARAMS;
        }
        const RECT area = rect != nullptr ? *rect : bounds();
        if (is_empty(area) || !contains(bounds(), area)) {
            return DDERR_INVALIDPARAMS;
        }
        // One lock at a time for the whole surface, even if the two areas would not overlap.
        if (locked_) {
            return DDERR_SURFACEBUSY;
        }
        locked_ = true;
        std::memset(desc, 0, sizeof *desc);
        // The memset has cleared the size checked above, so it is set again.
        desc->dwSize = sizeof *desc;
        desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
        desc->dwWidth = static_cast<DWORD>(area.right - area.left);
        desc->dwHeight = static_cast<DWORD>(area.bottom - area.top);
        // The pitch is that of the whole surface even when a smaller area is locked, since the
        // caller steps from row to row of the surface.
        desc->lPitch = pixels_.pitch;
        // The pointer is to the area's top left pixel: at 32 bits, left 10 and top 5 give 40 bytes
        // into row 5.
        lock_pointer_ = pixels_.row(area.top) + static_cast<size_t>(area.left) * pixels_.bytes_per_pixel();
        desc->lpSurface = lock_pointer_;
        desc->ddpfPixelFormat = pixel_format_for_depth(pixels_.bits_per_pixel);
        desc->ddsCaps.dwCaps = caps_;
        return DD_OK;
    }

    HRESULT Restore() override { return DD_OK; }

    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        // Null takes the clipper away. The reference count is not raised, because objects() keeps
        // the clipper alive anyway.
        clipper_ = static_cast<CaptureClipper*>(clipper);
        return DD_OK;
    }

    HRESULT Unlock(LPVOID surface_pointer) override
    {
        if (!locked_) {
            return DDERR_GENERIC;
        }
        // Null or the exact pointer from Lock is accepted; with another pointer the surface stays
        // locked.
        if (surface_pointer != nullptr && surface_pointer != lock_pointer_) {
            return DDERR_INVALIDPARAMS;
        }
        locked_ = false;
        lock_pointer_ = nullptr;
        return DD_OK;
    }

private:
    bool is_primary() const { return (caps_ & DDSCAPS_PRIMARYSURFACE) != 0; }
    RECT bounds() const { return {0, 0, pixels_.width, pixels_.height}; }

    // The picture refers to the live pixels, which the next drawing changes, so a handler that
    // needs them later must copy them during the call.
    void present(const RECT& region)
    {
        CapturePlatform& platform = capture_platform();
        if (platform.on_present) {
            platform.on_present(PresentedPicture{pixels_, region});
        }
    }

    SurfacePixels pixels_;
    DWORD caps_;
    std::vector<CaptureSurface*> chain_;  // a flipping primary's back buffers
    CaptureClipper* clipper_ = nullptr;
    ULONG refs_ = 1;
    bool locked_ = false;
    // What the current lock handed out; null while unlocked.
    void* lock_pointer_ = nullptr;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;  // 0: the desktop, no mode set
};

// The display itself. The order of calls matters: CreateSurface sizes a primary surface from
// screen() at that moment, so the cooperative level and the mode must be set first. A later change
// of mode does not resize surfaces already made.
class CaptureDirectDraw final : public IDirectDraw {
public:
    ULONG Release() override { return refs_ > 0 ? --refs_ : 0; }

    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer) override;

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        HRESULT result = DDERR_INVALIDPARAMS;
        if (flags == DDSCL_NORMAL) {
            // screen() then goes back to the desktop. mode_ is kept and counts again if exclusive
            // mode returns.
            exclusive_ = false;
            result = DD_OK;
        } else if (flags == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) {
            RECT client;
            // Exclusive mode needs a live window; without one the call fails and the level stays
            // as it was.
            if (window_client_on_screen(window, client)) {
                exclusive_ = true;
                result = DD_OK;
            }
        }
        trace_result("SetCooperativeLevel", result);
        return result;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override
    {
        const int depth = capture_platform().settings.depth;
        // A 15-bit display is set as a 16-bit mode whose surfaces are 5-5-5.
        const DWORD mode_bits = depth == 15 ? 16 : static_cast<DWORD>(depth);
        HRESULT result = DDERR_INVALIDMODE;
        if (width >= 1 && height >= 1 && width <= kLargestSide && height <= kLargestSide &&
            bits_per_pixel == mode_bits) {
            // Stores the configured depth, not the one asked for: with a depth of 15 the program
            // asks for 16, and 15 is kept so that the surfaces become 5-5-5.
            mode_ = {static_cast<int>(width), static_cast<int>(height), depth};
            result = DD_OK;
        }
        trace_result("SetDisplayMode", result);
        return result;
    }

private:
    // What the primary surface shows: the mode set, or else the desktop.
    DisplayMode screen() const
    {
        if (exclusive_ && mode_.bits_per_pixel != 0) {
            return mode_;
        }
        const RECT client = show_window_client_on_screen();
        // Right and bottom are screen coordinates, so the desktop grows to hold the window's far
        // edges: a client area from 100 to 1500 across makes it 1500 wide, while one ending at 900
        // leaves 1280.
        return {std::max<int>(kDesktopWidth, client.right), std::max<int>(kDesktopHeight, client.bottom),
                capture_platform().settings.depth};
    }

    ULONG refs_ = 1;
    bool exclusive_ = false;
    DisplayMode mode_;
};

// Owns all the objects handed out. Each sits behind a unique_ptr so that its address stays the
// same as the vectors grow, since the program and the flip chains hold plain pointers.
struct DirectDrawObjects {
    std::vector<std::unique_ptr<CaptureDirectDraw>> direct_draws;
    std::vector<std::unique_ptr<CaptureSurface>> surfaces;
    std::vector<std::unique_ptr<CaptureClipper>> clippers;
};

// Objects live until the next reset, so a call through a released one stays harmless.
DirectDrawObjects& objects()
{
    static DirectDrawObjects instance;
    return instance;
}

CaptureSurface* new_surface(int width, int height, int bits_per_pixel, DWORD caps)
{
    objects().surfaces.push_back(std::make_unique<CaptureSurface>(width, height, bits_per_pixel, caps));
    return objects().surfaces.back().get();
}

HRESULT CaptureDirectDraw::CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer)
{
    if (clipper == nullptr || flags != 0 || outer != nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    objects().clippers.push_back(std::make_unique<CaptureClipper>());
    *clipper = objects().clippers.back().get();
    return DD_OK;
}

// Makes a primary surface, with its back buffers if it flips, or a plain offscreen one, and
// refuses other kinds. *surface is written only on success, and each outcome is traced.
HRESULT CaptureDirectDraw::CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer)
{
    if (desc == nullptr || surface == nullptr || outer != nullptr || desc->dwSize != sizeof(DDSURFACEDESC) ||
        (desc->dwFlags & DDSD_CAPS) == 0) {
        trace_result("CreateSurface", DDERR_INVALIDPARAMS);
        return DDERR_INVALIDPARAMS;
    }
    const DWORD caps = desc->ddsCaps.dwCaps;
    HRESULT result = DD_OK;
    CaptureSurface* made = nullptr;
    if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) {
        // A primary surface takes its size and depth from the screen; a width or height in the
        // description is not read.
        const DisplayMode shown = screen();
        const bool flipping = (caps & DDSCAPS_FLIP) != 0;
        // Flipping needs exclusive mode, which is tested before the back buffer count and so
        // decides the error when both are wrong.
        if (flipping && !exclusive_) {
            result = DDERR_NOEXCLUSIVEMODE;
        } else if (flipping && ((caps & DDSCAPS_COMPLEX) == 0 || (desc->dwFlags & DDSD_BACKBUFFERCOUNT) == 0 ||
                                desc->dwBackBufferCount < 1 || desc->dwBackBufferCount > 3)) {
            result = DDERR_INVALIDPARAMS;
        } else {
            made = new_surface(shown.width, shown.height, shown.bits_per_pixel, caps | DDSCAPS_FRONTBUFFER);
            for (DWORD i = 0; flipping && i < desc->dwBackBufferCount; ++i) {
                // The primary bit is removed so that a blit onto a back buffer does not count as a
                // present; only the flip that shows it does.
                made->attach_back_buffer(new_surface(shown.width, shown.height, shown.bits_per_pixel,
                                                     (caps & ~(DDSCAPS_PRIMARYSURFACE)) | DDSCAPS_BACKBUFFER));
            }
        }
    } else if ((caps & DDSCAPS_OFFSCREENPLAIN) != 0) {
        const bool sized = (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) == (DDSD_WIDTH | DDSD_HEIGHT);
        // Without a pixel format the surface gets the screen's depth, so that it can be blitted to
        // the primary, which demands equal depths.
        int bits = screen().bits_per_pixel;
        if ((desc->dwFlags & DDSD_PIXELFORMAT) != 0) {
            const DDPIXELFORMAT& format = desc->ddpfPixelFormat;
            // 0 marks a format that is not RGB or has an unsupported depth, and is refused with
            // the size checks below.
            bits = (format.dwFlags & DDPF_RGB) != 0 && is_supported_depth(format.dwRGBBitCount)
                       ? static_cast<int>(format.dwRGBBitCount)
                       : 0;
        }
        if (!sized || desc->dwWidth < 1 || desc->dwHeight < 1 || desc->dwWidth > kLargestSide ||
            desc->dwHeight > kLargestSide || bits == 0) {
            result = DDERR_INVALIDPARAMS;
        } else {
            made = new_surface(static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight), bits, caps);
        }
    } else {
        result = DDERR_UNSUPPORTED;
    }
    if (made != nullptr) {
        *surface = made;
    }
    trace_result("CreateSurface", result);
    return result;
}

}  // namespace

void reset_direct_draw_objects()
{
    // Replacing the set destroys every object, so pointers obtained before this call must not be
    // used after it.
    objects() = DirectDrawObjects{};
}

HRESULT WINAPI capture_direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer)
{
    // Only the default display, asked for with a null driver, is offered.
    if (direct_draw == nullptr || driver != nullptr || outer != nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    objects().direct_draws.push_back(std::make_unique<CaptureDirectDraw>());
    *direct_draw = objects().direct_draws.back().get();
    return DD_OK;
}

}  // namespace capture
