// "ddraw.dll": the DirectDraw object, surfaces with real memory, a flip chain
// and clippers, each failing where the test's script says.
#include <algorithm>
#include <cstring>

#include "platform/common/rgb_pixel_format.h"
#include "platform/fake/fake_state.h"

using fake::detail::format;
using fake::detail::handle_name;
using fake::detail::log;
using fake::detail::logging;
using fake::detail::misuse;
using fake::detail::state;
using fake::detail::SurfaceBuffer;

namespace fake::detail {

namespace {

constexpr DWORD kPaletteIndexed8 = 0x00000020;

// Rounds up to whole bytes, so 15 bits take 2 bytes and 24 take 3. Depths of 8 bits or fewer, zero
// included, take 1.
int bytes_for_bits(DWORD bits)
{
    return bits <= 8 ? 1 : static_cast<int>((bits + 7) / 8);
}

std::string rect_text(const RECT* rect)
{
    return rect ? format("%d,%d,%d,%d", rect->left, rect->top, rect->right, rect->bottom) : "null";
}

}  // namespace

// Lays out a guard block, the rows at pitch distance, and a second guard block. At 640 by 480 with
// 2 bytes per pixel and 16 bytes of padding, the pitch is 1296 and the rows span 622080 bytes. The
// size of bytes is computed from pitch, so the class must declare pitch before bytes. Everything
// starts as guard bytes, then fill_stale() overwrites the pixels and leaves the padding guarded.
SurfaceBuffer::SurfaceBuffer(int width_, int height_, int bytes_per_pixel_, int padding)
    : width(width_), height(height_), bytes_per_pixel(bytes_per_pixel_),
      pitch(static_cast<LONG>(static_cast<size_t>(width_) * bytes_per_pixel_ + padding)),
      bytes(kGuardBytes * 2 + static_cast<size_t>(pitch) * height_, kGuardByte)
{
    fill_stale();
}

// Writes row_bytes() per row instead of the full pitch. Filling the padding too would make
// rows_intact() report a fault that the program did not cause.
void SurfaceBuffer::fill_stale()
{
    for (int r = 0; r < height; ++r) {
        std::memset(first_row() + static_cast<ptrdiff_t>(r) * pitch, kStaleByte, row_bytes());
    }
}

// Covers the pixels as well as the guards, which is the starting state all_guard() compares
// against.
void SurfaceBuffer::fill_guard()
{
    std::fill(bytes.begin(), bytes.end(), kGuardByte);
}

// Checks the two guard blocks, then the padding behind each row. Pixel bytes are not looked at,
// since the program may write them freely.
bool SurfaceBuffer::rows_intact() const
{
    const uint8_t* data = bytes.data();
    const auto guarded = [](const uint8_t* from, size_t n) {
        return std::all_of(from, from + n, [](uint8_t b) { return b == kGuardByte; });
    };
    if (!guarded(data, kGuardBytes) || !guarded(data + bytes.size() - kGuardBytes, kGuardBytes)) {
        return false;
    }
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = data + kGuardBytes + static_cast<size_t>(r) * pitch;
        // Without padding this range is empty and counts as guarded.
        if (!guarded(row + row_bytes(), static_cast<size_t>(pitch) - row_bytes())) {
            return false;
        }
    }
    return true;
}

bool SurfaceBuffer::all_guard() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kGuardByte; });
}

// Release marks the clipper dead but does not free it. State owns the object until
// destroy_direct_draw_objects(), so a call through a released pointer can still be recorded as
// misuse. There is no reference count: the first Release ends the clipper.
class FakeClipper final : public IDirectDrawClipper {
public:
    ULONG Release() override
    {
        if (logging()) {
            log("clipper.Release");
        }
        // Counted before the alive test, so repeated releases show up in the total.
        ++state().counts.clipper_releases;
        if (!alive) {
            misuse("clipper.Release on a released clipper");
            return 0;
        }
        alive = false;
        return 0;
    }

    HRESULT SetHWnd(DWORD flags, HWND window_) override
    {
        if (logging()) {
            log(format("clipper.SetHWnd(%u,", flags) + handle_name(window_) + ")");
        }
        if (!alive) {
            misuse("clipper.SetHWnd on a released clipper");
            return DDERR_GENERIC;
        }
        window = window_;
        return DD_OK;
    }

    bool alive = true;
    HWND window = nullptr;
};

