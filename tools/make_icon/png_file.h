// Writes one icon picture as a PNG file (8-bit RGBA), as desktop icon themes
// take them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/make_icon/icon_picture.h"

namespace icon {

// The whole file for a size × size picture, top row first.
std::vector<uint8_t> encode_png(int size, const std::vector<Rgba>& pixels);

}  // namespace icon
