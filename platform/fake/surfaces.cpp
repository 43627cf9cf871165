// DirectDraw as tests see it: surfaces by their names in the record, their
// pixels, lost surfaces, failed locks that still hand out memory, and forged
// pixel formats.
#include "platform/common/rgb_pixel_format.h"
#include "platform/emulated/hooks.h"
#include "platform/fake/fake_state.h"

namespace fake {

namespace detail {

void hand_out_trap(const calls::Call& lock, const std::string& surface)
{
    auto* desc = static_cast<DDSURFACEDESC*>(const_cast<void*>(lock.arguments[1].pointer));
    const emulated::Pixels pixels =
        emulated::surface_pixels(static_cast<IDirectDrawSurface*>(const_cast<void*>(lock.object)));
    // The descriptor is left untouched unless it has the right size and the surface has pixels to
    // imitate.
    if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || pixels.data == nullptr) {
        return;
    }
    auto trap = std::make_unique<Trap>();
    trap->surface = surface;
    // Bits are rounded up to whole bytes and rows have no padding: 640 pixels of 15 bits take 2
    // bytes each, a pitch of 1280.
    desc->lPitch = pixels.width * ((pixels.bits_per_pixel + 7) / 8);
    trap->bytes.assign(static_cast<size_t>(desc->lPitch) * static_cast<size_t>(pixels.height), kTrapByte);
    desc->lpSurface = trap->bytes.data();
    // Moving the owner does not move the bytes, so lpSurface stays valid for as long as the state
    // holds the trap.
    state().traps.push_back(std::move(trap));
}

}  // namespace detail

void fail_locks(const std::string& surface, std::vector<uint64_t> which)
{
    detail::state().faults.push_back(detail::Fault{surface + ".Lock", DDERR_SURFACEBUSY, std::move(which), 0, true});
}

void answer_pixel_format(DWORD flags, DWORD bit_count)
{
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    fill_rgb_pixel_format(format, bit_count);
    // Set after the helper has filled the format, so the flags asked for stand whatever it wrote
    // there.
    format.dwFlags = flags;
    detail::state().pixel_format = format;
}

void lose_surfaces()
{
    emulated::lose_all_surfaces();
}

// An unknown name or a surface without pixels gives an empty result, so tests should check the
// data pointer first.
SurfaceMemory surface_memory(const std::string& name)
{
    const void* surface = detail::named(name);
    if (surface == nullptr) {
        return {};
    }
    const emulated::Pixels pixels =
        emulated::surface_pixels(static_cast<IDirectDrawSurface*>(const_cast<void*>(surface)));
    if (pixels.data == nullptr) {
        return {};
    }
    return {pixels.data, pixels.pitch, pixels.width, pixels.height, (pixels.bits_per_pixel + 7) / 8};
}

}  // namespace fake
