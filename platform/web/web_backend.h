// The emulated platform's backend in a web page: the canvas is the desktop,
// the page's keys and clicks are the input, performance.now() is the clock,
// and the settings dialog is drawn over the canvas from the dialog model.
//
// The program never returns to the browser by itself, so the backend hands
// control back where the program enters the platform: after each present it
// waits for the browser's next frame, and a clock read over and over with no
// present between (a busy wait) lets the page run every so many readings.
//
// Test switches (platform/web/page/page.js): the virtual clock
// (platform/common/virtual_clock.h), which moves on by one frame period per
// present, so frame N is every virtual-clock run's frame N; and a frame at
// which the program stops and keeps its picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/virtual_clock.h"
#include "platform/emulated/backend.h"
#include "platform/web/page_bridge.h"

namespace web {

class WebBackend : public emulated::Backend {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;
    // Clock readings with no present between before the page gets a turn.
    static constexpr int kReadsBetweenTurns = 64;

    explicit WebBackend(const TestSwitches& test);

    // The virtual clock in test runs, else null.
    VirtualClock* virtual_clock() { return test_.virtual_clock ? &virtual_clock_ : nullptr; }

    uint32_t now_ms() override;
    void pump_input(emulated::InputSink& sink) override;
    bool wait_for_input(emulated::InputSink& sink, int timeout_ms) override;
    emulated::Desktop desktop() override;
    int open_window(const emulated::WindowRequest& request) override;
    void close_window(int window) override;
    emulated::Rect client_area(int window) override;
    void bring_to_front(int window) override;
    void set_fullscreen(int window, bool fullscreen) override;
    void show_cursor(bool visible) override;
    void present(int window, const emulated::Pixels& pixels, const emulated::Rect& region) override;
    bool open_dialog(const emulated::DialogModel& dialog) override;
    void draw_dialog(const emulated::DialogModel& dialog) override;
    void close_dialog() override;
    void show_message(const char* caption, const char* text) override;

private:
    struct Window {
        emulated::Rect client;  // as made
        bool visible = false;
        bool fullscreen = false;
        bool open = false;
    };

    Window* find(int window);
    emulated::Rect shown_client(const Window& window) const;
    int front_window() const;

    TestSwitches test_;
    VirtualClock virtual_clock_;
    int reads_since_turn_ = 0;
    std::vector<Window> windows_;  // index: id - 1
    int front_ = 0;
    bool show_started_ = false;
    int64_t presents_ = 0;
    std::vector<uint8_t> rgba_;  // the last presented region, for the canvas
};

}  // namespace web
