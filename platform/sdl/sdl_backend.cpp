/*
 * Carries out the emulated backend's calls through SDL. A window id is a position in windows_ plus
 * one, and 0 stands for no window; closing a window empties its slot without removing it, so ids
 * are not used again. Events are taken from SDL's queue when the caller pumps or waits, matched to
 * a window id or the dialog, and handed on together with the caller's sink. Opening a window or
 * dialog and asking for the desktop start video first, while pumping and the cursor call do
 * nothing until it is started.
 */
#include "platform/sdl/sdl_backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/input_events.h"
#include "platform/sdl/video.h"

namespace sdl {

namespace {

// The depth of the simulated desktop: 32 bits, or what OMBRIX_SDL_DEPTH asks
// for (24, 16 or 15), so the program's converter for that depth runs for real.
// Read from the environment each time.
int desktop_depth()
{
    const char* requested = std::getenv("OMBRIX_SDL_DEPTH");
    if (requested == nullptr || *requested == '\0') {
        return 32;
    }
    // Compared as text, so the value must match exactly: "16" is accepted, "016" is not.
    for (const int depth : {32, 24, 16, 15}) {
        if (requested == std::to_string(depth)) {
            return depth;
        }
    }
    // The depth is read again at each desktop query, so the flag keeps the warning to one per
    // process.
    static bool warned = false;
    if (!warned) {
        std::fprintf(stderr, "ombrix: OMBRIX_SDL_DEPTH=%s is not 32, 24, 16 or 15; using 32\n", requested);
        warned = true;
    }
    return 32;
}

}  // namespace

uint32_t SdlBackend::now_ms()
{
    // Milliseconds of the monotonic clock, wrapping at 2^32 as the Windows clock does.
    const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    // The count wraps after about 49.7 days, so times are to be compared by unsigned subtraction:
    // 5 - 4294967290 gives 11 ms.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

SdlBackend::Window* SdlBackend::find(int window) const
{
    // Gives null for 0, negative, too large and closed ids alike. The records are held by pointer,
    // so a result stays valid when windows_ grows.
    return window >= 1 && window <= static_cast<int>(windows_.size()) ? windows_[window - 1].get() : nullptr;
}

void SdlBackend::handle(const SDL_Event& event, emulated::InputSink& sink)
{
    const Uint32 id = event_window_id(event);
    const bool in_dialog = dialog_ != nullptr && id == SDL_GetWindowID(dialog_->window());
    int window = 0;
    for (size_t i = 0; i < windows_.size(); ++i) {
        if (windows_[i] != nullptr && SDL_GetWindowID(windows_[i]->sdl_window) == id) {
            window = static_cast<int>(i + 1);
        }
    }
    // The window id is still 0 here when no open window matches, as for events of the dialog, and
    // the event is passed on all the same.
    report_event(event, window, in_dialog ? dialog_.get() : nullptr, sink);
}

void SdlBackend::pump_input(emulated::InputSink& sink)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event, sink);
    }
}

bool SdlBackend::wait_for_input(emulated::InputSink& sink, int timeout_ms)
{
    SDL_Event event;
    // Waits for one event, then drains whatever else is queued. The result is true after a timeout
    // as well, so it does not tell whether input came.
    if (SDL_WaitEventTimeout(&event, timeout_ms)) {
        handle(event, sink);
    }
    pump_input(sink);
    return true;
}

emulated::Desktop SdlBackend::desktop()
{
    ensure_video();
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        // A size of zero tells the caller that the display mode could not be read; the depth does
        // not depend on it.
        return {0, 0, desktop_depth()};
    }
    return {mode.w, mode.h, desktop_depth()};
}

int SdlBackend::open_window(const emulated::WindowRequest& request)
{
    ensure_video();
    Uint32 flags = request.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!request.framed) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (request.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    SDL_Window* sdl_window = SDL_CreateWindow(request.title, request.client.x, request.client.y, request.client.width,
                                              request.client.height, flags);
    if (sdl_window == nullptr) {
        std::fprintf(stderr, "ombrix: a window cannot be made: %s\n", SDL_GetError());
        return 0;
    }
    windows_.push_back(std::make_unique<Window>(Window{sdl_window, std::make_unique<ScreenPresenter>(sdl_window)}));
    // The new record is the last one, so its id equals the size: the first window gets 1.
    return static_cast<int>(windows_.size());
}

