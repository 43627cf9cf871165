/*
 * Renders a landscape as grey values, nominally 0 to 1, and turns them into bytes at the very end.
 * The painter first works out everything that depends on neighbouring columns: scenery, bare land,
 * fog tops, tree crests, town and lights. It then fills one column at a time from back to front,
 * with sky, the far ranges, the lake and the near ranges blended over the same buffer. That order
 * carries meaning, because the lake mirrors whatever the buffer holds when its turn comes.
 */
#include "make_images/panorama.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "common/noise.h"
#include "common/random.h"
#include "make_images/scenery.h"
#include "make_images/silhouettes.h"

namespace {

constexpr int kRanges = 6;  // from the farthest to the nearest

// Where each range lies, as fractions of the picture height, and how wide its
// hills are in columns.
struct RangeShape {
    double base;       // lowest crest line
    double amplitude;  // how far the crests may rise above it
    double period;     // columns per noise lattice step
    // Given for a picture 539 rows high; the painter scales it to the actual height.
    double tree_size;  // typical tree height in rows, 0 for none
};
constexpr std::array<RangeShape, kRanges> kRangeShapes = {{
    {0.52, 0.40, 760, 0},
    {0.57, 0.33, 560, 0},
    {0.63, 0.24, 400, 0},
    {0.69, 0.16, 300, 8},
    {0.79, 0.14, 210, 15},
    {0.90, 0.12, 150, 28},
}};
// Buildings stand on this range, and it and its neighbours from range 2 forward are flattened
// where there is a city.
constexpr int kTownRange = 3;
constexpr int kFirstShoreRange = 4;  // ranges from here on give way to the lake
// Range 3 has its lowest crest at 0.69 of the height, just above this line, so the far land meets
// the water without a gap.
constexpr double kWaterLine = 0.71;

// Greys from 0 for black to 1 for full light, except lit_share, which is the fraction of windows
// that are lit.
struct Palette {
    double sky_top, sky_horizon, cloud_light, cloud_shade;
    std::array<double, kRanges> range;
    double mist, snow, wall, window_dark, window_lit, lit_share, star, sun;
};

// The values are matched to the fields by position, so a new field in the middle shifts all that
// follow. The range greys darken from far to near, which gives the depth.
constexpr Palette kDay = {0.50, 0.90, 0.97, 0.62, {0.76, 0.66, 0.54, 0.42, 0.25, 0.07}, 0.88, 0.97,
                          0.47, 0.30, 0.62, 0.15, 0.0, 1.0};
constexpr Palette kNight = {0.12, 0.52, 0.78, 0.30, {0.46, 0.37, 0.29, 0.21, 0.13, 0.06}, 0.62, 0.80,
                            0.10, 0.07, 1.0, 0.45, 0.95, 1.0};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// The edges may be given in falling order: smoothstep(0.62, 0.35, v) starts from 0 at v = 0.62 and
// is complete at 0.35. Equal edges would divide by zero.
double smoothstep(double a, double b, double v) { return smooth_step01(clamp01((v - a) / (b - a))); }
double mix(double a, double b, double t) { return a + (b - a) * t; }

// The mean of the values within `reach` of each element.
std::vector<double> running_mean(const std::vector<double>& values, int reach)
{
    const int n = static_cast<int>(values.size());
    // With prefix sums the cost per element does not depend on the reach.
    std::vector<double> prefix(values.size() + 1, 0.0);
    for (int i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + values[i];
    }
    std::vector<double> means(values.size());
    for (int i = 0; i < n; ++i) {
        // The window is cut short at both ends and divided by its true size: {2, 4, 9} with reach
        // 1 gives 3, 5 and 6.5.
        const int lo = std::max(0, i - reach), hi = std::min(n, i + reach + 1);
        means[i] = (prefix[hi] - prefix[lo]) / (hi - lo);
    }
    return means;
}

// The sun by day or the moon by night; the radius is in samples.
struct Light {
    int column;
    double row;
    double radius;
};

class Painter {
public:
    // Each part gets its own seed derived from the style's, so that scenery, town, trees and
    // lights draw from separate sequences.
    Painter(const PanoramaStyle& style)
        : style_(style), palette_(style.night ? kNight : kDay), w_(style.width), h_(style.height),
          scenery_(plan_scenery(style.width, style.seed ^ 0x5CE7Eull)),
          town_(town_skyline(scenery_, 0.22 * style.height, style.seed ^ 0x70E7ull))
    {
        for (int r = 0; r < kRanges; ++r) {
            terrain_[r] = terrain_line(r);
            // The mean over up to 81 columns smooths the land, so narrow ridges stand out above
            // the fog while hollows lie in it.
            fog_tops_[r] = running_mean(terrain_[r], 40);
            crests_[r] = terrain_[r];
            const double tree_size = kRangeShapes[r].tree_size * h_ / 539.0;
            if (tree_size > 0) {
                const std::vector<double> trees = tree_line(scenery_, tree_size, style_.seed + 0x7EEull * (r + 1));
                for (int x = 0; x < w_; ++x) {
                    // Rows count downwards, so taller trees mean a smaller row number.
                    crests_[r][x] -= trees[x];
                }
            }
        }
        Random random(style.seed ^ 0x5077ull);
        // The first light lies 200 to 1,200 columns in, so a narrow picture may have none; a wide
        // one gets several, far apart.
        for (double x = random.uniform(200, 1200); x < w_; x += random.uniform(1800, 3200)) {
            lights_.push_back({static_cast<int>(x), h_ * random.uniform(0.08, 0.3), h_ * random.uniform(0.025, 0.04)});
        }
    }