// Most calls run in the same order: log the call, check that the surface is alive, check the
// arguments, apply scripted failures, then take effect. The object stays in State after Release,
// as clippers do. Its name and its memory are separate things, because Flip exchanges memory
// between two surfaces while the names stay put.
class FakeSurface final : public IDirectDrawSurface {
public:
    // The buffer pointer does not own the memory; add_surface() stores the owner in own_buffer
    // right after construction.
    FakeSurface(std::string name_, SurfaceBuffer* buffer_) : name(std::move(name_)), buffer(buffer_) {}

    ULONG Release() override
    {
        if (logging()) {
            log(name + ".Release");
        }
        ++state().counts.surface_releases;
        if (!usable("Release")) {
            return 0;
        }
        alive = false;
        // A complex surface takes its attached back buffer with it.
        if (attached != nullptr) {
            // A later call on the back buffer, its own Release included, is therefore recorded as
            // misuse.
            attached->alive = false;
        }
        return 0;
    }

    // Records the request and copies no pixels, so tests judge a blit by its BltRecord and not by
    // surface memory.
    HRESULT Blt(LPRECT dest_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD flags,
                DDBLTFX* effects) override
    {
        // The cast is unchecked, so the source must be a surface made by this fake.
        FakeSurface* from = static_cast<FakeSurface*>(source);
        if (logging()) {
            log(name + ".Blt(" + rect_text(dest_rect) + "," + (from ? from->name : "null") + "," +
                rect_text(source_rect) + format(",0x%X,", flags) + (effects ? "effects" : "null") + ")");
        }
        // A dead destination ends the test at once, so one bad call records one misuse even when
        // the source is dead too.
        if (!usable("Blt") || (from != nullptr && !from->usable("Blt source"))) {
            return DDERR_GENERIC;
        }
        // The rectangles are copied because the caller's may change after the call. The separate
        // flags tell a null rectangle from one that is all zeros.
        BltRecord record{name, from ? from->name : "null", dest_rect != nullptr, dest_rect ? *dest_rect : RECT{},
                         source_rect != nullptr, source_rect ? *source_rect : RECT{}, flags, effects != nullptr};
        // Stored before the loss test, so a blit that returns DDERR_SURFACELOST still appears in
        // blts().
        state().blts.push_back(record);
        if (lost || (from != nullptr && from->lost)) {
            return DDERR_SURFACELOST;
        }
        return DD_OK;
    }

