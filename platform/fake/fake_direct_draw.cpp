// "ddraw.dll" as the program sees it in tests: the emulated DirectDraw objects
// behind stand-ins that log every call, name the surfaces, count what happens
// to them, fail where the test's script says and report the program's misuse.
#include <algorithm>
#include <cstring>

#include "platform/common/rgb_pixel_format.h"
#include "platform/emulated/direct_draw.h"
#include "platform/fake/core_calls.h"
#include "platform/fake/fake_state.h"

using fake::detail::format;
using fake::detail::handle_name;
using fake::detail::log;
using fake::detail::logging;
using fake::detail::misuse;
using fake::detail::state;

namespace fake::detail {

namespace {

constexpr DWORD kPaletteIndexed8 = 0x00000020;
constexpr uint8_t kTrapByte = 0xA5;  // what a failed lock's memory holds, untouched

std::string rect_text(const RECT* rect)
{
    return rect ? format("%d,%d,%d,%d", rect->left, rect->top, rect->right, rect->bottom) : "null";
}

// The result borrows the pixels and copies nothing, so it shows later writes too. No memory gives
// the empty default.
SurfaceMemory memory_of(const emulated::SurfaceMemory* memory)
{
    if (memory == nullptr) {
        return {};
    }
    return SurfaceMemory{memory->row(0), memory->pitch(), memory->width(), memory->height(),
                         memory->bytes_per_pixel()};
}

}  // namespace

// Stands between the program and an emulated clipper: each call is logged, then checked against
// the alive flag, then forwarded to inner. The state's list owns the object and keeps it after
// Release, which is why a late call can be reported instead of reaching freed memory.
class FakeClipper final : public IDirectDrawClipper {
public:
    explicit FakeClipper(IDirectDrawClipper* inner_) : inner(inner_) {}

    ULONG Release() override
    {
        if (logging()) {
            log("clipper.Release");
        }
        // Counted before the check, so a second Release raises the count as well as being
        // reported.
        ++state().counts.clipper_releases;
        if (!alive) {
            misuse("clipper.Release on a released clipper");
            return 0;
        }
        alive = false;
        return inner->Release();
    }

    HRESULT SetHWnd(DWORD flags, HWND window) override
    {
        if (logging()) {
            log(format("clipper.SetHWnd(%u,", flags) + handle_name(window) + ")");
        }
        if (!alive) {
            misuse("clipper.SetHWnd on a released clipper");
            return DDERR_GENERIC;
        }
        return inner->SetHWnd(flags, window);
    }

