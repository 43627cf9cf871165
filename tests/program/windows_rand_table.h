// The first values of the Windows C runtime's rand after srand(seed). Seed 1
// is also the sequence a thread gets without srand.
#pragma once

#include <cstddef>

constexpr size_t kWindowsRandValues = 10;

struct WindowsRandRow {
    unsigned seed;
    int values[kWindowsRandValues];
};

constexpr WindowsRandRow kWindowsRandTable[] = {
    {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}},
    {0, {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285, 10450, 30612}},
    {12345, {7584, 19164, 25795, 22125, 5828, 23405, 27477, 5413, 29072, 23404}},
    {4294967295u, {35, 29739, 3374, 11141, 31308, 7870, 5253, 2445, 26706, 3992}},
};
