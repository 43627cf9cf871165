// A small 0x00RRGGBB pixel buffer that the dialog is painted into, with a
// clip rectangle for every drawing call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/emulated/dialog_model.h"

namespace sdl {

using emulated::PixelRect;

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* pixels() const { return pixels_.data(); }
    uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    void set_clip(const PixelRect& clip);
    void reset_clip();
    void plot(int x, int y, uint32_t color);
    void fill(const PixelRect& rect, uint32_t color);

private:
    int width_;
    int height_;
    PixelRect clip_;
    std::vector<uint32_t> pixels_;
};

}  // namespace sdl