    // Needs an attached back buffer, and the target is logged but plays no part in the result.
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override
    {
        if (logging()) {
            log(name + ".Flip(" + (target ? static_cast<FakeSurface*>(target)->name : "null") +
                format(",0x%X)", flags));
        }
        if (!usable("Flip")) {
            return DDERR_GENERIC;
        }
        if (attached == nullptr) {
            return DDERR_UNSUPPORTED;
        }
        if (lost || attached->lost) {
            return DDERR_SURFACELOST;
        }
        // Swaps just the working pointers. After one flip "primary" shows the memory the back
        // buffer had, and a second flip puts both back. own_buffer stays where it was, so
        // ownership does not move.
        std::swap(buffer, attached->buffer);
        ++counters.flips;
        return DD_OK;
    }

    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** found) override
    {
        if (logging()) {
            log(name + format(".GetAttachedSurface(0x%X)", caps ? caps->dwCaps : 0u));
        }
        if (!usable("GetAttachedSurface")) {
            return DDERR_GENERIC;
        }
        if (caps == nullptr || found == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        // The caps must equal DDSCAPS_BACKBUFFER exactly; an extra bit gives DDERR_NOTFOUND. The
        // pointer handed out on success remains owned by State.
        if (state().get_attached_surface_fails || attached == nullptr || caps->dwCaps != DDSCAPS_BACKBUFFER) {
            return DDERR_NOTFOUND;
        }
        *found = attached;
        ++state().counts.surfaces_attached;
        return DD_OK;
    }

    HRESULT GetPixelFormat(LPDDPIXELFORMAT pixel_format) override
    {
        if (logging()) {
            log(name + format(".GetPixelFormat(%u)", pixel_format ? pixel_format->dwSize : 0u));
        }
        if (!usable("GetPixelFormat")) {
            return DDERR_GENERIC;
        }
        // The caller must fill in dwSize before the call, and a wrong size is recorded as misuse
        // as well as refused.
        if (pixel_format == nullptr || pixel_format->dwSize != sizeof(DDPIXELFORMAT)) {
            misuse(name + ".GetPixelFormat with a bad structure size");
            return DDERR_INVALIDPARAMS;
        }
        const State& s = state();
        switch (s.pixel_format_reply) {
        // Reports success but leaves the caller's structure untouched, so the program sees
        // whatever it had put there.
        case PixelFormatReply::nothing:
            break;
        case PixelFormatReply::without_rgb:
            pixel_format->dwFlags = kPaletteIndexed8;
            pixel_format->dwRGBBitCount = 8;
            break;
        case PixelFormatReply::display_depth:
            // Uses the depth this surface was created with, which a later SetDisplayMode does not
            // change.
            fill_rgb_pixel_format(*pixel_format, bits);
            break;
        case PixelFormatReply::bit_count:
            fill_rgb_pixel_format(*pixel_format, s.pixel_format_bits);
            break;
        }
        return DD_OK;
    }

    HRESULT IsLost() override
    {
        if (logging()) {
            log(name + ".IsLost");
        }
        // Counts queries on a released surface too, since it comes before the usable() test.
        ++counters.is_lost_queries;
        if (!usable("IsLost")) {
            return DDERR_GENERIC;
        }
        return lost ? DDERR_SURFACELOST : DD_OK;
    }

    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override
    {
        if (logging()) {
            log(name + ".Lock(" + rect_text(rect) + format(",0x%X", flags) + (event ? ",event)" : ")"));
        }
        // Every call takes a number, starting at 0, even one refused below. With
        // fail_locks("primary", {1}, false) the first Lock can succeed and the second returns
        // DDERR_SURFACEBUSY.
        const uint64_t number = lock_number++;
        if (!usable("Lock")) {
            return DDERR_GENERIC;
        }
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) {
            misuse(name + ".Lock with a bad surface description");
            return DDERR_INVALIDPARAMS;
        }
        if (locked) {
            misuse(name + ".Lock while locked");
            return DDERR_SURFACEBUSY;
        }
        // Scripted failures come before the loss test, so a listed lock on a lost surface returns
        // DDERR_SURFACEBUSY and not DDERR_SURFACELOST.
        for (const State::LockFailure& failure : state().lock_failures) {
            if (failure.surface == name && std::find(failure.lock_numbers.begin(), failure.lock_numbers.end(),
                                                     number) != failure.lock_numbers.end()) {
                ++counters.failed_locks;
                // With a trap the failing call still hands out a pointer, aimed at separate
                // guard-filled memory. A program that ignores the error and draws leaves marks
                // there for check_memory() to find, and the real surface stays unharmed.
                if (failure.trap) {
                    // Made at the first trapped failure and then reused. Replacing it each time
                    // would discard marks not yet checked.
                    if (!trap) {
                        trap = std::make_unique<SurfaceBuffer>(buffer->width, buffer->height,
                                                               buffer->bytes_per_pixel, 0);
                        // The constructor left stale bytes in the rows, which all_guard() would
                        // take for writes by the program.
                        trap->fill_guard();
                    }
                    desc->lpSurface = trap->first_row();
                    desc->lPitch = trap->pitch;
                }
                return DDERR_SURFACEBUSY;
            }
        }
        if (lost) {
            ++counters.failed_locks;
            return DDERR_SURFACELOST;
        }
        desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
        desc->dwWidth = static_cast<DWORD>(buffer->width);
        desc->dwHeight = static_cast<DWORD>(buffer->height);
        desc->lPitch = buffer->pitch;
        desc->lpSurface = buffer->first_row();
        desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        fill_rgb_pixel_format(desc->ddpfPixelFormat, bits);
        locked = true;
        // Kept so that Unlock can tell whether it gets the same pointer back.
        handed_out = buffer->first_row();
        ++counters.locks;
        return DD_OK;
    }

    HRESULT Restore() override
    {
        if (logging()) {
            log(name + ".Restore");
        }
        ++counters.restores;
        if (!usable("Restore")) {
            return DDERR_GENERIC;
        }
        // The back buffer is restored along with the primary, so one call recovers the whole
        // chain.
        restore_one();
        if (attached != nullptr) {
            attached->restore_one();
        }
        return DD_OK;
    }

    HRESULT SetClipper(IDirectDrawClipper* clipper_) override
    {
        if (logging()) {
            log(name + ".SetClipper(" + (clipper_ ? "clipper" : "null") + ")");
        }
        if (!usable("SetClipper")) {
            return DDERR_GENERIC;
        }
        if (clipper_ != nullptr && !static_cast<FakeClipper*>(clipper_)->alive) {
            // The misuse is recorded, but the clipper is still attached and the call succeeds.
            misuse(name + ".SetClipper with a released clipper");
        }
        clipper = clipper_;
        return DD_OK;
    }

    HRESULT Unlock(LPVOID surface_pointer) override
    {
        if (logging()) {
            log(name + ".Unlock");
        }
        if (!usable("Unlock")) {
            return DDERR_GENERIC;
        }
        if (!locked) {
            misuse(name + ".Unlock without a lock");
            return DDERR_GENERIC;
        }
        // A wrong pointer is recorded, yet the surface is unlocked anyway, so the next Lock does
        // not add a second misuse for the same mistake.
        if (surface_pointer != handed_out) {
            misuse(name + ".Unlock with a pointer the lock did not hand out");
        }
        locked = false;
        ++counters.unlocks;
        // Checking here ties stray writes to the lock that has just ended.
        check_memory();
        return DD_OK;
    }

    // Records the misuse itself, so callers just return their failure value.
    bool usable(const char* call)
    {
        if (!alive) {
            misuse(name + "." + call + " on a released surface");
            return false;
        }
        return true;
    }

    void restore_one()
    {
        // Pixels do not survive a loss: they come back as stale bytes that the program has to
        // redraw. A surface that was not lost keeps its contents.
        if (lost) {
            buffer->fill_stale();
            lost = false;
        }
    }

    void check_memory()
    {
        // The flag belongs to the buffer, so damage is reported once per buffer even after a flip
        // moves it to the other surface. It is tested first, which also spares scanning the bytes
        // again.
        if (!buffer->fault_reported && !buffer->rows_intact()) {
            buffer->fault_reported = true;
            misuse(name + ": bytes written outside the rows of the surface");
        }
        if (trap && !trap->fault_reported && !trap->all_guard()) {
            trap->fault_reported = true;
            misuse(name + ": bytes written through a failed lock");
        }
    }

    std::string name;
    // The memory in use now. After an odd number of flips it belongs to the attached partner's
    // own_buffer, so the two surfaces of a chain must be destroyed together.
    SurfaceBuffer* buffer;
    std::unique_ptr<SurfaceBuffer> own_buffer;
    std::unique_ptr<SurfaceBuffer> trap;
    FakeSurface* attached = nullptr;  // the back buffer of a flip chain's primary
    IDirectDrawClipper* clipper = nullptr;
    // Set by add_surface() and fixed from then on; Lock and GetPixelFormat report from it.
    DWORD bits = 32;
    bool alive = true;
    bool lost = false;
    bool locked = false;
    void* handed_out = nullptr;
    uint64_t lock_number = 0;
    SurfaceCounters counters;
};

