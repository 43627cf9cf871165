// The capture as a medium of the emulated platform: a virtual clock, keys and
// dialog clicks from the command line, pictures handed to the session, and a
// trace of the calls.
#pragma once

#include <functional>
#include <vector>

#include "platform/capture/key_script.h"
#include "platform/capture/trace_writer.h"
#include "platform/capture/virtual_clock.h"
#include "platform/emulated/backend.h"

namespace capture {

// How the settings dialog is answered.
struct DialogScript {
    bool uncheck_fullscreen = false;
    bool click_loop = false;
    bool click_brighter = false;
    bool cancel = false;
};

struct PlatformSettings {
    DialogScript dialog;
    int depth = 32;  // display depth in bits: 32, 24, 16 or 15
    // The show window's client area as the user left it; unset: as created.
    bool client_size_given = false;
    int client_width = 0;
    int client_height = 0;
};

// A picture that reached the screen: a region of the visible surface.
struct PresentedPicture {
    const emulated::Pixels& pixels;
    emulated::Rect region;
};

class CaptureBackend final : public emulated::Backend {
public:
    // trace may be null. Until destroyed, running_trace() is this trace.
    CaptureBackend(const PlatformSettings& settings, VirtualClock& clock, KeyScript& keys, TraceWriter* trace,
                   std::function<void(const PresentedPicture&)> on_present);
    ~CaptureBackend() override;

    uint32_t now_ms() override;
    void pump_input(emulated::InputSink& sink) override;
    bool wait_for_input(emulated::InputSink& sink, int timeout_ms) override;
    emulated::Desktop desktop() override;
    int open_window(const emulated::WindowRequest& request) override;
    void close_window(int window) override;
    emulated::Rect client_area(int window) override;
    void bring_to_front(int) override {}
    void set_fullscreen(int, bool) override {}
    void show_cursor(bool) override {}
    void present(int window, const emulated::Pixels& pixels, const emulated::Rect& region) override;
    bool open_dialog(const emulated::DialogModel& dialog) override;
    void draw_dialog(const emulated::DialogModel& dialog) override;
    void close_dialog() override;
    void show_message(const char* caption, const char* text) override;
    void note_call(const char* name, int64_t result) override;
    void note_key_state(int virtual_key, uint16_t state) override;

private:
    struct Window {
        emulated::Rect client;
        bool open = true;
    };

    PlatformSettings settings_;
    VirtualClock& clock_;
    KeyScript& keys_;
    TraceWriter* trace_;
    std::function<void(const PresentedPicture&)> on_present_;
    std::vector<Window> windows_;  // by id - 1
    const emulated::DialogModel* dialog_ = nullptr;
    int dialog_step_ = 0;
    // A scripted key is held down until the first pump after the next
    // present: the presents when it went down, -1 while up.
    int64_t held_since_[2] = {-1, -1};
};

// The trace of the capture running now, or null (for the audio library's hooks).
TraceWriter* running_trace();

}  // namespace capture
