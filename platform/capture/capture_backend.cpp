#include "platform/capture/capture_backend.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/emulated/dialog_model.h"
#include "resources/resource_ids.h"

namespace capture {

namespace {

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;
constexpr int kScriptedKeys[] = {VK_ESCAPE, VK_PAUSE};
constexpr emulated::Key kScriptedKeyNames[] = {emulated::Key::escape, emulated::Key::pause};

TraceWriter* current_trace = nullptr;

}  // namespace

TraceWriter* running_trace()
{
    return current_trace;
}

CaptureBackend::CaptureBackend(const PlatformSettings& settings, VirtualClock& clock, KeyScript& keys,
                               TraceWriter* trace, std::function<void(const PresentedPicture&)> on_present)
    : settings_(settings), clock_(clock), keys_(keys), trace_(trace), on_present_(std::move(on_present))
{
    current_trace = trace_;
}

CaptureBackend::~CaptureBackend()
{
    current_trace = nullptr;
}

uint32_t CaptureBackend::now_ms()
{
    const uint32_t reading = clock_.read();
    if (trace_ != nullptr) {
        trace_->clock(reading);
    }
    return reading;
}

void CaptureBackend::pump_input(emulated::InputSink& sink)
{
    if (dialog_ != nullptr) {
        return;  // the script's keys are for the show
    }
    for (size_t i = 0; i < std::size(kScriptedKeys); ++i) {
        if (held_since_[i] >= 0 && clock_.frames() > held_since_[i]) {
            held_since_[i] = -1;
            sink.key(kScriptedKeyNames[i], false, false);
        }
        if (keys_.poll(kScriptedKeys[i], clock_.frames(), clock_.elapsed_ms()) != 0) {
            held_since_[i] = clock_.frames();
            sink.key(kScriptedKeyNames[i], true, false);
        }
    }
}

// One scripted step of the settings dialog a wait: the boxes to click, then
// OK or Cancel; after those nothing more can come.
bool CaptureBackend::wait_for_input(emulated::InputSink& sink, int)
{
    const DialogScript& script = settings_.dialog;
    for (;;) {
        switch (dialog_step_++) {
        case 0:
            if (script.uncheck_fullscreen && dialog_ != nullptr && dialog_->checked(IDC_FULLSCREEN)) {
                sink.dialog_enable(IDC_FULLSCREEN);  // the template disables it
                sink.dialog_click(IDC_FULLSCREEN);
                return true;
            }
            break;
        case 1:
            if (script.click_loop) {
                sink.dialog_click(IDC_LOOP);
                return true;
            }
            break;
        case 2:
            if (script.click_brighter) {
                sink.dialog_click(IDC_BRIGHTER);
                return true;
            }
            break;
        case 3:
            if (script.cancel) {
                sink.close_requested(0);
            } else {
                sink.dialog_click(IDOK);
            }
            return true;
        default:
            std::fprintf(stderr, "ombrix-capture: the settings dialog did not close on %s\n",
                         script.cancel ? "Escape" : "OK");
            return false;
        }
    }
}

emulated::Desktop CaptureBackend::desktop()
{
    // A window larger than the desktop widens it, so all of it is captured.
    emulated::Desktop desktop = {kDesktopWidth, kDesktopHeight, settings_.depth};
    const auto last = std::find_if(windows_.rbegin(), windows_.rend(), [](const Window& w) { return w.open; });
    if (last != windows_.rend()) {
        desktop.width = std::max(desktop.width, last->client.x + last->client.width);
        desktop.height = std::max(desktop.height, last->client.y + last->client.height);
    }
    return desktop;
}

int CaptureBackend::open_window(const emulated::WindowRequest& request)
{
    Window window{request.client};
    if (settings_.client_size_given) {
        // The user has since sized the window to this client area.
        window.client.width = settings_.client_width;
        window.client.height = settings_.client_height;
    }
    windows_.push_back(window);
    return static_cast<int>(windows_.size());
}

void CaptureBackend::close_window(int window)
{
    if (window >= 1 && window <= static_cast<int>(windows_.size())) {
        windows_[window - 1].open = false;
    }
}

emulated::Rect CaptureBackend::client_area(int window)
{
    if (window < 1 || window > static_cast<int>(windows_.size())) {
        return {};
    }
    return windows_[window - 1].client;
}

void CaptureBackend::present(int, const emulated::Pixels& pixels, const emulated::Rect& region)
{
    if (on_present_) {
        on_present_(PresentedPicture{pixels, region});
    }
}

bool CaptureBackend::open_dialog(const emulated::DialogModel& dialog)
{
    dialog_ = &dialog;
    dialog_step_ = 0;
    return true;
}

void CaptureBackend::draw_dialog(const emulated::DialogModel& dialog)
{
    dialog_ = &dialog;
}

void CaptureBackend::close_dialog()
{
    dialog_ = nullptr;
}

void CaptureBackend::show_message(const char* caption, const char* text)
{
    const std::string message = std::string(caption) + ": " + text;
    std::fprintf(stderr, "ombrix-capture: message box: %s\n", message.c_str());
    if (trace_ != nullptr) {
        trace_->call_with_text("MessageBoxA", "text", message, IDOK);
    }
}

void CaptureBackend::note_call(const char* name, int64_t result)
{
    if (trace_ != nullptr) {
        trace_->call(name, result);
    }
}

void CaptureBackend::note_key_state(int virtual_key, uint16_t state)
{
    if (trace_ != nullptr) {
        trace_->key_state(virtual_key, state);
    }
}

}  // namespace capture

// The capture session installs its backend when it opens.
emulated::Backend* emulated::default_backend()
{
    return nullptr;
}