    void paint(std::vector<double>& picture) const
    {
        std::vector<double> column(static_cast<size_t>(h_));
        for (int x = 0; x < w_; ++x) {
            paint_column(x, column);
            for (int y = 0; y < h_; ++y) {
                // The cast widens the product before it can overflow an int.
                picture[size_t(y) * w_ + x] = column[y];
            }
        }
    }

private:
    // The line of the bare land of range r, in rows from the top.
    std::vector<double> terrain_line(int r) const
    {
        const RangeShape& shape = kRangeShapes[r];
        const uint64_t seed = style_.seed + 0x1000ull * (r + 1);
        std::vector<double> line(static_cast<size_t>(w_));
        for (int x = 0; x < w_; ++x) {
            const Scenery& s = scenery_[x];
            const double u = x / shape.period;
            // Two noise fields over the same positions give round hills and sharp ridges; the
            // relief decides the mixture.
            const double rolling = smoothstep(0.2, 0.8, fractal_noise(u, seed, 6, 0.5));
            const double jagged = std::pow(smoothstep(0.3, 0.85, ridged_noise(u, seed ^ 0xA1Bull, 7, 0.5)), 1.5);
            const double flat = r >= kTownRange - 1 ? 1.0 - 0.8 * s.city : 1.0;
            // Relief also sets the height: at 0 only a quarter of the rolling hills remains, at 1
            // the jagged ridges rise fully. A full city keeps a fifth of the rise.
            const double rise = mix(rolling, jagged, s.relief) * (0.25 + 0.75 * s.relief) * flat;
            double top = h_ * (shape.base - shape.amplitude * rise);
            // The shift is sized for the highest crest: base - amplitude + 1.02 - base + amplitude
            // = 1.02, just outside the picture, so even a full rise disappears under a wide lake.
            if (r >= kFirstShoreRange) {
                // Sink below the picture's foot where the lake opens.
                top += h_ * (1.02 - shape.base + shape.amplitude) * smoothstep(0.15, 0.85, s.water);
            }
            line[x] = top;
        }
        return line;
    }

    // Builds the sky from the gradient, then lights, stars and clouds, so that clouds cover the
    // lights and stars behind them.
    double sky(int x, int y, const Scenery& s) const
    {
        const double horizon = h_ * 0.66;
        const double t = std::pow(clamp01(y / horizon), 1.3);
        double v = mix(palette_.sky_top, palette_.sky_horizon, t);

        for (const Light& light : lights_) {
            const double dx = x - light.column, dy = y - light.row;
            const double d = std::sqrt(dx * dx + dy * dy);
            // At 12 radii the glow has dropped to exp(-4.8), under 0.01 of its peak, so stopping
            // there leaves no visible rim.
            if (d < light.radius * 12) {
                v += (style_.night ? 0.12 : 0.10) * std::exp(-d / (light.radius * 2.5));
                // The disc fades in over its outer 1.5 samples, which smooths its edge.
                v = d < light.radius ? mix(v, palette_.sun, smoothstep(light.radius, light.radius - 1.5, d)) : v;
            }
        }
        if (style_.night) {
            // One value per sample both selects a star and sets its brightness: 0.0006 gives 0.45
            // + 0.275 = 0.725 of the star grey, before the fade towards the horizon.
            const double star = lattice_value(style_.seed ^ 0x57A2ull, x, y);
            if (star < 0.0012) {
                v = std::max(v, palette_.star * (0.45 + 0.55 * star / 0.0012) * (1.0 - t));
            }
        }

        // Clouds: stretched fractal noise over a threshold set by the cover;
        // cloud with more cloud above it lies in its own shade.
        const double cx = x / 330.0, cy = y / 60.0;
        const uint64_t seed = style_.seed ^ 0xC10Dull;
        const double density = fractal_noise(cx, cy, seed, 6);
        // Clouds fade in over the top 15 percent of the picture and are gone below 62 percent.
        const double band = smoothstep(0.0, 0.15, y / double(h_)) * smoothstep(0.62, 0.35, y / double(h_));
        // Full cloud cover lowers the threshold from 0.66 to 0.38, so more of the noise counts as
        // cloud.
        const double threshold = 0.66 - 0.28 * s.cloud;
        const double cover = smoothstep(threshold, threshold + 0.12, density) * band;
        if (cover > 0.0) {
            // The same noise 0.18 * 60, about 11 rows higher up; the seed must match or the shade
            // would belong to other clouds.
            const double above = fractal_noise(cx, cy - 0.18, seed, 4);
            const double shade = smoothstep(-0.02, 0.12, above - density) * smoothstep(threshold, threshold + 0.2, above);
            const double cloud = mix(palette_.cloud_light, palette_.cloud_shade, shade);
            v = mix(v, cloud, cover * 0.95);
        }
        return v;
    }

