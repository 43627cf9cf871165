// The pixels of one surface. Rows are padded to a pitch larger than the row
// (to a multiple of 64 bytes, plus 64), and the padding is filled with a
// known pattern, so that writers which ignore the pitch, or write past a
// row's end, show up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sdl/display_depth.h"

class SurfaceMemory {
public:
    SurfaceMemory(int width, int height, const DisplayDepth& depth);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    const DisplayDepth& depth() const { return depth_; }
    uint8_t* pixels() { return bytes_.data(); }
    const uint8_t* pixels() const { return bytes_.data(); }

    void clear();
    // True when no byte of the padding was changed; puts the pattern back.
    bool check_padding();

private:
    int width_;
    int height_;
    const DisplayDepth& depth_;
    int pitch_;
    std::vector<uint8_t> bytes_;
};
