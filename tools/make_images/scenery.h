// The programme of a panorama: which kind of landscape lies at each column.
// Stretches of 700 to 1,600 columns each get a character (alpine range,
// forested hills, town, lake, misty valleys, open plain) with random
// strengths, and neighbouring stretches blend into each other.
#pragma once

#include <cstdint>
#include <vector>

struct Scenery {
    double relief = 0;  // height and sharpness of the mountain ranges
    double snow = 0;    // snow on the high crests
    double forest = 0;  // density of trees on the near hills
    double city = 0;    // buildings along the middle distance
    double water = 0;   // a lake in the foreground
    double mist = 0;    // fog in the valleys between the ranges
    double cloud = 0;   // cloud cover
};

// The scenery of every column 0 to width - 1.
std::vector<Scenery> plan_scenery(int width, uint64_t seed);
