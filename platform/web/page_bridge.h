// The web backend's calls into the page around it (platform/web/page/page.js, the object
// window.ombrixPage). Everything here runs on the page's main thread; the
// waits hand control back to the browser (Asyncify) and resume the program
// where it was.
#pragma once

#include <cstdint>

namespace web {

// --- time and waiting ---------------------------------------------------------

// Milliseconds since the page started (performance.now()).
double page_now_ms();
// Returns after the browser has shown the next frame (requestAnimationFrame).
void wait_for_animation_frame();
// Lets the page run (timers, input, audio), then returns.
void yield_to_page();
// Returns when the user gives input, or after timeout_ms.
void wait_for_page_input(int timeout_ms);
// Never returns: the program stays where it is (a test holds a frame).
void hold_forever();

// --- input ----------------------------------------------------------------------

enum class PageEventKind { none, key, focus, pointer };

// One thing the user did, oldest first.
struct PageEvent {
    PageEventKind kind = PageEventKind::none;
    // key: a KeyCode below; focus: 1 gained, 0 lost; pointer: 0 move, 1 press, 2 release.
    int what = 0;
    // key: 1 down, 0 up; pointer: x in the dialog's client pixels.
    int a = 0;
    // key: 1 with Shift; pointer: y.
    int b = 0;
};

// The keys the page tells apart.
enum KeyCode { key_other = 0, key_escape = 1, key_pause = 2, key_enter = 3, key_tab = 4, key_space = 5 };

// False when nothing is waiting.
bool take_page_event(PageEvent& event);

// --- the screen -------------------------------------------------------------------

// The desktop's size: the canvas shows it, scaled to the page.
void set_screen_size(int width, int height);
// Shows `width` x `height` RGBA pixels scaled to fit (shape kept, centred,
// black around) into the screen rectangle x, y, w, h. The page reads them
// where they lie in the program's memory.
void show_picture(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
// Blackens the screen rectangle.
void clear_screen_area(int x, int y, int w, int h);
void set_cursor_visible(bool visible);

// --- the settings dialog ------------------------------------------------------------

// Shows an empty dialog window of this size, whose client area starts at
// client_x, client_y inside it.
void dialog_open(int window_width, int window_height, int client_x, int client_y);
// One redraw: dialog_begin, then each control, then dialog_end.
void dialog_begin();
// kind: 0 push button, 1 check box, 2 static text. flags: DialogControlFlags.
void dialog_control(int kind, const char* text, int x, int y, int width, int height, int flags);
void dialog_end();
void dialog_close();

enum DialogControlFlags {
    control_checked = 1,
    control_disabled = 2,
    control_focused = 4,
    control_pushed = 8,
    control_box_on_right = 16,
    control_text_right = 32,
    control_text_centred = 64,
    control_sunken_edge = 128,
};

// --- what the page says -------------------------------------------------------------

// A message box with an OK button; returns once it is dismissed.
void show_page_message(const char* caption, const char* text);
void page_dialog_shown();
void page_show_started();
// A frame reached the screen.
void page_frame_presented();
void page_show_ended(int status);

// --- test switches (see platform/web/page/page.js) --------------------------------------------------

struct TestSwitches {
    bool virtual_clock = false;
    uint32_t clock_start = 0;
    int fps = 60;
    int64_t hold_at_frame = -1;  // -1: never
};
TestSwitches page_test_switches();

}  // namespace web