    IDirectDrawClipper* inner;
    bool alive = true;
};

// Wraps one emulated surface. Calls are logged first, then pass usable(), then meet the faults the
// test scripted, and only then reach inner. The program must hold only these wrappers, so surfaces
// passed in are unwrapped and surfaces passed out are replaced by their wrapper. The state's list
// owns the object beyond its Release, which keeps its name, counters and misuse checks available.
class FakeSurface final : public IDirectDrawSurface {
public:
    FakeSurface(std::string name_, IDirectDrawSurface* inner_) : name(std::move(name_)), inner(inner_) {}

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
            attached->alive = false;
        }
        return inner->Release();
    }

    HRESULT Blt(LPRECT dest_rect, IDirectDrawSurface* source, LPRECT source_rect, DWORD flags,
                DDBLTFX* effects) override
    {
        // The cast is unchecked: it relies on every surface the program holds being a wrapper made
        // by add_surface.
        FakeSurface* from = static_cast<FakeSurface*>(source);
        if (logging()) {
            log(name + ".Blt(" + rect_text(dest_rect) + "," + (from ? from->name : "null") + "," +
                rect_text(source_rect) + format(",0x%X,", flags) + (effects ? "effects" : "null") + ")");
        }
        // The destination is tested first, so when both surfaces are released only the destination
        // is reported.
        if (!usable("Blt") || (from != nullptr && !from->usable("Blt source"))) {
            return DDERR_GENERIC;
        }
        // Recorded before the emulated call, so a blit that inner refuses still appears in blts(),
        // while one on a released surface does not. A missing rectangle is stored as an empty one,
        // with its flag false to tell the two apart.
        state().blts.push_back(BltRecord{name, from ? from->name : "null", dest_rect != nullptr,
                                         dest_rect ? *dest_rect : RECT{}, source_rect != nullptr,
                                         source_rect ? *source_rect : RECT{}, flags, effects != nullptr});
        return inner->Blt(dest_rect, from ? from->inner : nullptr, source_rect, flags, effects);
    }

    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override
    {
        FakeSurface* to = static_cast<FakeSurface*>(target);
        if (logging()) {
            log(name + ".Flip(" + (to ? to->name : "null") + format(",0x%X)", flags));
        }
        if (!usable("Flip")) {
            return DDERR_GENERIC;
        }
        const HRESULT result = inner->Flip(to ? to->inner : nullptr, flags);
        // Only flips that succeeded count, unlike restores and IsLost queries, which count on
        // entry.
        counters.flips += result == DD_OK ? 1 : 0;
        return result;
    }

    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** found) override
    {
        if (logging()) {
            log(name + format(".GetAttachedSurface(0x%X)", caps ? caps->dwCaps : 0u));
        }
        if (!usable("GetAttachedSurface")) {
            return DDERR_GENERIC;
        }
        // The scripted failure needs both pointers. A call lacking one goes on to inner, whose own
        // answer then stands.
        if (state().get_attached_surface_fails && caps != nullptr && found != nullptr) {
            return DDERR_NOTFOUND;
        }
        // Receives the emulated back buffer, which is not handed on. The program gets the wrapper
        // that CreateSurface stored in attached, so its later calls are logged and checked too.
        IDirectDrawSurface* back = nullptr;
        const HRESULT result = inner->GetAttachedSurface(caps, &back);
        if (result == DD_OK) {
            *found = attached;
            ++state().counts.surfaces_attached;
        }
        return result;
    }

    HRESULT GetPixelFormat(LPDDPIXELFORMAT pixel_format) override
    {
        if (logging()) {
            log(name + format(".GetPixelFormat(%u)", pixel_format ? pixel_format->dwSize : 0u));
        }
        if (!usable("GetPixelFormat")) {
            return DDERR_GENERIC;
        }
        // The caller must fill in dwSize before the call; the replies below write to the structure
        // only once the size matches.
        if (pixel_format == nullptr || pixel_format->dwSize != sizeof(DDPIXELFORMAT)) {
            misuse(name + ".GetPixelFormat with a bad structure size");
            return DDERR_INVALIDPARAMS;
        }
        const State& s = state();
        switch (s.pixel_format_reply) {
        // Reports success and leaves the structure as the caller filled it, which shows whether
        // the program depends on fields nobody wrote.
        case PixelFormatReply::nothing:
            return DD_OK;
        case PixelFormatReply::without_rgb:
            // Only the flags and the bit count are written; the colour masks keep the caller's
            // values.
            pixel_format->dwFlags = kPaletteIndexed8;
            pixel_format->dwRGBBitCount = 8;
            return DD_OK;
        case PixelFormatReply::bit_count:
            fill_rgb_pixel_format(*pixel_format, s.pixel_format_bits);
            return DD_OK;
        case PixelFormatReply::display_depth:
            break;
        }
        return inner->GetPixelFormat(pixel_format);
    }

    HRESULT IsLost() override
    {
        if (logging()) {
            log(name + ".IsLost");
        }
        // Counted before the usable check, so queries on a released surface are included.
        ++counters.is_lost_queries;
        if (!usable("IsLost")) {
            return DDERR_GENERIC;
        }
        return inner->IsLost();
    }

    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override
    {
        if (logging()) {
            log(name + ".Lock(" + rect_text(rect) + format(",0x%X", flags) + (event ? ",event)" : ")"));
        }
        // Each call uses up a number, even one refused below, so scripted numbers count Lock calls
        // on this surface from 0. If call 0 is refused for a bad description, the next call is
        // still number 1.
        const uint64_t number = lock_number++;
        if (!usable("Lock")) {
            return DDERR_GENERIC;
        }
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) {
            misuse(name + ".Lock with a bad surface description");
            return DDERR_INVALIDPARAMS;
        }
        // Tested ahead of the scripted failures, so a nested lock is reported as misuse even when
        // its number is listed to fail.
        if (locked) {
            misuse(name + ".Lock while locked");
            return DDERR_SURFACEBUSY;
        }
        for (const State::LockFailure& failure : state().lock_failures) {
            // Names must match in full: a failure for "offscreen" leaves "offscreen#2" alone. The
            // first matching entry decides whether memory is handed out.
            if (failure.surface == name && std::find(failure.lock_numbers.begin(), failure.lock_numbers.end(),
                                                     number) != failure.lock_numbers.end()) {
                ++counters.failed_locks;
                if (failure.trap) {
                    hand_out_trap(*desc);
                }
                return DDERR_SURFACEBUSY;
            }
        }
        const HRESULT result = inner->Lock(rect, desc, flags, event);
        // The locked flag stays false after a failure, scripted or not, so a following Unlock is
        // reported as unpaired.
        if (result != DD_OK) {
            ++counters.failed_locks;
            return result;
        }
        locked = true;
        // Kept so that Unlock can compare the caller's pointer with this one.
        handed_out = desc->lpSurface;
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
        return inner->Restore();
    }

    HRESULT SetClipper(IDirectDrawClipper* clipper) override
    {
        FakeClipper* given = static_cast<FakeClipper*>(clipper);
        if (logging()) {
            log(name + ".SetClipper(" + (given ? "clipper" : "null") + ")");
        }
        if (!usable("SetClipper")) {
            return DDERR_GENERIC;
        }
        // A released clipper is reported and replaced by null, so inner never receives it.
        if (given != nullptr && !given->alive) {
            misuse(name + ".SetClipper with a released clipper");
            return inner->SetClipper(nullptr);
        }
        return inner->SetClipper(given ? given->inner : nullptr);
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
        // A wrong pointer is reported but still ends the lock. Inner gets the pointer it handed
        // out, and so stays in step with the locked flag.
        if (surface_pointer != handed_out) {
            misuse(name + ".Unlock with a pointer the lock did not hand out");
        }
        locked = false;
        ++counters.unlocks;
        // Checking at each unlock ties stray bytes to the lock that has just ended.
        check_memory();
        return inner->Unlock(handed_out);
    }

    // The common gate of the methods above: a released surface is reported under the call's name,
    // and the caller returns before it touches inner.
    bool usable(const char* call)
    {
        if (!alive) {
            misuse(name + "." + call + " on a released surface");
            return false;
        }
        return true;
    }

    // Valid only because inner always comes from the emulated DirectDraw. Callers check alive
    // first, since this goes through inner.
    const emulated::SurfaceMemory& memory() const { return static_cast<emulated::Surface*>(inner)->memory(); }

    // A failed lock that still hands out memory: none of it may be written.
    void hand_out_trap(DDSURFACEDESC& desc)
    {
        const emulated::SurfaceMemory& shown = memory();
        // The rows lie end to end without padding. At 640 x 480 with 4 bytes per pixel the pitch
        // is 2560 and the buffer holds 1,228,800 bytes.
        desc.lPitch = shown.width() * shown.bytes_per_pixel();
        trap.assign(static_cast<size_t>(desc.lPitch) * shown.height(), kTrapByte);
        desc.lpSurface = trap.data();
    }

    void check_memory()
    {
        // Each of the two faults is reported once per surface, however often the check runs.
        // Surface memory is looked at only while the surface is alive; the trap belongs to this
        // object and can be checked after release.
        if (alive && !memory_reported && !memory().only_rows_written()) {
            memory_reported = true;
            misuse(name + ": bytes written outside the rows of the surface");
        }
        if (!trap_reported && std::any_of(trap.begin(), trap.end(), [](uint8_t b) { return b != kTrapByte; })) {
            trap_reported = true;
            misuse(name + ": bytes written through a failed lock");
        }
    }

    std::string name;
    IDirectDrawSurface* inner;
    FakeSurface* attached = nullptr;  // the back buffer of a flip chain's primary
    std::vector<uint8_t> trap;
    bool alive = true;
    bool locked = false;
    bool memory_reported = false;
    bool trap_reported = false;
    // Has meaning only while locked is true.
    void* handed_out = nullptr;
    // The number the next Lock call will take.
    uint64_t lock_number = 0;
    SurfaceCounters counters;
};

