// The native show's medium: SDL windows and their events, the steady clock,
// pictures presented through SDL renderers, the settings dialog in a window
// of its own and message boxes.
#pragma once

#include <memory>
#include <vector>

#include <SDL.h>

#include "platform/emulated/backend.h"
#include "platform/sdl/dialog_window.h"
#include "platform/sdl/screen_presenter.h"

namespace sdl {

class SdlBackend final : public emulated::Backend {
public:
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

    // For tests: the SDL window of a window id, and what it shows.
    SDL_Window* sdl_window(int window) const;
    const ScreenPresenter* presenter(int window) const;
    const DialogWindow* dialog() const { return dialog_.get(); }

private:
    struct Window {
        SDL_Window* sdl_window;
        std::unique_ptr<ScreenPresenter> presenter;
    };

    Window* find(int window) const;
    void handle(const SDL_Event& event, emulated::InputSink& sink);

    std::vector<std::unique_ptr<Window>> windows_;  // by id - 1; null once closed
    std::unique_ptr<DialogWindow> dialog_;
};

}  // namespace sdl
