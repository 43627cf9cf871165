// Draws the application icon: a grey panorama ridge on a dark rounded tile,
// crossed by a stripe in which the same landscape shows in red only.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

struct Rgba {
    uint8_t r, g, b, a;
};

// size × size pixels, top row first. Alpha is straight (not premultiplied);
// pixels outside the tile are fully transparent.
std::vector<Rgba> draw_icon(int size);

}  // namespace icon
