/*
 * Gives the C++ side plain functions for what the browser page does: time, waiting, input,
 * pictures, the dialog and the show's progress. Each one forwards to a JavaScript snippet that
 * calls the page's ombrixPage object or a browser function. Text and pixels cross as addresses in
 * the module's memory, and groups of results come back through small arrays that the JavaScript
 * fills. The waiting functions suspend the C++ caller while the page goes on running.
 */
#include "platform/web/page_bridge.h"

#include <emscripten.h>

namespace web {

namespace {

EM_JS(double, js_now_ms, (), { return performance.now(); });

EM_ASYNC_JS(void, js_wait_for_animation_frame, (), {
    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
});

// A timeout of 0 resolves in a later turn of the event loop, which gives the browser a chance to
// handle events that are waiting.
EM_ASYNC_JS(void, js_yield_to_page, (), {
    await new Promise((resolve) => setTimeout(resolve, 0));
});

EM_ASYNC_JS(void, js_wait_for_page_input, (int timeout_ms), {
    await ombrixPage.waitForInput(timeout_ms);
});

// The promise has no way to resolve, so the C++ caller does not go on after this. The state is set
// first, while code still runs.
EM_ASYNC_JS(void, js_hold_forever, (), {
    ombrixPage.state = "held";
    await new Promise(() => {});
});

// Writes kind, what, a, b to `out`; returns 0 when nothing is waiting.
EM_JS(int, js_take_event, (int* out), {
    const event = ombrixPage.takeInput();
    if (!event) return 0;
    HEAP32[out >> 2] = event.kind;
    HEAP32[(out >> 2) + 1] = event.what;
    HEAP32[(out >> 2) + 2] = event.a;
    HEAP32[(out >> 2) + 3] = event.b;
    return 1;
});

EM_JS(void, js_set_screen_size, (int width, int height), { ombrixPage.setScreenSize(width, height); });

// `rgba` arrives as a byte offset into HEAPU8.buffer. The buffer is looked up at each call because
// growing the memory replaces it.
EM_JS(void, js_show_picture, (const uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
    ombrixPage.showPicture(HEAPU8.buffer, rgba, width, height, x, y, w, h);
});

EM_JS(void, js_clear_screen_area, (int x, int y, int w, int h), { ombrixPage.clearScreenArea(x, y, w, h); });

// The int becomes a real boolean before it reaches the page.
EM_JS(void, js_set_cursor_visible, (int visible), { ombrixPage.setCursorVisible(!!visible); });

EM_JS(void, js_dialog_open, (int window_width, int window_height, int client_x, int client_y), {
    ombrixPage.openDialog(window_width, window_height, client_x, client_y);
});

// Starts an empty list; dialog_control() appends to it and dialog_end() has the page draw it.
// Without this call the controls of the previous drawing would still be in the list.
EM_JS(void, js_dialog_begin, (), { ombrixPage.dialogControls = []; });

// UTF8ToString copies the text into a JavaScript string, so the caller's pointer need only be
// valid during the call.
EM_JS(void, js_dialog_control, (int kind, const char* text, int x, int y, int width, int height, int flags), {
    ombrixPage.dialogControls.push({kind, text: UTF8ToString(text), x, y, width, height, flags});
});

EM_JS(void, js_dialog_end, (), { ombrixPage.drawDialog(ombrixPage.dialogControls); });

EM_JS(void, js_dialog_close, (), { ombrixPage.closeDialog(); });

// Suspends the caller until the page's showMessage promise settles.
EM_ASYNC_JS(void, js_show_message, (const char* caption, const char* text), {
    await ombrixPage.showMessage(UTF8ToString(caption), UTF8ToString(text));
});

EM_JS(void, js_dialog_shown, (), { ombrixPage.dialogShown(); });
EM_JS(void, js_show_started, (), { ombrixPage.showStarted(); });
EM_JS(void, js_frame_presented, (), { ombrixPage.framePresented(); });
EM_JS(void, js_show_ended, (int status), { ombrixPage.showEnded(status); });

// Writes virtual clock (0/1), clock start, fps and the frame to hold (-1 for none).
EM_JS(void, js_test_switches, (double* out), {
    const test = ombrixPage.test;
    HEAPF64[out >> 3] = test.virtualClock ? 1 : 0;
    HEAPF64[(out >> 3) + 1] = test.clockStart;
    HEAPF64[(out >> 3) + 2] = test.fps;
    HEAPF64[(out >> 3) + 3] = test.holdAtFrame === null ? -1 : test.holdAtFrame;
});

}  // namespace

double page_now_ms() { return js_now_ms(); }
void wait_for_animation_frame() { js_wait_for_animation_frame(); }
void yield_to_page() { js_yield_to_page(); }
void wait_for_page_input(int timeout_ms) { js_wait_for_page_input(timeout_ms); }
void hold_forever() { js_hold_forever(); }

bool take_page_event(PageEvent& event) {
    // JavaScript addresses these ints through HEAP32, whose index is the byte address divided by
    // 4: an array at 4096 begins at HEAP32[1024]. The order of the fields must match
    // js_take_event.
    int fields[4] = {};
    // With nothing waiting, `event` keeps what it held before.
    if (!js_take_event(fields)) return false;
    // The page's number is cast unchecked, so its kinds must have the same values as
    // PageEventKind.
    event.kind = static_cast<PageEventKind>(fields[0]);
    event.what = fields[1];
    event.a = fields[2];
    event.b = fields[3];
    return true;
}

void set_screen_size(int width, int height) { js_set_screen_size(width, height); }

void show_picture(const uint8_t* rgba, int width, int height, int x, int y, int w, int h) {
    js_show_picture(rgba, width, height, x, y, w, h);
}

void clear_screen_area(int x, int y, int w, int h) { js_clear_screen_area(x, y, w, h); }
void set_cursor_visible(bool visible) { js_set_cursor_visible(visible ? 1 : 0); }

void dialog_open(int window_width, int window_height, int client_x, int client_y) {
    js_dialog_open(window_width, window_height, client_x, client_y);
}
void dialog_begin() { js_dialog_begin(); }
void dialog_control(int kind, const char* text, int x, int y, int width, int height, int flags) {
    js_dialog_control(kind, text, x, y, width, height, flags);
}
void dialog_end() { js_dialog_end(); }
void dialog_close() { js_dialog_close(); }

void show_page_message(const char* caption, const char* text) { js_show_message(caption, text); }
void page_dialog_shown() { js_dialog_shown(); }
void page_show_started() { js_show_started(); }
void page_frame_presented() { js_frame_presented(); }
void page_show_ended(int status) { js_show_ended(status); }

TestSwitches page_test_switches() {
    // Doubles take 8 bytes, so the index is the address divided by 8: an array at 4096 begins at
    // HEAPF64[512]. One type carries the flag, the rate and the large frame numbers alike.
    double fields[4] = {};
    js_test_switches(fields);
    TestSwitches switches;
    switches.virtual_clock = fields[0] != 0.0;
    // Goes through int64_t because converting a double outside uint32_t's range directly is
    // undefined. This way the value wraps: 4294967297 becomes 1, and -1 becomes 4294967295.
    switches.clock_start = static_cast<uint32_t>(static_cast<int64_t>(fields[1]));
    switches.fps = static_cast<int>(fields[2]);
    // A null holdAtFrame on the page arrives as -1, so frame 0 can still be asked for.
    switches.hold_at_frame = static_cast<int64_t>(fields[3]);
    return switches;
}

}  // namespace web
