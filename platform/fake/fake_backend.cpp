// The fake as a backend of the emulated platform: the scripted clock, the
// client area tests choose for the show window, and nothing on any screen.
#include <cstdio>
#include <cstdlib>

#include "platform/emulated/backend.h"
#include "platform/fake/fake_state.h"

namespace fake::detail {

namespace {

class FakeBackend final : public emulated::Backend {
public:
    uint32_t now_ms() override
    {
        State& s = state();
        if (s.clock_reads >= s.clock_read_limit) {
            std::fprintf(stderr, "fake platform: the clock was read %llu times; the run never ends\n",
                         static_cast<unsigned long long>(s.clock_reads));
            std::abort();
        }
        const uint32_t reading = s.clock_rule(s.clock_reads);
        ++s.clock_reads;
        if (logging()) {
            s.clock_readings.push_back(reading);
        }
        return reading;
    }
    void pump_input(emulated::InputSink&) override {}
    bool wait_for_input(emulated::InputSink&, int) override { return false; }

    emulated::Desktop desktop() override
    {
        const State& s = state();
        return {s.desktop_width, s.desktop_height, static_cast<int>(s.desktop_bits)};
    }
    int open_window(const emulated::WindowRequest&) override { return ++state().windows_opened; }
    void close_window(int) override {}
    emulated::Rect client_area(int) override
    {
        const State& s = state();
        return {s.client_origin.x + s.client_rect.left, s.client_origin.y + s.client_rect.top,
                s.client_rect.right - s.client_rect.left, s.client_rect.bottom - s.client_rect.top};
    }
    void bring_to_front(int) override {}
    void set_fullscreen(int, bool) override {}
    void show_cursor(bool) override {}
    void present(int, const emulated::Pixels&, const emulated::Rect&) override {}
    bool open_dialog(const emulated::DialogModel&) override { return false; }
    void draw_dialog(const emulated::DialogModel&) override {}
    void close_dialog() override {}
    void show_message(const char*, const char*) override {}
};

FakeBackend the_backend;

}  // namespace

void use_fake_backend()
{
    emulated::use_backend(&the_backend);
}

}  // namespace fake::detail

emulated::Backend* emulated::default_backend()
{
    return &fake::detail::the_backend;
}