// The root of the objects a test sees. It turns each clipper and surface that inner makes into a
// wrapper, stores the wrapper in the state's lists and hands out its address. Modes, cooperative
// level and creation can be made to fail by the state before inner is asked. Releasing it marks
// the stored wrappers dead, so later use of them is reported instead of forwarded.
class FakeDirectDraw final : public IDirectDraw {
public:
    explicit FakeDirectDraw(IDirectDraw* inner_) : inner(inner_) {}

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
        return inner->Release();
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
        if (clipper != nullptr && s.create_clipper_fails) {
            return DDERR_GENERIC;
        }
        IDirectDrawClipper* made = nullptr;
        // A missing place is passed on as null, so that inner judges the argument itself.
        const HRESULT result = inner->CreateClipper(flags, clipper ? &made : nullptr, outer);
        if (result == DD_OK) {
            // The list holds pointers, so the address given to the program stays the same while
            // the list grows.
            s.clippers.push_back(std::make_unique<FakeClipper>(made));
            ++s.counts.clippers_created;
            *clipper = s.clippers.back().get();
        }
        return result;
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
        // Stored before the size check, so a test can also inspect a description that is then
        // refused. A null one leaves no entry.
        s.surface_descriptions.push_back(*desc);
        if (desc->dwSize != sizeof(DDSURFACEDESC)) {
            misuse("ddraw.CreateSurface with a bad surface description");
            return DDERR_INVALIDPARAMS;
        }
        // The caps field counts only when the flags declare it; otherwise 0 is compared. The match
        // is on the whole value: a listed 0x4218 does not fail a surface asking for just 0x200.
        const DWORD caps = (desc->dwFlags & DDSD_CAPS) ? desc->ddsCaps.dwCaps : 0;
        if (std::find(s.failing_surface_caps.begin(), s.failing_surface_caps.end(), caps) !=
            s.failing_surface_caps.end()) {
            return DDERR_GENERIC;
        }
        IDirectDrawSurface* made = nullptr;
        const HRESULT result = inner->CreateSurface(desc, &made, outer);
        if (result != DD_OK) {
            return result;
        }
        FakeSurface* front = add_surface(caps & DDSCAPS_PRIMARYSURFACE ? "primary" : "offscreen", made);
        DDSCAPS back_caps = {DDSCAPS_BACKBUFFER};
        IDirectDrawSurface* back = nullptr;
        // The back buffer is fetched and wrapped now, because GetAttachedSurface later hands out
        // this wrapper without making one.
        if ((caps & DDSCAPS_FLIP) && made->GetAttachedSurface(&back_caps, &back) == DD_OK) {
            front->attached = add_surface("backbuffer", back);
            s.chain_primary = front;
            // Fixes the numbering of the two buffers at creation: 0 for the front one, 1 for the
            // back one. chain_front compares against these addresses.
            s.chain = {&front->memory(), &front->attached->memory()};
        }
        *surface = front;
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
        return state().cooperative_level_fails ? DDERR_GENERIC : inner->SetCooperativeLevel(window, flags);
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
        // Only the depth is scripted; width and height are left to inner.
        if (std::find(s.accepted_modes.begin(), s.accepted_modes.end(), bits_per_pixel) == s.accepted_modes.end()) {
            return DDERR_INVALIDMODE;
        }
        const HRESULT result = inner->SetDisplayMode(width, height, bits_per_pixel);
        // A refused mode keeps the depth of the last one that worked, which display_depth reports.
        s.mode_bits = result == DD_OK ? bits_per_pixel : s.mode_bits;
        return result;
    }

    bool usable(const char* call)
    {
        if (!alive) {
            misuse(std::string("ddraw.") + call + " on a released DirectDraw object");
            return false;
        }
        return true;
    }

    // Names a surface by its role: "primary", "backbuffer", "offscreen", then
    // "offscreen#2" and so on for more of the same.
    static FakeSurface* add_surface(const std::string& role, IDirectDrawSurface* made)
    {
        State& s = state();
        std::string name = role;
        // Tries names until one is free: with "offscreen" and "offscreen#2" present, the next is
        // "offscreen#3". Released surfaces stay in the list, so a name is not given out twice and
        // find_surface has one match at most.
        for (int n = 2; std::any_of(s.surfaces.begin(), s.surfaces.end(),
                                    [&](const auto& known) { return known->name == name; });
             ++n) {
            name = role + "#" + std::to_string(n);
        }
        s.surfaces.push_back(std::make_unique<FakeSurface>(name, made));
        return s.surfaces.back().get();
    }

    IDirectDraw* inner;
    bool alive = true;
};