    double ground(int r, int x, int y, double top, const Scenery& s) const
    {
        const double depth = y - top;
        // Slopes that face the light (rising to the right) are brighter. The
        // slope is taken over a span that widens below the crest, so the
        // shading spreads down in broad spurs and fades.
        const int reach = 3 + static_cast<int>(std::max(0.0, y - terrain_[r][x]) * 0.7);
        // At 40 rows below the bare crest the reach is 3 + 28 = 31 columns to each side. The
        // indices are held inside the picture at its edges.
        const double slope = (terrain_[r][std::min(x + reach, w_ - 1)] - terrain_[r][std::max(x - reach, 0)]) /
                             (2.0 * reach);
        double v = palette_.range[r];
        const double lit = style_.night ? 0.4 : 1.0;
        // The slope is negated because land rising to the right has falling row numbers. The
        // effect weakens on nearer ranges and ends 0.3 of the height below the crest.
        v += lit * std::clamp(-slope * 0.1, -0.10, 0.10) * (1.0 - r / 8.0) * smoothstep(h_ * 0.3, 0.0, depth);
        // Gullies and rock on the big ranges, foliage grain on the near ones.
        if (r < 3) {
            const double rock = smoothstep(0.55, 0.95, s.relief) * smoothstep(h_ * 0.15, 0.0, depth);
            v += lit * 0.08 * rock * (fractal_noise(x / 9.0, y / 13.0, style_.seed + r, 3) - 0.5);
            // Snow above a ragged snow line high on the range.
            const RangeShape& shape = kRangeShapes[r];
            // More snow brings the line further down: on range 0 it lies at about 0.27 of the
            // height for a trace of snow and 0.32 for full snow.
            const double snow_line = h_ * (shape.base - shape.amplitude * (0.62 - 0.12 * s.snow)) +
                                     14.0 * (fractal_noise(x / 11.0, style_.seed ^ 0x5E0ull, 3) - 0.5);
            const double snow = s.snow * smoothstep(snow_line + 2.0, snow_line - 2.0, y);
            v = mix(v, palette_.snow + 0.3 * std::clamp(-slope * 0.06, -0.15, 0.03), snow);
        } else {
            v += lit * 0.05 * (fractal_noise(x / 3.0, y / 3.0, style_.seed + r, 2) - 0.5);
        }
        // Fog rising out of the valley below the land (not the tree tops).
        const double fog_depth = h_ * (0.05 + 0.025 * r);
        // Fog thickens downwards from the smoothed land line. Its ceiling is 0.6 on the farthest
        // range, 0.89 on the next, then falls to 0.65 on the nearest, which stays clearest.
        const double fog = s.mist * smoothstep(0.0, fog_depth, y - fog_tops_[r][x]) * (r == 0 ? 0.6 : 0.95 - 0.06 * r);
        return mix(v, palette_.mist, fog);
    }

    // Needs a column with a building, since building_at is used as an index unchecked; paint_range
    // calls it only for such columns.
    double building(int x, int y, double roof, const Scenery& s) const
    {
        const Building& b = town_.buildings[town_.building_at[x]];
        const int u = x - b.left;
        const int v = static_cast<int>(y - roof);
        // The right half is a little darker, so the block reads as two faces.
        double tone = palette_.wall * ((u * 2 < b.right - b.left) ? 1.0 : 0.85);
        if (v >= 0 && is_window(b, u, v)) {
            tone = is_lit(b, u, v, palette_.lit_share) ? palette_.window_lit : palette_.window_dark;
        }
        const double fog_depth = h_ * 0.2;
        return mix(tone, palette_.mist, s.mist * smoothstep(0.0, fog_depth, y - roof) * 0.8);
    }

