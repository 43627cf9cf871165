// A scripted, recording stand-in for the window system, the millisecond
// clock, DirectDraw and the audio library, for tests of the program logic.
//
// Every platform call the program makes is appended to one call log, in
// order, as a short text ("timeGetTime", "BASS_ChannelPlay(1,1)",
// "primary.Flip(null,0x1)", "WndProc(WM_ACTIVATEAPP,1)"). Results come from a
// script that tests set up before the run; fake::reset() restores every
// default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/platform.h"

namespace fake {

// Restores every script and record to its default and drops every fake object.
void reset();

// ---------------------------------------------------------------- call log

// Log entries look like these:
//   timeGetTime                         GetAsyncKeyState(VK_ESCAPE)
//   BASS_Init(1,44100,0,foreground,null) BASS_ChannelGetData(1,0x80000002)
//   DialogBoxParamA(instance,101,null,0) CheckDlgButton(1001,1)
//   CreateWindowExA(0x0,ombrix,,0x90000000,0,0,1280,1024,null,null,instance,null)
//   ddraw.SetDisplayMode(1280,1024,32)  ddraw.CreateSurface(0x21,0x4218)
//   primary.Flip(null,0x1)              backbuffer.Lock(null,0x1)
//   WndProc(WM_ACTIVATEAPP,1)           DefWindowProcA(WM_PAINT,0)
// Handles print as window, dialog, foreground, instance, null or hex.
const std::vector<std::string>& calls();
void clear_calls();
// With logging off nothing is recorded and nothing allocates per call; hooks
// (when_called) are not run either.
void set_logging(bool on);

size_t count(const std::string& entry);
size_t count_prefix(const std::string& prefix);
// Index of the first entry equal to (starting with) the text at or after
// from, or -1.
std::ptrdiff_t find(const std::string& entry, size_t from = 0);
std::ptrdiff_t find_prefix(const std::string& prefix, size_t from = 0);
std::vector<std::string> calls_with_prefix(const std::string& prefix);
// The entries from first up to (not including) last.
std::vector<std::string> calls_between(size_t first, size_t last);
// Empty when the expected entries occur in this order (others may lie
// between them); otherwise says which one is missing and shows the log.
std::string check_order(const std::vector<std::string>& expected);
// A readable excerpt of the log for failure messages.
std::string dump_calls(size_t from = 0, size_t max_entries = 120);

// Runs action as the nth call (1 for the first) whose entry starts with
// prefix begins, after it is logged and before the fake acts on it; nth 0
// runs it at every such call. Used to deliver window messages from inside
// later platform calls, as the system would.
void when_called(const std::string& prefix, uint64_t nth, std::function<void()> action);

// Faults of the program seen by the fake: calls on released objects, locks
// and unlocks out of pairing, bytes written outside a surface's rows or
// through a failed lock, bad structure sizes, library calls after BASS_Free.
std::vector<std::string> misuses();

// ------------------------------------------------------------------ clock

// timeGetTime returns start, start + step, start + 2 step, ... (mod 2^32).
void set_clock(uint32_t start, uint32_t step);
// timeGetTime returns these readings in turn, then goes on from the last one
// in steps of step_after.
void set_clock_readings(std::vector<uint32_t> readings, uint32_t step_after = 1);
// timeGetTime returns rule(index of the reading, 0 for the first).
void set_clock_rule(std::function<uint32_t(uint64_t)> rule);
uint64_t clock_reads();
// The readings handed out so far (recorded while logging is on).
const std::vector<uint32_t>& clock_readings();
// A run that reads the clock more often than this aborts the test program
// instead of hanging (default 20,000,000).
void set_clock_read_limit(uint64_t limit);

// ------------------------------------------------------------------- keys

constexpr SHORT kKeyDown = static_cast<SHORT>(0x8001);  // down, and pressed since the last poll

// GetAsyncKeyState(key) returns state(poll), poll counting this key's polls
// from 0. Keys without a script read 0.
void set_key(int key, std::function<SHORT(uint64_t)> state);
// The key reads kKeyDown at the listed polls of it and 0 otherwise.
void press_key_at_polls(int key, std::vector<uint64_t> polls);
uint64_t key_polls(int key);

// ----------------------------------------------------------------- dialog

struct DialogStep {
    enum Kind { toggle, command, message } kind;
    int id;           // toggle, command
    WORD code;        // command: the notification code (high word of wParam)
    UINT message_id;  // message
    WPARAM wparam;    // message
    LPARAM lparam;    // message
};
// The check box flips its own state, as an auto check box does when clicked.
DialogStep toggle(int id);
// WM_COMMAND with the control id in the low word and code in the high word.
DialogStep command(int id, WORD code = 0);
DialogStep message(UINT message_id, WPARAM wparam, LPARAM lparam);
// toggle(id) then command(id): a click on an auto check box.
std::vector<DialogStep> click(int id);

// DialogBoxParamA sends WM_INITDIALOG and then the steps to the dialog
// procedure, stopping after the step in which EndDialog was called, and
// returns the value given to EndDialog. When the steps run out without it,
// it returns result_without_end. Default steps: command(IDOK).
void set_dialog_script(std::vector<DialogStep> steps, INT_PTR result_without_end = 0);
// DialogBoxParamA fails: it returns -1 and calls nothing.
void fail_dialog();

struct DialogRecord {
    int calls = 0;
    HINSTANCE instance = nullptr;
    uintptr_t template_name = 0;  // the resource id asked for
    HWND owner = nullptr;
    DLGPROC procedure = nullptr;
    LPARAM init_param = 0;
    std::vector<INT_PTR> procedure_results;  // one per message sent, WM_INITDIALOG first
    std::vector<INT_PTR> end_results;        // every EndDialog value
};
const DialogRecord& dialog_record();
HWND dialog_window();
// The fake dialog's check states (BST_CHECKED / BST_UNCHECKED), all unchecked at first.
UINT dialog_check(int id);
void set_dialog_check(int id, UINT state);

struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
const std::vector<MessageBoxRecord>& message_boxes();

// ---------------------------------------------------------- window system

HINSTANCE instance();           // GetModuleHandleA(nullptr)
HWND foreground_window();       // the foreground window before the show's own
HWND show_window();             // the window CreateWindowExA made, or null
constexpr LRESULT kDefWindowProcResult = 0xDEF0;

struct ClassRecord {
    int registrations = 0;
    WNDCLASSA window_class{};  // as passed, with lpszClassName pointing at class_name below
    std::string class_name;
    std::string menu_name;
    int unregistrations = 0;
    std::string unregistered_name;
    HINSTANCE unregistered_instance = nullptr;
};
const ClassRecord& class_record();

struct WindowRecord {
    int creations = 0;
    DWORD ex_style = 0;
    std::string class_name;
    std::string title;
    DWORD style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    LPVOID param = nullptr;
    int destructions = 0;
    bool alive = false;
};
const WindowRecord& window_record();

void fail_register_class();
void fail_create_window();
// What GetClientRect and ClientToScreen report for the show window
// (defaults: 0,0,1280,1024 and the origin 8,31).
void set_client_rect(RECT rect);
void set_client_origin(POINT origin);

// Calls the show window's procedure now, as the system would; logged as
// WndProc(...). Returns its result.
LRESULT send_to_window(UINT message_id, WPARAM wparam, LPARAM lparam);

// WM_ACTIVATEAPP(1 or 0) to the show window, through the emulated focus:
// deactivating in full screen loses the surfaces, as the system does.
void activate(bool active);

// ShowCursor's display counter (starts at 0).
int cursor_count();
const std::vector<int>& quit_codes();

// -------------------------------------------------------------- DirectDraw

void fail_load_library();       // LoadLibraryA("ddraw.dll") gives null
void fail_get_proc_address();   // GetProcAddress(..., "DirectDrawCreate") gives null
void fail_direct_draw_create();
// Bit depths SetDisplayMode accepts (default 32, 24 and 16).
void set_accepted_display_modes(std::vector<DWORD> bit_depths);
void fail_cooperative_level();
// CreateSurface fails for every description with these capabilities.
void fail_create_surface_with_caps(DWORD caps);
void fail_get_attached_surface();
void fail_create_clipper();

enum class PixelFormatReply {
    display_depth,  // DDPF_RGB and the depth of the display (default)
    nothing,        // fills nothing, yet returns DD_OK
    without_rgb,    // a palettized format: no DDPF_RGB
    bit_count,      // DDPF_RGB and the bit count given; the surfaces keep the display's depth
};
void set_pixel_format(PixelFormatReply reply, DWORD bit_count = 0);
// The desktop's depth and size, for windowed surfaces (default 32, 1920 x 1080).
void set_desktop(DWORD bits, int width, int height);

// Lock on the named surface fails (DDERR_SURFACEBUSY) at the listed lock
// numbers (0 for its first lock); with trap, the failed lock still hands out
// a pointer and pitch, and any write through them is reported as a misuse.
void fail_locks(const std::string& surface, std::vector<uint64_t> lock_numbers, bool trap = false);
// Every surface made so far reports DDERR_SURFACELOST until restored.
void lose_surfaces();

// A surface's memory as a lock of it would hand it out now.
struct SurfaceMemory {
    const uint8_t* first_row = nullptr;
    LONG pitch = 0;
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 0;
    const uint8_t* row(int r) const { return first_row + static_cast<std::ptrdiff_t>(r) * pitch; }
};
// Surfaces are named by what they were made as: "primary", "backbuffer"
// (the primary's attached back buffer), "offscreen"; a released surface has
// no memory (all zero).
bool surface_exists(const std::string& name);
SurfaceMemory surface_memory(const std::string& name);
// The two buffers of the latest flip chain: 0 was in front when the chain was
// made. No memory once the chain is released.
SurfaceMemory chain_buffer(int index);
int chain_front();  // which of them is in front now, -1 without a chain

struct SurfaceCounters {
    uint64_t locks = 0;
    uint64_t failed_locks = 0;
    uint64_t unlocks = 0;
    uint64_t flips = 0;
    uint64_t restores = 0;
    uint64_t is_lost_queries = 0;
    bool lost = false;
};
SurfaceCounters surface_counters(const std::string& name);

struct BltRecord {
    std::string destination;
    std::string source;
    bool has_destination_rect;
    RECT destination_rect;
    bool has_source_rect;
    RECT source_rect;
    DWORD flags;
    bool effects;
};
const std::vector<BltRecord>& blts();
const std::vector<DDSURFACEDESC>& surface_descriptions();  // as passed to CreateSurface

struct ObjectCounts {
    int direct_draw_created = 0;
    int direct_draw_released = 0;
    int surfaces_created = 0;   // by CreateSurface
    int surfaces_attached = 0;  // handed out by GetAttachedSurface
    int surface_releases = 0;
    int clippers_created = 0;
    int clipper_releases = 0;
};
ObjectCounts object_counts();
DWORD display_depth();  // the bit depth of the display mode set, 0 before any

// ---------------------------------------------------------- audio library

void set_bass_version(DWORD version);  // default 0x10002
void set_bass_init_result(BOOL result);
void set_stream_handle(HSTREAM handle);  // default 1; 0 makes no stream
// BASS_ChannelGetData on the stream fills the 1024 bins by fill(fetch number, bins);
// the default fills zeros.
void set_spectrum(std::function<void(uint64_t, float*)> fill);
// Each fetch takes the next array of the queue; zeros once it is empty.
void queue_spectra(std::vector<std::vector<float>> spectra);

struct BassRecord {
    int init_device = 0;
    DWORD init_frequency = 0;
    DWORD init_flags = 0;
    HWND init_window = nullptr;
    bool init_clsid_null = true;
    BOOL stream_mem = 0;
    std::string stream_file;
    DWORD stream_offset = 0;
    DWORD stream_length = 0;
    DWORD stream_flags = 0;
    uint64_t fetches = 0;
    bool playing = false;
    bool freed = false;
};
const BassRecord& bass_record();

}  // namespace fake
