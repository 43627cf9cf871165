/*
 * Plans the landscape along a panorama as a row of random stretches and returns one set of
 * strengths per column. Stretch starts and sketches are drawn first, reaching past both ends of
 * the picture; a single pass over the columns then looks up each one's stretch and blends near the
 * boundaries.
 */
#include "make_images/scenery.h"

#include <algorithm>

#include "common/noise.h"
#include "common/random.h"

namespace {

enum class Character { Alpine, ForestHills, Town, Lake, MistyValleys, Plain, Count };

// Fills the fields by position, in the order of the struct: relief, snow, forest, city, water,
// mist, cloud. Braces evaluate from left to right, so the draws keep their order and a seed
// repeats its result.
Scenery sketch(Character character, Random& random)
{
    auto around = [&random](double centre, double spread) {
        return std::clamp(centre + random.uniform(-spread, spread), 0.0, 1.0);
    };
    Scenery s;
    switch (character) {
    case Character::Alpine:
        s = {around(0.9, 0.1), around(0.8, 0.2), around(0.3, 0.3), 0.0, around(0.2, 0.2), around(0.4, 0.3),
             around(0.4, 0.3)};
        break;
    case Character::ForestHills:
        s = {around(0.45, 0.15), 0.0, around(0.9, 0.1), 0.0, around(0.1, 0.1), around(0.6, 0.3), around(0.5, 0.3)};
        break;
    case Character::Town:
        s = {around(0.3, 0.2), 0.0, around(0.2, 0.2), around(0.85, 0.15), around(0.3, 0.3), around(0.3, 0.2),
             around(0.5, 0.4)};
        break;
    case Character::Lake:
        s = {around(0.65, 0.25), around(0.4, 0.4), around(0.5, 0.3), 0.0, around(0.9, 0.1), around(0.5, 0.3),
             around(0.4, 0.3)};
        break;
    case Character::MistyValleys:
        s = {around(0.6, 0.2), around(0.2, 0.2), around(0.6, 0.3), 0.0, 0.0, around(0.95, 0.05), around(0.3, 0.3)};
        break;
    case Character::Plain:
    case Character::Count:
        s = {around(0.15, 0.15), 0.0, around(0.4, 0.3), around(0.15, 0.15), around(0.3, 0.3), around(0.3, 0.3),
             around(0.8, 0.2)};
        break;
    }
    return s;
}

Scenery blend(const Scenery& a, const Scenery& b, double t)
{
    auto mix = [t](double u, double v) { return u + (v - u) * t; };
    return {mix(a.relief, b.relief), mix(a.snow, b.snow),   mix(a.forest, b.forest), mix(a.city, b.city),
            mix(a.water, b.water),   mix(a.mist, b.mist), mix(a.cloud, b.cloud)};
}

constexpr int kShortest = 700;
constexpr int kLongest = 1600;
constexpr int kBlendHalfWidth = 260;

}  // namespace

std::vector<Scenery> plan_scenery(int width, uint64_t seed)
{
    Random random(seed);
    // Stretch boundaries and their sceneries; never the same character twice in a row.
    std::vector<int> starts{-kLongest};
    std::vector<Scenery> sceneries;
    // Count stands for no character yet, so the first stretch may become any of them.
    auto previous = Character::Count;
    // Stretches are shorter than 1,600 columns, so running this far past the width ensures that
    // the last column's stretch still has a right neighbour to blend with.
    while (starts.back() < width + kLongest) {
        Character next = previous;
        while (next == previous) {
            next = static_cast<Character>(random.below(static_cast<uint32_t>(Character::Count)));
        }
        previous = next;
        sceneries.push_back(sketch(next, random));
        starts.push_back(starts.back() + kShortest + static_cast<int>(random.below(kLongest - kShortest)));
    }

    std::vector<Scenery> columns(static_cast<size_t>(width));
    size_t stretch = 0;
    for (int x = 0; x < width; ++x) {
        while (starts[stretch + 1] <= x) {
            ++stretch;
        }
        // Blend with the neighbour across the nearer boundary.
        const int to_end = starts[stretch + 1] - x;
        const int from_start = x - starts[stretch];
        if (to_end < kBlendHalfWidth) {
            // Both sides approach 0.5 at the boundary, so they meet there. The shortest stretch,
            // 700, exceeds two blend widths of 260, so the two zones never overlap.
            const double t = smooth_step01(0.5 - 0.5 * to_end / double(kBlendHalfWidth));
            columns[x] = blend(sceneries[stretch], sceneries[stretch + 1], t);
        } else if (from_start < kBlendHalfWidth && stretch > 0) {
            const double t = smooth_step01(0.5 - 0.5 * from_start / double(kBlendHalfWidth));
            columns[x] = blend(sceneries[stretch], sceneries[stretch - 1], t);
        } else {
            columns[x] = sceneries[stretch];
        }
    }
    return columns;
}