    void paint_range(int r, int x, std::vector<double>& column) const
    {
        const Scenery& s = scenery_[x];
        const double top = crests_[r][x];
        // With the roof at the picture's foot, y + 1 > roof never holds, so columns without a
        // building are painted as land alone.
        double roof = h_;
        if (r == kTownRange && town_.building_at[x] >= 0) {
            // Flat roofs: a building stands on the crest at its middle.
            const Building& b = town_.buildings[town_.building_at[x]];
            // The crest at the middle serves all columns of the building, which keeps its base
            // level on sloping ground; the height per column adds the spire or mast.
            roof = crests_[r][(b.left + b.right) / 2] - town_.height[x];
        }
        // A crest above the picture starts at row 0, and one sunk below the foot leaves the loop
        // nothing to paint.
        const int first = std::max(0, static_cast<int>(std::floor(std::min(top, roof))));
        for (int y = first; y < h_; ++y) {
            const bool in_building = y + 1 > roof;
            const double edge = in_building ? roof : top;
            // The share of the row below the edge softens the outline: an edge at 100.3 covers row
            // 100 by 0.7 and row 101 fully.
            const double cover = clamp01(y + 1 - edge);
            if (cover <= 0.0) {
                continue;
            }
            // Walls reach 6 rows below the crest, so they do not float where the ground dips;
            // further down the land is in front.
            const double v = in_building && y < top + 6 ? building(x, y, roof, s) : ground(r, x, y, top, s);
            column[y] = mix(column[y], v, cover);
        }
    }

    void paint_water(int x, std::vector<double>& column) const
    {
        const Scenery& s = scenery_[x];
        const double presence = smoothstep(0.15, 0.4, s.water);
        if (presence <= 0.0) {
            return;
        }
        // Only rows above this line are read and only rows from it downwards are written, so the
        // lake never mirrors itself.
        const int line = static_cast<int>(h_ * kWaterLine);
        for (int y = line; y < h_; ++y) {
            const double distance = y - line;
            const double ripple = (fractal_noise(x / 40.0, distance * distance / 90.0, style_.seed ^ 0x3A7ull, 2) - 0.5);
            // With the line at 382 and no ripple, row 382 shows row 381 and row 392 shows row 371.
            // The ripple shifts this more with growing distance.
            const int mirrored = std::clamp(static_cast<int>(line - distance - 1 + ripple * (2 + distance * 0.15)), 0,
                                            line - 1);
            double v = column[mirrored] * (style_.night ? 0.75 : 0.82);
            const double glint = value_noise(x / 9.0, distance / 1.5, style_.seed ^ 0x6117ull);
            v += (glint > 0.8 ? 0.08 : 0.0) * (style_.night ? 0.5 : 1.0);
            column[y] = mix(column[y], v, presence);
        }
    }

    void paint_column(int x, std::vector<double>& column) const
    {
        const Scenery& s = scenery_[x];
        for (int y = 0; y < h_; ++y) {
            column[y] = sky(x, y, s);
        }
        for (int r = 0; r < kRanges; ++r) {
            // The lake comes after the town range, which it must reflect, and before the shore
            // ranges, which must cover it.
            if (r == kFirstShoreRange) {
                paint_water(x, column);
            }
            paint_range(r, x, column);
        }
    }

    // Held by reference, so the style has to outlive the painter.
    const PanoramaStyle& style_;
    const Palette& palette_;
    int w_, h_;
    // Must stay declared before town_, which is initialised from it.
    std::vector<Scenery> scenery_;
    Skyline town_;
    std::array<std::vector<double>, kRanges> terrain_;  // bare land
    std::array<std::vector<double>, kRanges> crests_;   // land and trees
    std::array<std::vector<double>, kRanges> fog_tops_; // where the valley fog begins
    std::vector<Light> lights_;
};

}  // namespace

std::vector<uint8_t> make_panorama(const PanoramaStyle& style)
{
    // Checked before the sizes are multiplied, as a negative one would turn into a huge size_t.
    if (style.width <= 0 || style.height <= 0) {
        throw std::invalid_argument("panorama: width and height must be positive");
    }
    std::vector<double> picture(size_t(style.width) * style.height);
    Painter(style).paint(picture);
    std::vector<uint8_t> samples(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        // Glow and glints can push a value past 1, so it is clamped before scaling; 0.5 with a
        // brightest of 110 gives 55.
        samples[i] = static_cast<uint8_t>(std::lround(clamp01(picture[i]) * style.brightest));
    }
    return samples;
}
