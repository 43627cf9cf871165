// Showing surface pixels in a window through an SDL renderer, scaled to fit
// with their shape kept and black bars around them. Presenting waits for the
// vertical blank where the driver offers it.
#pragma once

#include <SDL.h>

#include "platform/emulated/backend.h"

namespace sdl {

class ScreenPresenter {
public:
    // How pixels are scaled: smoothly, or each a sharp block (whole-number scales).
    enum class Scaling { smooth, sharp };

    explicit ScreenPresenter(SDL_Window* window, Scaling scaling = Scaling::smooth)
        : window_(window), scaling_(scaling)
    {
    }
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;
    ~ScreenPresenter();

    void present(const emulated::Pixels& pixels, const emulated::Rect& region);
    // With OMBRIX_SDL_STATS set: the frames presented and their rate, on stderr.
    void report_statistics() const;
    // For tests: the shown pixel at (x, y) of the renderer's output, 0xRRGGBB.
    uint32_t shown_pixel(int x, int y) const;

private:
    SDL_Window* window_;
    Scaling scaling_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 texture_format_ = 0;
    int texture_width_ = 0;
    int texture_height_ = 0;
    uint64_t frames_ = 0;
    uint64_t first_ticks_ = 0;
    uint64_t last_ticks_ = 0;
};

}  // namespace sdl
