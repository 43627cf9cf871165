// Writes pictures as a Windows icon file: one 32-bit entry per picture
// (BGRA colour rows bottom-up, followed by the 1-bit transparency mask).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/make_icon/icon_picture.h"

namespace icon {

struct IconImage {
    int size;  // width and height in pixels, 1 to 256
    std::vector<Rgba> pixels;  // size × size, top row first
};

std::vector<uint8_t> encode_ico(const std::vector<IconImage>& images);

}  // namespace icon
