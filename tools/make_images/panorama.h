// Procedural grey-scale landscapes for the two scrolling panoramas: ranges of
// hills and mountains behind one another with fog in the valleys, forests,
// towns and lakes, under a sky with clouds; by day or by night.
#pragma once

#include <cstdint>
#include <vector>

struct PanoramaStyle {
    int width = 0;            // samples per row
    int height = 0;           // rows
    uint8_t brightest = 255;  // the sample value of full light
    bool night = false;       // moon, stars and lit windows instead of day light
    uint64_t seed = 0;
};

// width x height samples, row after row, each 0 to style.brightest.
std::vector<uint8_t> make_panorama(const PanoramaStyle& style);
