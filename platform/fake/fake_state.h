// The test platform's state, shared by its source files (not for tests): the
// record and what the test asked for. What the platform itself keeps
// (windows, surfaces, locks, check boxes, key states) stays in the emulated
// platform; here are only the names the record gives what it saw.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/call_observer.h"
#include "platform/emulated/backend.h"
#include "platform/fake/fake_platform.h"

namespace fake::detail {

struct Entry {
    std::string text;
    int64_t result = 0;
};

struct Hook {
    std::string prefix;
    uint64_t nth;
    uint64_t seen;
    std::function<void()> action;
};

// What a failed lock's memory holds until the program writes to it.
constexpr uint8_t kTrapByte = 0xA5;

struct Fault {
    std::string prefix;
    int64_t result;
    std::vector<uint64_t> which;  // empty: every one
    uint64_t seen = 0;
    bool trap = false;            // a failed lock that hands out memory
};

// Memory a failed lock handed out, which must stay untouched.
struct Trap {
    std::string surface;
    std::vector<uint8_t> bytes;
    bool reported = false;
};

struct KeyEvent {
    emulated::Key key;
    bool down;
};

struct State {
    // The record.
    bool recording = true;
    std::vector<Entry> record;
    std::vector<size_t> open_calls;  // entries of the calls begun and not returned
    int quiet = 0;                   // inside the platform's own calls: nothing is observed
    std::vector<Hook> hooks;
    std::vector<Fault> faults;
    std::optional<DDPIXELFORMAT> pixel_format;
    std::vector<std::unique_ptr<Trap>> traps;
    std::vector<std::string> misuses;
    std::vector<std::pair<const void*, std::string>> names;
    HWND show_window = nullptr;
    HWND dialog = nullptr;  // the latest dialog, as its procedure first heard of it

    // The backend: clock, screen, windows.
    std::function<uint32_t(uint64_t)> clock_rule;
    uint64_t clock_reads = 0;
    emulated::Desktop desktop = {1920, 1080, 32};
    RECT client_rect{0, 0, 1280, 1024};
    POINT client_origin{8, 31};
    int windows_opened = 0;

    // Keys: each poll's state by script, and the events that make it.
    std::array<std::function<SHORT(uint64_t)>, 256> keys;
    std::array<uint64_t, 256> key_polls{};
    std::array<SHORT, 256> key_states{};
    std::array<KeyEvent, 3> pending_keys{};
    int pending_key_count = 0;

    // The dialog's steps.
    std::vector<DialogStep> dialog_steps;
    size_t dialog_step = 0;

    // The audio library.
    DWORD bass_version = 0x10002;
    bool bass_initialised = false;
    bool bass_freed = false;
    HSTREAM stream_handle = 1;
    HSTREAM stream = 0;
    uint64_t fetches = 0;
    std::function<void(uint64_t, float*)> spectrum_fill;
    std::deque<std::vector<float>> spectrum_queue;
};

State& state();

// The record's observer of calls, and the backend of the emulated platform.
calls::Observer& recorder();
emulated::Backend& backend();

// Reports a fault of the program (or of a test's script).
void misuse(std::string what);

// The name the record gives a handle or object (null, a name, or hex), and
// naming one: with unique, a second of the same role reads role#2.
std::string name_of(const void* pointer);
bool has_name(const void* pointer);
void name(const void* pointer, const std::string& role, bool unique);
const void* named(const std::string& name);

// An observed call as the record reads it.
std::string entry_text(const calls::Call& call);

// The platform's own calls, made by this fake, are not observed meanwhile.
struct Quiet {
    Quiet() { ++state().quiet; }
    ~Quiet() { --state().quiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

// Queues the key events that make the next poll of key read as its script says.
void script_key_poll(int key);

// A failed lock's memory, handed out through desc.
void hand_out_trap(const calls::Call& lock, const std::string& surface);

}  // namespace fake::detail
