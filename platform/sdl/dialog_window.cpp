#include "platform/sdl/dialog_window.h"

#include <algorithm>

#include "platform/emulated/dialog_model.h"
#include "platform/sdl/dialog_painter.h"

namespace sdl {

namespace {

constexpr int kLargestScale = 8;

}  // namespace

int DialogWindow::scale_for(int dialog_width, int dialog_height, int desktop_width, int desktop_height)
{
    const int width = std::max(dialog_width, 1);
    const int half_width = (desktop_width + width) / (2 * width);
    const int fits_down = desktop_height * 3 / 4 / std::max(dialog_height, 1);
    return std::clamp(std::min(half_width, fits_down), 1, kLargestScale);
}

DialogWindow::DialogWindow(const emulated::DialogModel& model)
    : scale_(1), canvas_(model.window_width(), model.window_height())
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        scale_ = scale_for(canvas_.width(), canvas_.height(), desktop.w, desktop.h);
    }
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvas_.width() * scale_,
                               canvas_.height() * scale_, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) {
        SDL_SetWindowHitTest(window_, hit_test, this);
    }
}

DialogWindow::~DialogWindow()
{
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
}

void DialogWindow::draw(const emulated::DialogModel& model)
{
    if (window_ == nullptr) {
        return;
    }
    if (!shown_) {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        SDL_SetWindowInputFocus(window_);
        shown_ = true;
    }
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ != nullptr && texture_ == nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, canvas_.width(),
                                     canvas_.height());
        if (texture_ != nullptr) {
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        }
    }
    paint_dialog(canvas_, model);
    if (texture_ == nullptr) {
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, canvas_.pixels(), canvas_.width() * static_cast<int>(sizeof(uint32_t)));
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

SDL_Point DialogWindow::to_client(int x, int y) const
{
    constexpr int kLeft = emulated::DialogModel::kFrameWidth;
    constexpr int kTop = emulated::DialogModel::kFrameWidth + emulated::DialogModel::kCaptionHeight;
    return {x / scale_ - kLeft, y / scale_ - kTop};
}

SDL_HitTestResult DialogWindow::hit_test(SDL_Window*, const SDL_Point* point, void* data)
{
    const auto* dialog = static_cast<const DialogWindow*>(data);
    const int y = point->y / dialog->scale_;
    constexpr int kFrame = emulated::DialogModel::kFrameWidth;
    return y >= kFrame && y < kFrame + emulated::DialogModel::kCaptionHeight ? SDL_HITTEST_DRAGGABLE
                                                                             : SDL_HITTEST_NORMAL;
}

}  // namespace sdl