void SdlBackend::close_window(int window)
{
    if (Window* record = find(window)) {
        // The order matters: the statistics live in the presenter, and the presenter's renderer
        // draws on the window, so it is destroyed before the window is.
        record->presenter->report_statistics();
        record->presenter.reset();
        SDL_DestroyWindow(record->sdl_window);
        windows_[window - 1].reset();
    }
}

emulated::Rect SdlBackend::client_area(int window)
{
    emulated::Rect area;
    if (Window* record = find(window)) {
        SDL_GetWindowPosition(record->sdl_window, &area.x, &area.y);
        SDL_GetWindowSize(record->sdl_window, &area.width, &area.height);
    }
    return area;
}

void SdlBackend::bring_to_front(int window)
{
    if (Window* record = find(window)) {
        // SDL does not raise a hidden window, so it is shown first.
        SDL_ShowWindow(record->sdl_window);
        SDL_RaiseWindow(record->sdl_window);
        SDL_SetWindowInputFocus(record->sdl_window);
    }
}

void SdlBackend::set_fullscreen(int window, bool fullscreen)
{
    Window* record = find(window);
    if (record == nullptr) {
        return;
    }
    if (fullscreen) {
        // The window is first made as large as the display itself, for X
        // servers without a window manager, which ignore the full-screen state.
        SDL_Rect display;
        // SDL gives a negative index when it cannot tell the window's display; the first display
        // is used then.
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(record->sdl_window), 0), &display) == 0) {
            SDL_SetWindowPosition(record->sdl_window, display.x, display.y);
            SDL_SetWindowSize(record->sdl_window, display.w, display.h);
        }
    }
    // This kind of full screen keeps the desktop's display mode, so the picture is scaled by the
    // presenter instead of the mode being changed to fit it.
    SDL_SetWindowFullscreen(record->sdl_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlBackend::show_cursor(bool visible)
{
    // Before video is started the request is dropped, not remembered for later.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

void SdlBackend::present(int window, const emulated::Pixels& pixels, const emulated::Rect& region)
{
    // Empty regions stop here because the presenter divides by the region's width or height.
    if (Window* record = find(window); record != nullptr && region.width > 0 && region.height > 0) {
        record->presenter->present(pixels, region);
    }
}

bool SdlBackend::open_dialog(const emulated::DialogModel& dialog)
{
    ensure_video();
    // The new dialog window is made before an earlier one is destroyed by the assignment.
    dialog_ = std::make_unique<DialogWindow>(dialog);
    if (dialog_->window() == nullptr) {
        std::fprintf(stderr, "ombrix: the dialog window cannot be made: %s\n", SDL_GetError());
        // After a failure dialog_ is null again, which makes later draw_dialog calls do nothing.
        // SDL's error text is read before this, since tearing down the dialog could change it.
        dialog_.reset();
        return false;
    }
    return true;
}

void SdlBackend::draw_dialog(const emulated::DialogModel& dialog)
{
    if (dialog_ != nullptr) {
        dialog_->draw(dialog);
    }
}

void SdlBackend::close_dialog()
{
    dialog_.reset();
}

void SdlBackend::show_message(const char* caption, const char* text)
{
    // On stderr too, where it stays readable when no box can be shown.
    std::fprintf(stderr, "%s: %s\n", caption, text);
    // The box blocks until it is dismissed, so the text is flushed out before it opens.
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

SDL_Window* SdlBackend::sdl_window(int window) const
{
    const Window* record = find(window);
    return record != nullptr ? record->sdl_window : nullptr;
}

const ScreenPresenter* SdlBackend::presenter(int window) const
{
    const Window* record = find(window);
    return record != nullptr ? record->presenter.get() : nullptr;
}

}  // namespace sdl

// The native show's platform is this backend.
emulated::Backend* emulated::default_backend()
{
    // Made on the first call and shared by all callers, who must not delete it.
    static sdl::SdlBackend backend;
    return &backend;
}
