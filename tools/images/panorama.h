// Procedural grey-scale landscapes for the two scrolling panoramas.
#pragma once

#include <cstdint>
#include <vector>

struct PanoramaStyle {
    int width = 0;            // samples per row
    int height = 0;           // rows
    uint8_t brightest = 255;  // the largest sample value used
    uint64_t seed = 0;
};

// width x height samples, row after row, each 0 to style.brightest.
std::vector<uint8_t> make_panorama(const PanoramaStyle& style);
