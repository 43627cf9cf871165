// The fake platform's state, shared by its source files (not for tests).
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/emulated/surface_memory.h"
#include "platform/fake/fake_platform.h"

namespace fake::detail {

// Handles the fake hands out; they are never dereferenced.
inline HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
inline HWND const kForegroundWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
inline HWND const kDialogWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x30030));
inline HCURSOR const kArrowCursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x60006));

class FakeSurface;
class FakeDirectDraw;
class FakeClipper;

struct Hook {
    std::string prefix;
    uint64_t nth;
    uint64_t seen;
    std::function<void()> action;
};

struct State {
    State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();  // both where the fake DirectDraw objects are complete

    // Call log.
    bool logging = true;
    std::vector<std::string> log;
    std::vector<Hook> hooks;
    std::vector<std::string> misuses;

    // Clock.
    std::function<uint32_t(uint64_t)> clock_rule;
    uint64_t clock_reads = 0;
    uint64_t clock_read_limit = 20000000;
    std::vector<uint32_t> clock_readings;

    // Keys.
    std::array<std::function<SHORT(uint64_t)>, 256> keys;
    std::array<uint64_t, 256> key_polls{};

    // Dialog and message box.
    std::vector<DialogStep> dialog_steps;
    INT_PTR dialog_result_without_end = 0;
    bool dialog_fails = false;
    bool dialog_open = false;
    bool dialog_ended = false;
    INT_PTR dialog_end_value = 0;
    DialogRecord dialog;
    std::array<UINT, 0x10000> checks{};
    std::vector<MessageBoxRecord> message_boxes;

    // Window system.
    ClassRecord window_class;
    bool register_class_fails = false;
    WindowRecord window;
    bool create_window_fails = false;
    HWND show_window = nullptr;  // the core's handle of the window CreateWindowExA made
    int windows_opened = 0;      // by the core, through the fake backend
    RECT client_rect{0, 0, 1280, 1024};
    POINT client_origin{8, 31};
    int cursor_count = 0;
    std::vector<int> quit_codes;

    // DirectDraw.
    bool load_library_fails = false;
    bool get_proc_address_fails = false;
    bool direct_draw_create_fails = false;
    std::vector<DWORD> accepted_modes{32, 24, 16};
    bool cooperative_level_fails = false;
    std::vector<DWORD> failing_surface_caps;
    bool get_attached_surface_fails = false;
    bool create_clipper_fails = false;
    PixelFormatReply pixel_format_reply = PixelFormatReply::display_depth;
    DWORD pixel_format_bits = 0;
    DWORD desktop_bits = 32;
    int desktop_width = 1920;
    int desktop_height = 1080;
    struct LockFailure {
        std::string surface;
        std::vector<uint64_t> lock_numbers;
        bool trap;
    };
    std::vector<LockFailure> lock_failures;
    HMODULE direct_draw_module = nullptr;  // as LoadLibraryA gave it
    DWORD mode_bits = 0;
    std::vector<std::unique_ptr<FakeDirectDraw>> direct_draws;
    std::vector<std::unique_ptr<FakeSurface>> surfaces;
    std::vector<std::unique_ptr<FakeClipper>> clippers;
    // The latest flip chain: its primary, and its memory (chain[0] was in
    // front when the chain was made).
    FakeSurface* chain_primary = nullptr;
    std::array<const emulated::SurfaceMemory*, 2> chain{};
    std::vector<BltRecord> blts;
    std::vector<DDSURFACEDESC> surface_descriptions;
    ObjectCounts counts;

    // Audio library.
    DWORD bass_version = 0x10002;
    BOOL bass_init_result = TRUE;
    bool bass_initialised = false;
    HSTREAM stream_handle = 1;
    HSTREAM stream = 0;
    std::function<void(uint64_t, float*)> spectrum_fill;
    std::deque<std::vector<float>> spectrum_queue;
    BassRecord bass;
};

State& state();

// Appends a call to the log and runs the hooks that match it.
void log(std::string entry);
inline bool logging() { return state().logging; }
void misuse(std::string what);

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string handle_name(const void* handle);
std::string message_name(UINT message_id);
std::string key_name(int key);

// The show window's procedure run as the system would, logged as WndProc(...).
LRESULT deliver(UINT message_id, WPARAM wparam, LPARAM lparam);

// Makes the fake backend the emulated platform's and forgets the core's state.
void use_fake_backend();

// DirectDraw's part of misuses().
void scan_surface_memory();

}  // namespace fake::detail
