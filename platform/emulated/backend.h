// What a medium provides to the emulated Windows platform.
//
// platform/emulated/ implements, once, every Win32, DirectDraw and winmm call
// the program makes: window classes and windows, messages to the window
// procedure, the settings dialog's model and keyboard, the asynchronous key
// state, display modes, surfaces, flips, locks, lost surfaces and blits. It
// reaches the outside world only through the Backend below. A backend (a
// desktop window, a capture to files, a web page) implements these calls and
// nothing else; it needs to know nothing of Win32 or DirectDraw. Watching the
// calls themselves (a trace, the tests' record) is for an observer of calls
// (platform/common/call_observer.h); what tests and tools may do beyond a
// user's input is in hooks.h.
//
// Rules for every call:
// - All calls come from the program's one thread, from inside one of its
//   platform calls. A backend never calls into the program itself.
// - Screen coordinates are pixels with (0, 0) at the desktop's top left.
// - Windows are named by the ids open_window hands out (1, 2, ...); an id is
//   never reused.
// - Nothing here may fail loudly: a backend that cannot do something does the
//   nearest harmless thing (and may say so on stderr once).
#pragma once

#include <cstdint>

namespace emulated {

class DialogModel;  // platform/emulated/dialog_model.h: the controls to draw

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels to show: `height` rows `pitch` bytes apart, each `width` pixels of
// `bits_per_pixel` bits:
//   32: little-endian words 0x00RRGGBB (the top byte is not looked at),
//   24: the bytes B, G, R,
//   16: little-endian words RRRRRGGGGGGBBBBB,
//   15: little-endian words xRRRRRGGGGGBBBBB (the top bit is not looked at).
struct Pixels {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int bits_per_pixel = 32;
};

// The desktop as it is before the program changes anything.
struct Desktop {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;  // 32, 24, 16 or 15: the depth every surface takes
};

struct WindowRequest {
    const char* title = "";
    Rect client;             // where the client area goes, on screen
    bool visible = true;     // false: made hidden, shown later with bring_to_front
    bool framed = true;      // has a caption bar (else borderless)
    bool resizable = false;  // the user may size it (its client_area then changes)
};

// The keys the program and the dialog know; everything else is `other`.
enum class Key { other, escape, pause, enter, tab, space };

enum class PointerAction { move, press, release };  // the primary button

// Where a backend reports what happened. Passed to pump_input and
// wait_for_input; call any of these any number of times, in the order things
// happened.
class InputSink {
public:
    // A key went down or up. Report no auto-repeat. `shift`: Shift was held.
    virtual void key(Key key, bool down, bool shift) = 0;
    // One of our windows gained or lost the keyboard focus (the user switched
    // to another program and back, or minimised us).
    virtual void focus(int window, bool gained) = 0;
    // A window's contents were lost (uncovered, restored) and must be shown again.
    virtual void exposed(int window) = 0;
    // The user asked to close a window (its close box). The show itself
    // ignores this; an open dialog takes it as Cancel.
    virtual void close_requested(int window) = 0;
    // The pointer over the open dialog, in the dialog model's pixels: (0, 0)
    // is the top left of its client area (below the caption bar), one unit is
    // one unscaled pixel of DialogModel's layout.
    virtual void dialog_pointer(int x, int y, PointerAction action) = 0;
    // A click on the dialog control `id` as a whole (a backend that places
    // its own controls, or a script). Disabled controls ignore it.
    virtual void dialog_click(int id) = 0;

protected:
    ~InputSink() = default;
};

class Backend {
public:
    virtual ~Backend() = default;

    // --- time -------------------------------------------------------------

    // Milliseconds on a steady clock, wrapping at 2^32 (timeGetTime). Called
    // very often, in busy-wait loops too: a virtual clock must move on by
    // itself when read many times with nothing presented, or the program
    // waits forever.
    virtual uint32_t now_ms() = 0;

    // --- input ------------------------------------------------------------

    // Report to `sink` everything that happened since the last call, without
    // waiting. Called inside GetAsyncKeyState, Lock, Flip and Blt, as the
    // program has no message loop: outside dialogs this is the only time
    // input is taken.
    virtual void pump_input(InputSink& sink) = 0;
    // Like pump_input, but wait up to timeout_ms for the first input when
    // there is none. Called in the loop of a modal dialog, between draws. A
    // browser backend yields to the page here (Asyncify's sleep). Returns
    // false when no input can ever come (a script that has run out): the
    // dialog then fails instead of waiting forever.
    virtual bool wait_for_input(InputSink& sink, int timeout_ms) = 0;

    // --- windows ----------------------------------------------------------

    // The screen as it is (before any display mode the program sets).
    virtual Desktop desktop() = 0;
    // Makes a window. Returns its id, or 0 when none can be made. A visible
    // window comes in front with the focus.
    virtual int open_window(const WindowRequest& request) = 0;
    // Closes a window; its id is never used again.
    virtual void close_window(int window) = 0;
    // Where the client area is now, on screen. The user may have moved or
    // sized the window since open_window; a backend answers what it shows.
    virtual Rect client_area(int window) = 0;
    // Shows the window if hidden, brings it to the front and gives it the focus.
    virtual void bring_to_front(int window) = 0;
    // true: the window covers the whole desktop, borderless, in front; the
    // monitor's mode is not changed. false: back to its own size.
    virtual void set_fullscreen(int window, bool fullscreen) = 0;
    // Whether the mouse pointer is drawn over our windows.
    virtual void show_cursor(bool visible) = 0;

    // --- pictures ---------------------------------------------------------

    // Show `region` (inside `pixels`) in the window's client area: scaled to
    // fit with its shape kept, centred, black around it. A picture stays
    // until the next present. Called on every flip and every blit to the
    // screen: at the show's frame rate, so be quick. `pixels` is valid only
    // during the call.
    virtual void present(int window, const Pixels& pixels, const Rect& region) = 0;

    // --- the settings dialog ----------------------------------------------

    // The program opened a modal dialog: make its window, centred on the
    // desktop (it may stay hidden until the first draw_dialog). Its size in
    // unscaled pixels, frame and caption included, is
    // DialogModel::window_width()/window_height(). False when it cannot be
    // shown (the program then gets a failure).
    virtual bool open_dialog(const DialogModel& dialog) = 0;
    // Draw the dialog as the model says now (checks, focus, pushed button),
    // shown in front with the focus. Called after every change, between waits.
    virtual void draw_dialog(const DialogModel& dialog) = 0;
    // The dialog ended: take it away.
    virtual void close_dialog() = 0;

    // --- messages ---------------------------------------------------------

    // A message box with one OK button: show it and return when the user has
    // read it (a backend without a user writes it to stderr and returns).
    virtual void show_message(const char* caption, const char* text) = 0;
};

// The backend the emulated calls use from now on; null: none (every call
// then fails harmlessly). Also forgets every window, class, dialog and
// DirectDraw object, as at start. The backend must outlive its use.
void use_backend(Backend* backend);

// Defined by the backend library an executable links (as the platform is
// chosen at link time): the backend used until use_backend picks one. A
// backend that is set up by its own entry point returns null.
Backend* default_backend();

}  // namespace emulated
