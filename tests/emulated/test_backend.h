// A backend for the core's tests: a desktop of a chosen depth, windows whose
// client areas a test can move, input queued by the test and handed over at
// the next pump or wait, and a copy of every picture presented. And an
// observer of calls that writes down each call as name=result, the misuses,
// and answers the calls a test names.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/common/call_observer.h"
#include "platform/emulated/backend.h"
#include "platform/emulated/dialog_model.h"

namespace emulated {

struct Presented {
    int window;
    int width, height, pitch, bits_per_pixel;
    std::vector<uint8_t> bytes;
    Rect region;

    uint32_t pixel32(int x, int y) const
    {
        uint32_t value;
        std::memcpy(&value, bytes.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, 4);
        return value;
    }
};

class TestBackend final : public Backend {
public:
    Desktop desktop_ = {1280, 1024, 32};
    uint32_t clock_ = 0;
    std::vector<Rect> clients;  // by window id - 1
    std::vector<bool> fullscreen;
    std::vector<Presented> presented;
    // Input handed over at the next pump, in order.
    std::vector<std::function<void(InputSink&)>> queued;
    // Input of the dialog's waits, one entry a wait.
    std::vector<std::function<void(InputSink&)>> waits;
    int dialogs_opened = 0;
    int dialog_draws = 0;
    bool dialog_open = false;
    bool refuse_windows = false;
    std::string message;

    uint32_t now_ms() override { return clock_; }
    void pump_input(InputSink& sink) override
    {
        auto pending = std::move(queued);
        queued.clear();
        for (auto& input : pending) {
            input(sink);
        }
    }
    bool wait_for_input(InputSink& sink, int) override
    {
        if (waits.empty()) {
            return false;  // a test's script has run out
        }
        auto input = std::move(waits.front());
        waits.erase(waits.begin());
        input(sink);
        return true;
    }
    Desktop desktop() override { return desktop_; }
    int open_window(const WindowRequest& request) override
    {
        if (refuse_windows) {
            return 0;
        }
        clients.push_back(request.client);
        fullscreen.push_back(false);
        return static_cast<int>(clients.size());
    }
    void close_window(int) override {}
    Rect client_area(int window) override { return clients.at(window - 1); }
    void bring_to_front(int) override {}
    void set_fullscreen(int window, bool on) override { fullscreen.at(window - 1) = on; }
    void show_cursor(bool) override {}
    void present(int window, const Pixels& pixels, const Rect& region) override
    {
        presented.push_back({window, pixels.width, pixels.height, pixels.pitch, pixels.bits_per_pixel,
                             std::vector<uint8_t>(pixels.data, pixels.data + static_cast<size_t>(pixels.pitch) * pixels.height),
                             region});
    }
    bool open_dialog(const DialogModel&) override
    {
        ++dialogs_opened;
        dialog_open = true;
        return true;
    }
    void draw_dialog(const DialogModel&) override { ++dialog_draws; }
    void close_dialog() override { dialog_open = false; }
    void show_message(const char* caption, const char* text) override { message = std::string(caption) + ": " + text; }
};

class TestObserver final : public calls::Observer {
public:
    std::vector<std::string> calls;     // name=result, in the order the calls return
    std::vector<std::string> misuses;   // name: what
    std::map<std::string, int64_t> answers;  // by name: the result the call gives without running

    std::optional<int64_t> before(const ::calls::Call& call) override
    {
        const auto answer = answers.find(call.name);
        return answer != answers.end() ? std::optional<int64_t>(answer->second) : std::nullopt;
    }
    void after(const ::calls::Call& call, int64_t result) override
    {
        calls.push_back(std::string(call.name) + "=" + std::to_string(result));
    }
    void misuse(const ::calls::Call& call, const char* what) override
    {
        misuses.push_back(std::string(call.name) + ": " + what);
    }
    // The calls of one name, as name=result.
    std::vector<std::string> of(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const std::string& entry : calls) {
            if (entry.compare(0, name.size() + 1, name + "=") == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }
};

}  // namespace emulated