// SetCooperativeLevel must succeed before CreateSurface can, and its flags decide whether surfaces
// follow the display mode or the desktop. The cooperative flags live in this object, while the
// mode, the surfaces and the clippers live in State.
class FakeDirectDraw final : public IDirectDraw {
public:
    ULONG Release() override
    {
        if (logging()) {
            log("ddraw.Release");
        }
        ++state().counts.direct_draw_released;
        if (!usable("Release")) {
            return 0;
        }
        alive = false;
        // Everything made by the object goes with it.
        for (auto& surface : state().surfaces) {
            surface->alive = false;
        }
        for (auto& clipper : state().clippers) {
            clipper->alive = false;
        }
        return 0;
    }

    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override
    {
        if (logging()) {
            log(format("ddraw.CreateClipper(%u,", flags) + handle_name(outer) + ")");
        }
        if (!usable("CreateClipper")) {
            return DDERR_GENERIC;
        }
        State& s = state();
        if (clipper == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        if (s.create_clipper_fails) {
            return DDERR_GENERIC;
        }
        // State holds clippers through unique_ptr, so pointers already handed out stay valid when
        // the vector grows.
        s.clippers.push_back(std::make_unique<FakeClipper>());
        ++s.counts.clippers_created;
        *clipper = s.clippers.back().get();
        return DD_OK;
    }

    HRESULT CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** surface, IUnknown* outer) override
    {
        if (logging()) {
            log(format("ddraw.CreateSurface(0x%X,0x%X,", desc ? desc->dwFlags : 0u,
                       desc ? desc->ddsCaps.dwCaps : 0u) +
                handle_name(outer) + ")");
        }
        if (!usable("CreateSurface")) {
            return DDERR_GENERIC;
        }
        State& s = state();
        if (desc == nullptr || surface == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        // Recorded before the size and caps checks, so surface_descriptions() also lists requests
        // that were refused.
        s.surface_descriptions.push_back(*desc);
        if (desc->dwSize != sizeof(DDSURFACEDESC)) {
            misuse("ddraw.CreateSurface with a bad surface description");
            return DDERR_INVALIDPARAMS;
        }
        // The caps count only when the flags say they are given. Otherwise they are 0, which
        // matches no supported surface kind below.
        const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
        for (const DWORD failing : s.failing_surface_caps) {
            // Compares the whole value: failing the caps of a flipping primary does not fail a
            // plain one.
            if (caps == failing) {
                return DDERR_GENERIC;
            }
        }
        if (!cooperative_level_set) {
            return DDERR_GENERIC;
        }
        const DWORD bits = surface_bits();
        const int padding = s.pitch_padding;
        if (caps & DDSCAPS_PRIMARYSURFACE) {
            const bool flipping = (caps & DDSCAPS_FLIP) != 0;
            if (flipping) {
                // The fake models a chain of exactly two buffers because attached holds a single
                // surface, so any other back buffer count is refused.
                const bool chain_described = (caps & DDSCAPS_COMPLEX) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT) &&
                                             desc->dwBackBufferCount == 1;
                if (!chain_described) {
                    return DDERR_INVALIDPARAMS;
                }
                // Both flags must be set; exclusive without full screen is not enough.
                if ((cooperative_flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) !=
                    (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) {
                    return DDERR_NOEXCLUSIVEMODE;
                }
            }
            // The mode's size applies once a mode is set and the level is exclusive. With a 1024
            // by 768 desktop and a 640 by 480 mode, a primary made without the exclusive flag is
            // 1024 by 768.
            const bool exclusive_mode = s.mode_bits != 0 && (cooperative_flags & DDSCL_EXCLUSIVE);
            const int width = exclusive_mode ? s.mode_width : s.desktop_width;
            const int height = exclusive_mode ? s.mode_height : s.desktop_height;
            FakeSurface* primary = add_surface("primary", width, height, bits, padding);
            if (flipping) {
                FakeSurface* back = add_surface("backbuffer", width, height, bits, padding);
                primary->attached = back;
                // Keeps the buffers in creation order, which flips do not alter; chain_front()
                // relies on that.
                s.chain = {primary->buffer, back->buffer};
            }
            *surface = primary;
        } else if (caps & DDSCAPS_OFFSCREENPLAIN) {
            // Both dimensions must be flagged and nonzero, since an offscreen surface has no
            // display size to fall back on.
            if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->dwWidth == 0 ||
                desc->dwHeight == 0) {
                return DDERR_INVALIDPARAMS;
            }
            *surface = add_surface("offscreen", static_cast<int>(desc->dwWidth), static_cast<int>(desc->dwHeight),
                                   bits, padding);
        } else {
            return DDERR_INVALIDPARAMS;
        }
        ++s.counts.surfaces_created;
        return DD_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        if (logging()) {
            log("ddraw.SetCooperativeLevel(" + handle_name(window) + format(",0x%X)", flags));
        }
        if (!usable("SetCooperativeLevel")) {
            return DDERR_GENERIC;
        }
        if (state().cooperative_level_fails) {
            return DDERR_GENERIC;
        }
        // Exclusive mode needs a window. This and the failures above leave the earlier level in
        // place.
        if ((flags & DDSCL_EXCLUSIVE) && window == nullptr) {
            return DDERR_INVALIDPARAMS;
        }
        cooperative_level_set = true;
        cooperative_flags = flags;
        return DD_OK;
    }

    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override
    {
        if (logging()) {
            log(format("ddraw.SetDisplayMode(%u,%u,%u)", width, height, bits_per_pixel));
        }
        if (!usable("SetDisplayMode")) {
            return DDERR_GENERIC;
        }
        State& s = state();
        // Only the depth is matched against the accepted list; any width and height pass.
        if (std::find(s.accepted_modes.begin(), s.accepted_modes.end(), bits_per_pixel) == s.accepted_modes.end()) {
            return DDERR_INVALIDMODE;
        }
        // Takes effect for surfaces created afterwards. Existing ones keep their size and depth.
        s.mode_width = static_cast<int>(width);
        s.mode_height = static_cast<int>(height);
        s.mode_bits = bits_per_pixel;
        return DD_OK;
    }