// The program reaches this through the pointer from GetProcAddress, so its signature and calling
// convention must match the real DirectDrawCreate. It wraps the emulated object in the same way as
// the methods above wrap surfaces.
HRESULT WINAPI direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer)
{
    State& s = state();
    if (logging()) {
        log("DirectDrawCreate(" + handle_name(driver) + ",place," + handle_name(outer) + ")");
    }
    if (direct_draw != nullptr && s.direct_draw_create_fails) {
        return DDERR_GENERIC;
    }
    IDirectDraw* made = nullptr;
    const HRESULT result = emulated::direct_draw_create(driver, direct_draw ? &made : nullptr, outer);
    if (result == DD_OK) {
        s.direct_draws.push_back(std::make_unique<FakeDirectDraw>(made));
        ++s.counts.direct_draw_created;
        *direct_draw = s.direct_draws.back().get();
    }
    return result;
}

// Finds released surfaces too, so callers must check alive before they use inner. The state keeps
// ownership.
FakeSurface* find_surface(const std::string& name)
{
    for (auto& surface : state().surfaces) {
        if (surface->name == name) {
            return surface.get();
        }
    }
    return nullptr;
}

// Both are defined here because the state's lists own the wrapper classes through unique_ptr, and
// destroying those needs the complete types, which this point in the code has.
State::State() = default;
State::~State() = default;

