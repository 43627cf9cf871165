// Tree lines and town skylines, as heights above a ground line per column.
#pragma once

#include <cstdint>
#include <vector>

#include "make_images/scenery.h"

// The crown height of the trees over each column (0 where there is none).
// size is the typical tree height in rows; density follows Scenery::forest.
std::vector<double> tree_line(const std::vector<Scenery>& scenery, double size, uint64_t seed);

struct Building {
    int left = 0;        // first column
    int right = 0;       // last column
    double height = 0;   // of the wall, in rows above the ground line
    int spire = 0;       // extra height of a pointed roof or mast
    bool mast = false;   // a thin mast instead of a pointed roof
    uint64_t key = 0;    // selects which windows are lit
};

struct Skyline {
    std::vector<Building> buildings;
    std::vector<int> building_at;   // per column: index into buildings, or -1
    std::vector<double> height;     // per column: roof height above the ground line
};

// Buildings along the columns where Scenery::city is high; size is the
// typical building height in rows.
Skyline town_skyline(const std::vector<Scenery>& scenery, double size, uint64_t seed);

// Whether the window grid of a building has a window at (u, v), the column and
// row inside the building counted from its left wall and its roof line, and
// whether that window is lit (a fraction `lit` of them is).
bool is_window(const Building& building, int u, int v);
bool is_lit(const Building& building, int u, int v, double lit);
