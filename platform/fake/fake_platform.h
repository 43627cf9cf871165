// The platform the program's tests run on: the emulated Win32 and DirectDraw
// calls over a backend with a scripted clock, scripted keys and dialog input,
// the desktop and client area a test chooses and no screen; a scripted audio
// library; and, as the observer of calls, one record of every call with the
// faults a test asks for and the program's misuse of the platform.
//
// The record holds every call the program makes into the platform and every
// call the platform makes into the program's procedures, one entry each, in
// the order the calls begin, as text with its result:
//   timeGetTime                          GetAsyncKeyState(VK_ESCAPE)
//   BASS_Init(1,44100,0,foreground,null) BASS_ChannelGetData(1,place,0x80000002)
//   DialogBoxParamA(instance,#101,null,procedure,0)
//   DlgProc(dialog,WM_COMMAND,1009,0)    CheckDlgButton(dialog,1001,1)
//   CreateWindowExA(0x0,ombrix,,0x90000000,0,0,1280,1024,null,null,instance,null)
//   ddraw.SetDisplayMode(1280,1024,32)   ddraw.CreateSurface(0x21,0x4218,back 1,place,null)
//   primary.Flip(null,0x1)               backbuffer.Lock(null,place,0x1,null)
//   WndProc(window,WM_ACTIVATEAPP,1,0)   DefWindowProcA(window,WM_PAINT,0,0)
// Handles read window, dialog, instance, foreground (another program's
// window), ddraw_module, null, or hex; objects read ddraw, primary,
// backbuffer, offscreen (offscreen#2...), clipper; "place" is where a call
// writes; rectangles read left,top,right,bottom as they were when the call
// began. Every prefix below matches the start of an entry's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/api/platform.h"

