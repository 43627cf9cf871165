/*
 * Turns scenery strengths into outlines: tree crowns and town roofs as heights per column, which
 * the caller sets on its own ground line. Both generators walk from left to right with a random
 * step and place a tree or building with a chance that follows the local strength. The window
 * functions work from a finished building alone and store nothing.
 */
#include "make_images/silhouettes.h"

#include <algorithm>
#include <cmath>

#include "common/noise.h"
#include "common/random.h"

namespace {

constexpr int kWindowPitchX = 5;
constexpr int kWindowPitchY = 7;

double smoothstep01_between(double a, double b, double v)
{
    return smooth_step01(std::clamp((v - a) / (b - a), 0.0, 1.0));
}

// Tree shapes: the height a tree adds over the canopy at distance d from
// its centre, 0 at its edge.
double conifer(double d, double half_width, double height)
{
    // A cone in three tiers, each a little wider than the one above.
    const double across = std::abs(d) / half_width;
    if (across >= 1.0) {
        return 0.0;
    }
    const double cone = height * (1.0 - across);
    // Runs from 0 to 1 within each third of the height and is cut from the cone. Halfway out on a
    // tree 12 high: the cone is 6, the tier 0.5, the result 6 - 0.45 = 5.55.
    const double tier = std::fmod(cone / height * 3.0, 1.0);
    return std::max(0.0, cone - 0.15 * height * tier * across);
}

double broadleaf(double d, double half_width, double height)
{
    // A round crown.
    const double across = std::abs(d) / half_width;
    if (across >= 1.0) {
        return 0.0;
    }
    return height * std::sqrt(1.0 - across * across);
}

}  // namespace

std::vector<double> tree_line(const std::vector<Scenery>& scenery, double size, uint64_t seed)
{
    const int width = static_cast<int>(scenery.size());
    std::vector<double> crowns(scenery.size(), 0.0);
    // A dense forest shows as a closed canopy with single crowns above it.
    for (int c = 0; c < width; ++c) {
        const double forest = scenery[c].forest;
        const double patchy = value_noise(c / 90.0, seed ^ 0xCA40ull);
        // The noise breaks the canopy into patches. A forest of 0.25 stays below the 0.35
        // threshold everywhere, so thin woods have single trees only.
        crowns[c] = size * 0.55 * smoothstep01_between(0.35, 0.8, forest * (0.6 + 0.7 * patchy));
    }
    Random random(seed);
    // Starts and ends one tree size outside the picture, so crowns rooted beyond an edge still
    // reach in. The lookup column is clamped for that reason.
    double x = -size;
    while (x < width + size) {
        const int column = std::clamp(static_cast<int>(x), 0, width - 1);
        const double density = scenery[column].forest;
        const double height = size * random.uniform(0.35, 0.8) * (0.5 + 0.5 * density);
        // A slow noise makes the choice, so pointed and round trees form stands instead of
        // alternating.
        const bool pointed = value_noise(x / 700.0, seed ^ 0xC0F1ull) < 0.55;
        const double half_width = pointed ? height * random.uniform(0.3, 0.42) : height * random.uniform(0.7, 1.1);
        // Below a density of about 0.08 nothing grows; above about 0.92 every position gets a
        // tree.
        if (random.uniform() < density * 1.2 - 0.1) {
            const double base = crowns[column];
            const int first = std::max(0, static_cast<int>(std::floor(x - half_width)));
            const int last = std::min(width - 1, static_cast<int>(std::ceil(x + half_width)));
            for (int c = first; c <= last; ++c) {
                const double d = c + 0.5 - x;
                const double h = pointed ? conifer(d, half_width, height) : broadleaf(d, half_width, height);
                if (h > 0.0) {
                    // The crown starts at 0.7 of the outline already at its trunk, and the maximum
                    // keeps whatever is taller.
                    crowns[c] = std::max(crowns[c], base * 0.7 + h);
                }
            }
        }
        // The added 1.0 keeps the walk moving even when trees are tiny.
        x += half_width * random.uniform(0.5, 1.3) + 1.0;
    }
    return crowns;
}

Skyline town_skyline(const std::vector<Scenery>& scenery, double size, uint64_t seed)
{
    const int width = static_cast<int>(scenery.size());
    Skyline skyline;
    skyline.building_at.assign(scenery.size(), -1);
    skyline.height.assign(scenery.size(), 0.0);
    Random random(seed);
    int x = 0;
    while (x < width) {
        // For a size of 118 rows the bound is 82, which gives widths from 8 to 89 columns.
        const int wide = 8 + static_cast<int>(random.below(static_cast<uint32_t>(size * 0.7)));
        const double city = scenery[x].city;
        // Tall towers gather where a slow noise peaks: the town centres.
        const double centre = std::pow(value_noise(x / 260.0, seed ^ 0x70C0ull), 2.0);
        Building b;
        b.left = x;
        b.right = std::min(width - 1, x + wide - 1);
        b.height = size * city * random.uniform(0.25, 0.7) * (0.5 + 1.6 * centre);
        b.key = random.next();
        const double roof = random.uniform();
        // About 15 percent of roofs carry a mast, another 15 percent a point, and the rest are
        // flat.
        if (roof < 0.15) {
            b.spire = static_cast<int>(b.height * random.uniform(0.2, 0.5));
            b.mast = true;
        } else if (roof < 0.3) {
            b.spire = static_cast<int>(wide * random.uniform(0.3, 0.8));
        }
        // All of the building's values are drawn before this test. A rejected plot stays open
        // ground, with index -1 and height 0.
        if (random.uniform() < city * 1.4 && b.height > 4.0) {
            const int index = static_cast<int>(skyline.buildings.size());
            skyline.buildings.push_back(b);
            const double middle = 0.5 * (b.left + b.right);
            const double half = 0.5 * (b.right - b.left + 1);
            for (int c = b.left; c <= b.right; ++c) {
                double top = b.height;
                if (b.mast) {
                    // The limit 0.6 gives a mast one column on odd widths and two on even ones,
                    // where the middle falls between columns.
                    top += std::abs(c - middle) < 0.6 ? b.spire : 0.0;
                } else if (b.spire > 0) {
                    top += b.spire * std::max(0.0, 1.0 - std::abs(c + 0.5 - middle) / half);
                }
                skyline.height[c] = top;
                skyline.building_at[c] = index;
            }
        }
        x += wide + static_cast<int>(random.below(4));
    }
    return skyline;
}

bool is_window(const Building& building, int u, int v)
{
    const int wide = building.right - building.left + 1;
    // Windows are 2 columns wide in every 5 and 3 rows high in every 7, kept clear of the walls,
    // the roof line and the foot.
    return u >= 2 && u < wide - 2 && v >= 3 && v < building.height - 2 && u % kWindowPitchX < 2 &&
           v % kWindowPitchY >= 2 && v % kWindowPitchY <= 4;
}

bool is_lit(const Building& building, int u, int v, double lit)
{
    // Dividing by the pitch gives the window's cell, so all its samples agree: u = 5 and 6 with v
    // = 9 to 11 all fall in cell (1, 1).
    return lattice_value(building.key, u / kWindowPitchX, v / kWindowPitchY) < lit;
}