// Finds stray writes that no later Unlock would have checked.
void scan_surface_memory()
{
    for (auto& surface : state().surfaces) {
        surface->check_memory();
    }
}

}  // namespace fake::detail

extern "C" {

// By the linker's wrap convention the program's calls to LoadLibraryA arrive here, and the __real_
// name reaches the wrapped function.
HMODULE WINAPI __wrap_LoadLibraryA(LPCSTR file_name)
{
    if (logging()) {
        log("LoadLibraryA(" + std::string(file_name ? file_name : "null") + ")");
    }
    if (state().load_library_fails) {
        return nullptr;
    }
    // The handle is kept whatever the file name and even when it is null. A scripted failure
    // returns earlier and leaves the previous one in place.
    state().direct_draw_module = __real_LoadLibraryA(file_name);
    return state().direct_draw_module;
}

FARPROC WINAPI __wrap_GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    if (logging()) {
        log("GetProcAddress(" + handle_name(module) + "," + std::string(proc_name ? proc_name : "null") + ")");
    }
    // The real lookup only decides whether the name exists. The address it finds is dropped, and
    // the program receives direct_draw_create.
    if (state().get_proc_address_fails || __real_GetProcAddress(module, proc_name) == nullptr) {
        return nullptr;
    }
    // The emulated entry point, behind the fake's recording one.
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

void set_accepted_display_modes(std::vector<DWORD> bit_depths)
{
    // Replaces the whole list, so an empty one makes SetDisplayMode refuse every depth.
    state().accepted_modes = std::move(bit_depths);
}

void fail_cooperative_level()
{
    state().cooperative_level_fails = true;
}

void fail_create_surface_with_caps(DWORD caps)
{
    // Adds to the list, so several calls make several kinds of surface fail.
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
    // Used only with the bit_count reply; the others ignore it.
    state().pixel_format_bits = bit_count;
}

void set_desktop(DWORD bits, int width, int height)
{
    state().desktop_bits = bits;
    state().desktop_width = width;
    state().desktop_height = height;
}

void fail_locks(const std::string& surface, std::vector<uint64_t> lock_numbers, bool trap)
{
    // Entries add up, and the name is compared at lock time, so the surface need not exist yet.
    state().lock_failures.push_back(detail::State::LockFailure{surface, std::move(lock_numbers), trap});
}

void lose_surfaces()
{
    for (auto& direct_draw : state().direct_draws) {
        // Released objects are skipped, since their inner object has already been released as
        // well.
        if (direct_draw->alive) {
            static_cast<emulated::DirectDraw*>(direct_draw->inner)->lose_surfaces();
        }
    }
}

bool surface_exists(const std::string& name)
{
    // Stays true after the surface is released, because its wrapper remains in the list.
    return detail::find_surface(name) != nullptr;
}

SurfaceMemory surface_memory(const std::string& name)
{
    detail::FakeSurface* surface = detail::find_surface(name);
    // The alive test must come first, as memory() reads through inner. The view that is returned
    // borrows the surface's pixels.
    return surface && surface->alive ? detail::memory_of(&surface->memory()) : SurfaceMemory{};
}

SurfaceMemory chain_buffer(int index)
{
    const detail::State& s = state();
    const bool alive = s.chain_primary != nullptr && s.chain_primary->alive;
    // The index means the buffer's place at creation, 0 or 1, and not what is on show now. A
    // missing or released chain gives the empty view.
    return alive ? detail::memory_of(s.chain.at(static_cast<size_t>(index))) : SurfaceMemory{};
}

int chain_front()
{
    const detail::State& s = state();
    if (s.chain_primary == nullptr || !s.chain_primary->alive) {
        return -1;
    }
    // Compares addresses: 0 when the primary's memory is the buffer it started with, otherwise 1.
    return &s.chain_primary->memory() == s.chain[0] ? 0 : 1;
}

SurfaceCounters surface_counters(const std::string& name)
{
    detail::FakeSurface* surface = detail::find_surface(name);
    if (surface == nullptr) {
        return {};
    }
    SurfaceCounters counters = surface->counters;
    // Worked out on the copy at the time of asking. Going straight to inner keeps the test's own
    // question out of is_lost_queries and the log.
    counters.lost = surface->alive && surface->inner->IsLost() == DDERR_SURFACELOST;
    return counters;
}

const std::vector<BltRecord>& blts()
{
    // This is the live list, so it grows with later blits; object_counts, by contrast, returns a
    // snapshot.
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
    return state().mode_bits;
}

}  // namespace fake