namespace fake {

// Drops every script, record and fault, and makes a fresh emulated platform.
void reset();

// ------------------------------------------------------------- the record

// The entries from first up to (not including) last.
std::vector<std::string> calls(size_t first = 0, size_t last = SIZE_MAX);
// The entries, and their results, that start with prefix.
std::vector<std::string> matching(const std::string& prefix);
std::vector<int64_t> results(const std::string& prefix);
size_t count(const std::string& prefix);
// The index of the first entry at or after from that starts with prefix, or -1.
std::ptrdiff_t find(const std::string& prefix, size_t from = 0);
// Empty when entries start with these prefixes in this order (others may lie
// between them); otherwise says which one is missing and shows the record.
std::string check_order(const std::vector<std::string>& prefixes);
// A readable excerpt of the record for failure messages.
std::string dump_calls(size_t from = 0, size_t max_entries = 120);
void clear_calls();
// With recording off nothing is recorded and nothing allocates per call;
// hooks (when_called) and answers (answer, fail_locks, answer_pixel_format)
// do not apply either; key scripts still do.
void set_recording(bool on);

// Runs action as the nth call (1 for the first) whose entry starts with
// prefix begins, after it is recorded and before it acts; nth 0 runs it at
// every such call. Used to act from inside later platform calls, as the
// system would.
void when_called(const std::string& prefix, uint64_t nth, std::function<void()> action);

// Faults of the program seen by the platform: calls on released objects,
// locks and unlocks out of pairing, bytes written outside a surface's rows or
// through a failed lock, bad structure sizes, dialog calls outside a dialog,
// library calls after BASS_Free.
std::vector<std::string> misuses();

// ---------------------------------------------------------------- answers

// The calls whose entries start with prefix answer result at once and do
// nothing else, which is how a test makes a call fail (or give what the
// platform never gives): every one, or those listed, counted from 0 among
// them from the time it is set. The first answer set for an entry applies.
void answer(const std::string& prefix, int64_t result, std::vector<uint64_t> which = {});
// Lock of the named surface answers DDERR_SURFACEBUSY at the listed locks
// from now on (0 for the next) and still hands out memory: any write to it
// is a misuse.
void fail_locks(const std::string& surface, std::vector<uint64_t> which);
// GetPixelFormat answers DD_OK with this format: these flags and bit count,
// the masks of the nearest depth.
void answer_pixel_format(DWORD flags, DWORD bit_count);
// DefWindowProcA answers this, so tests see whether the program hands the
// default handling's result back.
constexpr LRESULT kDefWindowProcResult = 0xDEF0;

// ------------------------------------------------------------------ clock

// timeGetTime returns start, start + step, start + 2 step, ... (mod 2^32).
void set_clock(uint32_t start, uint32_t step);
// timeGetTime returns these readings in turn, then goes on from the last one
// in steps of step_after.
void set_clock_readings(std::vector<uint32_t> readings, uint32_t step_after = 1);

// ------------------------------------------------------------------- keys

constexpr SHORT kKeyDown = static_cast<SHORT>(0x8001);  // down, and pressed since the last poll

// The key (VK_ESCAPE or VK_PAUSE) goes down and up between the program's
// polls of it so that poll n reads state(n): 0, kKeyDown, 0x0001 (pressed
// and let go since the last poll) or 0x8000 (still down: only after a poll
// that found it down).
void set_key(int key, std::function<SHORT(uint64_t)> state);
// The key reads kKeyDown at the listed polls of it and 0 otherwise.
void press_key_at_polls(int key, std::vector<uint64_t> polls);

// ----------------------------------------------------------------- dialog

struct DialogStep {
    enum Kind { click, toggle, message } kind;
    int id;           // click, toggle
    UINT message_id;  // message
    WPARAM wparam;
    LPARAM lparam;
};
// The user clicks the control, as the dialog's own input does (a disabled
// control ignores it).
DialogStep click(int id);
// The check box flips its state, with no command: no user can do that.
DialogStep toggle(int id);
// A message straight to the dialog's procedure: WM_COMMAND with the control
// id in the low word and code in the high word, or any other.
DialogStep command(int id, WORD code = 0);
DialogStep message(UINT message_id, WPARAM wparam, LPARAM lparam);

// The dialog takes these steps, one per wait for input, after WM_INITDIALOG;
// once they have run out without EndDialog, DialogBoxParamA fails with -1.
// Default: click(IDOK).
void set_dialog_script(std::vector<DialogStep> steps);

// ---------------------------------------------------------- window system

HINSTANCE instance();  // GetModuleHandleA(nullptr)
HWND show_window();    // the latest window CreateWindowExA made, until destroyed
// The client area of every window: where it is on screen (default: 1280 x
// 1024 at 8,31).
void set_client_rect(RECT rect);
void set_client_origin(POINT origin);
// The desktop's depth and size (default 32, 1920 x 1080).
void set_desktop(DWORD bits, int width, int height);

// A message to the show window's procedure now, as the system sends it.
// Returns its result.
LRESULT send_to_window(UINT message_id, WPARAM wparam, LPARAM lparam);
// The show window gains or loses the focus now: WM_ACTIVATEAPP, and in full
// screen losing it loses the surfaces, as the system does.
void activate(bool active);

// -------------------------------------------------------------- DirectDraw

// Every surface reports DDERR_SURFACELOST until restored, as when another
// program changes the display mode.
void lose_surfaces();

// A surface's pixels as a lock of it would hand them out now: the surface
// named as in the record; nothing (all zero) for a released one.
struct SurfaceMemory {
    const uint8_t* first_row = nullptr;
    LONG pitch = 0;
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 0;
    const uint8_t* row(int r) const { return first_row + static_cast<std::ptrdiff_t>(r) * pitch; }
};
SurfaceMemory surface_memory(const std::string& name);

// ---------------------------------------------------------- audio library

void set_bass_version(DWORD version);    // default 0x10002
void set_stream_handle(HSTREAM handle);  // default 1; 0 makes no stream
// BASS_ChannelGetData on the stream fills the 1024 bins by fill(fetch number,
// bins); the default fills zeros.
void set_spectrum(std::function<void(uint64_t, float*)> fill);
// Each fetch takes the next array of the queue; zeros once it is empty.
void queue_spectra(std::vector<std::vector<float>> spectra);

}  // namespace fake