    bool usable(const char* call)
    {
        if (!alive) {
            misuse(std::string("ddraw.") + call + " on a released DirectDraw object");
            return false;
        }
        return true;
    }

    // Uses the same exclusive-mode test as the size choice in CreateSurface. Change both together,
    // or a primary could mix the mode's size with the desktop's depth.
    DWORD surface_bits() const
    {
        const State& s = state();
        const bool exclusive_mode = s.mode_bits != 0 && (cooperative_flags & DDSCL_EXCLUSIVE);
        return exclusive_mode ? s.mode_bits : s.desktop_bits;
    }

    FakeSurface* add_surface(const std::string& role, int width, int height, DWORD bits, int padding)
    {
        State& s = state();
        std::string name = role;
        // Finds a free name: the first offscreen surface is "offscreen", the next "offscreen#2",
        // then "offscreen#3". Released surfaces stay in the list, so their names are not given out
        // again and scripts and counters keep pointing at one surface.
        for (int n = 2; std::any_of(s.surfaces.begin(), s.surfaces.end(),
                                    [&](const auto& made) { return made->name == name; });
             ++n) {
            name = role + "#" + std::to_string(n);
        }
        auto buffer = std::make_unique<SurfaceBuffer>(width, height, bytes_for_bits(bits), padding);
        auto made = std::make_unique<FakeSurface>(name, buffer.get());
        // Moving the unique_ptr leaves the buffer at the same address, so the raw pointer given to
        // the constructor stays valid.
        made->own_buffer = std::move(buffer);
        made->bits = bits;
        s.surfaces.push_back(std::move(made));
        return s.surfaces.back().get();
    }

