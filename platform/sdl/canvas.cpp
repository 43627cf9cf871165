/*
 * Holds a row-by-row pixel buffer and keeps writes inside a clip rectangle. Setting the clip also
 * cuts it to the buffer, and the drawing calls rely on that instead of checking the buffer's
 * bounds themselves.
 */
#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cstddef>

namespace sdl {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), clip_{0, 0, width, height},
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0)
{
}

// Replaces the former clip rather than narrowing it. On a canvas 100 wide, x = -5 with width 20
// becomes x = 0 with width 15.
void Canvas::set_clip(const PixelRect& clip)
{
    const int left = std::max(clip.x, 0);
    const int top = std::max(clip.y, 0);
    const int right = std::min(clip.x + clip.width, width_);
    const int bottom = std::min(clip.y + clip.height, height_);
    // A clip wholly outside the canvas gets size 0 instead of a negative one.
    clip_ = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

void Canvas::reset_clip()
{
    clip_ = {0, 0, width_, height_};
}

void Canvas::plot(int x, int y, uint32_t color)
{
    if (clip_.contains(x, y)) {
        pixels_[static_cast<size_t>(y) * width_ + x] = color;
    }
}

void Canvas::fill(const PixelRect& rect, uint32_t color)
{
    const int left = std::max(rect.x, clip_.x);
    const int top = std::max(rect.y, clip_.y);
    const int right = std::min(rect.x + rect.width, clip_.x + clip_.width);
    const int bottom = std::min(rect.y + rect.height, clip_.y + clip_.height);
    for (int y = top; y < bottom; ++y) {
        std::fill(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_ + left,
                  pixels_.begin() + static_cast<ptrdiff_t>(y) * width_ + right, color);
    }
}

}  // namespace sdl
