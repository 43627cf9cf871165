/*
 * Shows a dialog model in its own window by painting it at scale 1 into canvas_ and having the
 * presenter enlarge that to the window. The constructor picks the scale, then makes the canvas,
 * the hidden window and the presenter in that order; if canvas or window fails, window_ stays null
 * and draw does nothing. to_client and hit_test divide by the same scale_ to turn pointer
 * positions back into unscaled pixels.
 */
#include "platform/sdl/dialog_window.h"

#include <algorithm>
#include <utility>

#include "platform/emulated/dialog_model.h"
#include "platform/sdl/dialog_painter.h"

namespace sdl {

namespace {

constexpr int kLargestScale = 8;

}  // namespace

int DialogWindow::scale_for(int dialog_width, int dialog_height, int desktop_width, int desktop_height)
{
    const int width = std::max(dialog_width, 1);
    // Adding half the divisor rounds to the nearest whole number: a desktop 1920 wide and a dialog
    // 300 wide give 2220 / 600 = 3. With 1080 rows and a dialog 200 high, fits_down is 810 / 200 =
    // 4, so the scale is 3.
    const int half_width = (desktop_width + width) / (2 * width);
    const int fits_down = desktop_height * 3 / 4 / std::max(dialog_height, 1);
    return std::clamp(std::min(half_width, fits_down), 1, kLargestScale);
}

DialogWindow::DialogWindow(const emulated::DialogModel& model)
    : canvas_(SDL_CreateRGBSurfaceWithFormat(0, model.window_width(), model.window_height(), 32,
                                             SDL_PIXELFORMAT_RGB888))
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        scale_ = scale_for(model.window_width(), model.window_height(), desktop.w, desktop.h);
    }
    if (canvas_ == nullptr) {
        return;
    }
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvas_->w * scale_,
                               canvas_->h * scale_, SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (window_ != nullptr) {
        // SDL keeps this pointer for the callback, so the object must stay at its address as long
        // as the window exists.
        SDL_SetWindowHitTest(window_, hit_test, this);
        presenter_ = std::make_unique<ScreenPresenter>(window_, ScreenPresenter::Scaling::sharp);
    }
}

DialogWindow::~DialogWindow()
{
    presenter_.reset();  // its renderer goes before the window
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    SDL_FreeSurface(canvas_);
}

void DialogWindow::set_title(const char* title, std::string caption)
{
    if (window_ != nullptr) {
        SDL_SetWindowTitle(window_, title);
    }
    caption_ = std::move(caption);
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
    paint_dialog(canvas_, model, caption_);
    presenter_->present({static_cast<const uint8_t*>(canvas_->pixels), canvas_->w, canvas_->h, canvas_->pitch, 32},
                        {0, 0, canvas_->w, canvas_->h});
}

SDL_Point DialogWindow::to_client(int x, int y) const
{
    constexpr int kLeft = emulated::DialogModel::kFrameWidth;
    constexpr int kTop = emulated::DialogModel::kFrameWidth + emulated::DialogModel::kCaptionHeight;
    // The scale is undone first because frame and caption are measured in unscaled pixels. Points
    // over the left frame or above the client area come out negative.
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