    bool alive = true;
    bool cooperative_level_set = false;
    DWORD cooperative_flags = 0;
};

// The program gets this function's address from __wrap_GetProcAddress. The log writes "place" for
// the output pointer instead of an address.
HRESULT WINAPI direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer)
{
    State& s = state();
    if (logging()) {
        log("DirectDrawCreate(" + handle_name(driver) + ",place," + handle_name(outer) + ")");
    }
    if (direct_draw == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    if (s.direct_draw_create_fails) {
        return DDERR_GENERIC;
    }
    s.direct_draws.push_back(std::make_unique<FakeDirectDraw>());
    ++s.counts.direct_draw_created;
    *direct_draw = s.direct_draws.back().get();
    return DD_OK;
}

// Finds released surfaces too, so a test can inspect one after the program has let it go.
FakeSurface* find_surface(const std::string& name)
{
    for (auto& surface : state().surfaces) {
        if (surface->name == name) {
            return surface.get();
        }
    }
    return nullptr;
}

SurfaceMemory memory_of(SurfaceBuffer* buffer)
{
    if (buffer == nullptr) {
        return {};
    }
    return SurfaceMemory{buffer->first_row(), buffer->pitch, buffer->width, buffer->height, buffer->bytes_per_pixel};
}

// Defined here because State holds unique_ptrs to this file's classes, and destroying those needs
// the complete types.
State::State() = default;
State::~State() = default;

// Frees what Release only marked dead, so pointers the program still holds become invalid. The
// chain points into surface buffers and must be cleared with them.
void destroy_direct_draw_objects()
{
    State& s = state();
    s.surfaces.clear();
    s.clippers.clear();
    s.direct_draws.clear();
    s.chain = {};
}

// Catches stray writes that no Unlock followed, on released surfaces as well.
void scan_surface_memory()
{
    for (auto& surface : state().surfaces) {
        surface->check_memory();
    }
}

}  // namespace fake::detail

extern "C" {

HMODULE WINAPI __wrap_LoadLibraryA(LPCSTR file_name)
{
    const std::string name = file_name ? file_name : "null";
    if (logging()) {
        log("LoadLibraryA(" + name + ")");
    }
    // The name is compared without regard to ASCII case, so "DDRAW.DLL" loads too. The log above
    // keeps the caller's spelling.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    if (lower != "ddraw.dll" || state().load_library_fails) {
        return nullptr;
    }
    return fake::detail::kDirectDrawModule;
}

