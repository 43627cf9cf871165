/*
 * Implements the emulated platform's backend on top of the page bridge. Window ids index a list
 * that only grows, and drawing looks a window up there before it touches the screen. A presented
 * region is clamped, converted into one reused buffer and handed to the page, after which the
 * program waits for the next animation frame. Clock reads and presents share a counter that
 * decides when a busy program must let the page run. A dialog is redrawn by passing on the model's
 * visible controls between a begin and an end call.
 */
#include "platform/web/web_backend.h"

#include <algorithm>

#include "platform/emulated/dialog_model.h"

namespace web {

namespace {

emulated::Key key_of(int code) {
    switch (code) {
        case key_escape: return emulated::Key::escape;
        case key_pause: return emulated::Key::pause;
        case key_enter: return emulated::Key::enter;
        case key_tab: return emulated::Key::tab;
        case key_space: return emulated::Key::space;
        default: return emulated::Key::other;
    }
}

// The numbers are the kinds dialog_control() takes. Static text leaves the switch for the final
// return, so a kind without a case would also be drawn as text.
int control_kind(emulated::ControlKind kind) {
    switch (kind) {
        case emulated::ControlKind::push_button: return 0;
        case emulated::ControlKind::auto_check_box: return 1;
        case emulated::ControlKind::static_text: break;
    }
    return 2;
}

// 32-bit pixels 0x00RRGGBB to the canvas's bytes R, G, B, A (opaque).
void to_rgba(const emulated::Pixels& pixels, const emulated::Rect& region, uint8_t* out) {
    // Whole words are written, which gives the byte order R, G, B, A because WebAssembly is
    // little-endian: 0x00112233 becomes 0xFF332211 and lies in memory as 11 22 33 FF.
    uint32_t* target = reinterpret_cast<uint32_t*>(out);
    for (int row = 0; row < region.height; ++row) {
        // Source rows are pitch bytes apart, while the output is packed with no gap between rows.
        const uint8_t* line = pixels.data + size_t(region.y + row) * size_t(pixels.pitch) + size_t(region.x) * 4;
        const uint32_t* source = reinterpret_cast<const uint32_t*>(line);
        for (int column = 0; column < region.width; ++column) {
            const uint32_t value = source[column];
            *target++ = 0xFF000000u | ((value & 0xFFu) << 16) | (value & 0xFF00u) | ((value >> 16) & 0xFFu);
        }
    }
}

}  // namespace

// The virtual clock is built even when its switch is off; test_.virtual_clock decides whether it
// is used.
WebBackend::WebBackend(const TestSwitches& test)
    : test_(test), virtual_clock_(test.clock_start, test.fps > 0 ? test.fps : 60) {}

uint32_t WebBackend::now_ms() {
    // The 64th read since the last turn yields, because a loop spinning on the clock would
    // otherwise hold the browser's main thread and freeze the page.
    if (++reads_since_turn_ >= kReadsBetweenTurns) {
        reads_since_turn_ = 0;
        yield_to_page();
    }
    if (test_.virtual_clock) return virtual_clock_.read();
    // Converting by way of int64_t keeps the cast defined beyond 2^32 ms; the result then wraps to
    // 0 after about 49.7 days, like a 32-bit tick count.
    return static_cast<uint32_t>(static_cast<int64_t>(page_now_ms()));
}

void WebBackend::pump_input(emulated::InputSink& sink) {
    PageEvent event;
    while (take_page_event(event)) {
        switch (event.kind) {
            case PageEventKind::key: sink.key(key_of(event.what), event.a != 0, event.b != 0); break;
            case PageEventKind::focus:
                // Focus is reported for the front window; with none in front (id 0) the event is
                // dropped.
                if (front_window() != 0) sink.focus(front_window(), event.what != 0);
                break;
            case PageEventKind::pointer: {
                // A value other than 1 or 2 counts as a move.
                const auto action = event.what == 1   ? emulated::PointerAction::press
                                    : event.what == 2 ? emulated::PointerAction::release
                                                      : emulated::PointerAction::move;
                sink.dialog_pointer(event.a, event.b, action);
                break;
            }
            case PageEventKind::none: break;
        }
    }
}

bool WebBackend::wait_for_input(emulated::InputSink& sink, int timeout_ms) {
    // The result does not tell input from a timeout; whatever arrived has gone to the sink before
    // the return.
    wait_for_page_input(timeout_ms);
    pump_input(sink);
    return true;  // a user can always still answer
}

emulated::Desktop WebBackend::desktop() {
    // Asking for the desktop also sizes the canvas, so the page and the program work on the same
    // 1280 x 1024 grid.
    set_screen_size(kScreenWidth, kScreenHeight);
    return emulated::Desktop{kScreenWidth, kScreenHeight, 32};
}

WebBackend::Window* WebBackend::find(int window) {
    // Ids start at 1, which leaves 0 free to mean no window. The pointer returned leads into the
    // vector, so it must not be kept across open_window(), whose push_back may move the elements.
    if (window < 1 || size_t(window) > windows_.size() || !windows_[size_t(window) - 1].open) return nullptr;
    return &windows_[size_t(window) - 1];
}

emulated::Rect WebBackend::shown_client(const Window& window) const {
    // The fullscreen rectangle is never stored in the window, so leaving fullscreen brings back
    // the client area it was made with.
    if (window.fullscreen) return emulated::Rect{0, 0, kScreenWidth, kScreenHeight};
    return window.client;
}

int WebBackend::front_window() const { return front_; }

int WebBackend::open_window(const emulated::WindowRequest& request) {
    Window window;
    window.client = request.client;
    window.visible = request.visible;
    window.open = true;
    windows_.push_back(window);
    // The size after the push is the id: the first window, at index 0, gets 1. Closed slots are
    // not reused, so an old id cannot reach a newer window.
    const int id = int(windows_.size());
    if (request.visible) front_ = id;
    return id;
}

void WebBackend::close_window(int window) {
    Window* closing = find(window);
    if (!closing) return;
    const emulated::Rect area = shown_client(*closing);
    clear_screen_area(area.x, area.y, area.width, area.height);
    closing->open = false;
    // No other window moves up; the front stays empty until one is opened visible or brought
    // forward.
    if (front_ == window) front_ = 0;
}

emulated::Rect WebBackend::client_area(int window) {
    const Window* shown = find(window);
    return shown ? shown_client(*shown) : emulated::Rect{};
}

void WebBackend::bring_to_front(int window) {
    Window* shown = find(window);
    if (!shown) return;
    shown->visible = true;
    front_ = window;
}

void WebBackend::set_fullscreen(int window, bool fullscreen) {
    Window* changed = find(window);
    if (!changed || changed->fullscreen == fullscreen) return;
    // The old area has to be taken before the flag changes, since shown_client() answers for the
    // new state afterwards.
    const emulated::Rect before = shown_client(*changed);
    clear_screen_area(before.x, before.y, before.width, before.height);
    changed->fullscreen = fullscreen;
}

void WebBackend::show_cursor(bool visible) { set_cursor_visible(visible); }

void WebBackend::present(int window, const emulated::Pixels& pixels, const emulated::Rect& region) {
    const Window* shown = find(window);
    // The desktop is 32 bits deep, so every surface is.
    if (!shown || !shown->visible || pixels.bits_per_pixel != 32 || !pixels.data) return;
    // The position is clamped first because the size limits depend on it: in a picture 1280 wide,
    // x = 1200 with width 200 leaves a width of 80. A region left empty returns early and does not
    // count as a frame.
    emulated::Rect part = region;
    part.x = std::clamp(part.x, 0, pixels.width);
    part.y = std::clamp(part.y, 0, pixels.height);
    part.width = std::clamp(part.width, 0, pixels.width - part.x);
    part.height = std::clamp(part.height, 0, pixels.height - part.y);
    if (part.width == 0 || part.height == 0) return;

    const size_t bytes = size_t(part.width) * size_t(part.height) * 4;
    if (rgba_.size() < bytes) rgba_.resize(bytes);  // once, for the largest region
    to_rgba(pixels, part, rgba_.data());
    // The region is stretched over the whole client area; its own x and y only choose which pixels
    // are read.
    const emulated::Rect client = shown_client(*shown);
    show_picture(rgba_.data(), part.width, part.height, client.x, client.y, client.width, client.height);

    if (!show_started_) {
        show_started_ = true;
        page_show_started();
    }
    page_frame_presented();
    // The first present is frame 0, so a hold at 0 stops on the first picture. Holding comes
    // before the clock step, so virtual time does not run past the held frame.
    const int64_t frame = presents_++;
    if (frame == test_.hold_at_frame) hold_forever();
    if (test_.virtual_clock) virtual_clock_.present();
    reads_since_turn_ = 0;
    wait_for_animation_frame();
}

bool WebBackend::open_dialog(const emulated::DialogModel& dialog) {
    const int frame = emulated::DialogModel::kFrameWidth;
    dialog_open(dialog.window_width(), dialog.window_height(), frame,
                frame + emulated::DialogModel::kCaptionHeight);
    page_dialog_shown();
    return true;
}

void WebBackend::draw_dialog(const emulated::DialogModel& dialog) {
    dialog_begin();
    const auto& controls = dialog.controls();
    for (size_t index = 0; index < controls.size(); ++index) {
        const emulated::DialogControl& control = controls[index];
        // Hidden controls still use up an index, since focus() and pushed() are compared with
        // positions in the full list.
        if (!control.visible()) continue;
        int flags = 0;
        if (control.checked) flags |= control_checked;
        if (!control.enabled()) flags |= control_disabled;
        if (dialog.focus() == int(index)) flags |= control_focused;
        if (dialog.pushed() == int(index)) flags |= control_pushed;
        if (control.box_on_right()) flags |= control_box_on_right;
        if (control.text_right_aligned()) flags |= control_text_right;
        if (control.text_centred()) flags |= control_text_centred;
        if (control.sunken_edge()) flags |= control_sunken_edge;
        dialog_control(control_kind(control.kind), control.text, control.rect.x, control.rect.y,
                       control.rect.width, control.rect.height, flags);
    }
    dialog_end();
}

void WebBackend::close_dialog() { dialog_close(); }

void WebBackend::show_message(const char* caption, const char* text) { show_page_message(caption, text); }

}  // namespace web

// The page's backend is made by the web entry point (web_main.cpp), which
// reads the page's test switches first.
emulated::Backend* emulated::default_backend() { return nullptr; }
