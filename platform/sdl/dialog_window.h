// The settings dialog on screen: its own borderless SDL window, painted from
// the dialog model at a whole-number scale, the caption bar dragging it.
#pragma once

#include <memory>
#include <string>

#include <SDL.h>

#include "platform/emulated/backend.h"
#include "platform/sdl/screen_presenter.h"

namespace sdl {

class DialogWindow {
public:
    // Made hidden, centred; check window() for success.
    explicit DialogWindow(const emulated::DialogModel& model);
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;
    ~DialogWindow();

    SDL_Window* window() const { return window_; }
    int scale() const { return scale_; }
    // The window's title for the desktop, and the caption painted in its bar
    // (the settings dialog has neither).
    void set_title(const char* title, std::string caption);
    // Paints the model and shows the window in front on the first draw.
    void draw(const emulated::DialogModel& model);
    // A pointer position in the window to the model's client pixels.
    SDL_Point to_client(int x, int y) const;

    // The whole-number scale that makes the dialog about half as wide as the
    // desktop (at least 1), as long as it stays within three quarters of the
    // desktop's height.
    static int scale_for(int dialog_width, int dialog_height, int desktop_width, int desktop_height);

private:
    static SDL_HitTestResult hit_test(SDL_Window* window, const SDL_Point* point, void* data);

    int scale_ = 1;
    SDL_Surface* canvas_ = nullptr;  // the window painted at scale 1
    SDL_Window* window_ = nullptr;
    std::unique_ptr<ScreenPresenter> presenter_;
    bool shown_ = false;
    std::string caption_;
};

}  // namespace sdl