FARPROC WINAPI __wrap_GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    const std::string name = proc_name ? proc_name : "null";
    if (logging()) {
        log("GetProcAddress(" + handle_name(module) + "," + name + ")");
    }
    // Unlike the library name, the procedure name must match in case.
    if (module != fake::detail::kDirectDrawModule || name != "DirectDrawCreate" || state().get_proc_address_fails) {
        return nullptr;
    }
    // The caller must cast the result back to the signature of direct_draw_create before calling
    // it.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&fake::detail::direct_draw_create));
}

}  // extern "C"

namespace fake {

void fail_load_library()
{
    state().load_library_fails = true;
}

void fail_get_proc_address()
{
    state().get_proc_address_fails = true;
}

void fail_direct_draw_create()
{
    state().direct_draw_create_fails = true;
}

// Replaces the list instead of adding to it. An empty list makes SetDisplayMode refuse every
// depth.
void set_accepted_display_modes(std::vector<DWORD> bit_depths)
{
    state().accepted_modes = std::move(bit_depths);
}

void fail_cooperative_level()
{
    state().cooperative_level_fails = true;
}

void fail_create_surface_with_caps(DWORD caps)
{
    // Calls add up, so several caps values can fail in one test.
    state().failing_surface_caps.push_back(caps);
}

void fail_get_attached_surface()
{
    state().get_attached_surface_fails = true;
}

void fail_create_clipper()
{
    state().create_clipper_fails = true;
}

void set_pixel_format(PixelFormatReply reply, DWORD bit_count)
{
    state().pixel_format_reply = reply;
    // Read only for PixelFormatReply::bit_count; the other replies ignore it.
    state().pixel_format_bits = bit_count;
}

void set_desktop(DWORD bits, int width, int height)
{
    state().desktop_bits = bits;
    state().desktop_width = width;
    state().desktop_height = height;
}

// Applies to surfaces created after the call, because the pitch is fixed when a buffer is made.
void set_pitch_padding(int bytes)
{
    state().pitch_padding = bytes;
}

void fail_locks(const std::string& surface, std::vector<uint64_t> lock_numbers, bool trap)
{
    state().lock_failures.push_back(detail::State::LockFailure{surface, std::move(lock_numbers), trap});
}

void lose_surfaces()
{
    for (auto& surface : state().surfaces) {
        // Released surfaces are skipped. The others stay lost until Restore is called on them, or
        // on the primary they are attached to.
        if (surface->alive) {
            surface->lost = true;
        }
    }
}

bool surface_exists(const std::string& name)
{
    return detail::find_surface(name) != nullptr;
}

SurfaceMemory surface_memory(const std::string& name)
{
    detail::FakeSurface* surface = detail::find_surface(name);
    // Gives the memory the surface uses now, so the answer for "primary" changes with each flip.
    return surface ? detail::memory_of(surface->buffer) : SurfaceMemory{};
}

// The index follows creation order whatever the flips: 0 is the primary's first buffer and 1 the
// back buffer's. Other indexes make at() throw.
SurfaceMemory chain_buffer(int index)
{
    return detail::memory_of(state().chain.at(static_cast<size_t>(index)));
}

int chain_front()
{
    const detail::FakeSurface* primary = detail::find_surface("primary");
    if (primary == nullptr || primary->attached == nullptr) {
        return -1;
    }
    // Flips alternate the answer: 0 before any flip, 1 after one, 0 again after two. Without a
    // flip chain it is -1.
    return primary->buffer == state().chain[0] ? 0 : 1;
}

SurfaceCounters surface_counters(const std::string& name)
{
    const detail::FakeSurface* surface = detail::find_surface(name);
    if (surface == nullptr) {
        return {};
    }
    SurfaceCounters counters = surface->counters;
    // The loss flag lives on the surface, so it is copied in at the time of asking.
    counters.lost = surface->lost;
    return counters;
}

// Returns a reference that later blits add to, whereas object_counts() returns a copy that stays
// as it was.
const std::vector<BltRecord>& blts()
{
    return state().blts;
}

const std::vector<DDSURFACEDESC>& surface_descriptions()
{
    return state().surface_descriptions;
}

ObjectCounts object_counts()
{
    return state().counts;
}

DWORD display_depth()
{
    // The depth SetDisplayMode last accepted, not the desktop's.
    return state().mode_bits;
}

}  // namespace fake
