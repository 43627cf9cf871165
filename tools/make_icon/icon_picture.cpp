/*
 * Draws the icon from formulas over a unit square, u to the right and v downwards, so every size
 * shows the same picture. draw_icon takes a grid of sample points in each pixel, drops those
 * outside the rounded tile and averages the colours that sample gives for the rest. The share of
 * points inside the tile becomes the pixel's alpha.
 */
#include "tools/make_icon/icon_picture.h"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubsamples = 4;  // per axis, for smooth edges at 16 px
constexpr double kCornerRadius = 0.18;
constexpr double kStripeTop = 0.70;
constexpr double kStripeBottom = 0.82;

struct Colour {
    double r, g, b;
};

bool inside_tile(double u, double v)
{
    // The clamp finds the nearest point of the square inset by the corner radius, so only the
    // corners are curved. (0.02, 0.02) has a squared distance of 0.0512, above 0.0324, and is
    // outside; (0.02, 0.5) has 0.0256 and is inside.
    const double cu = std::clamp(u, kCornerRadius, 1.0 - kCornerRadius);
    const double cv = std::clamp(v, kCornerRadius, 1.0 - kCornerRadius);
    const double du = u - cu;
    const double dv = v - cv;
    return du * du + dv * dv <= kCornerRadius * kCornerRadius;
}

// Height of the ridge line (0 top, 1 bottom) at horizontal position u.
double ridge_line(double u)
{
    // The three amplitudes add up to 0.175, so the ridge stays between 0.325 and 0.675. That keeps
    // it above the stripe and keeps the divisor 1 - ridge in landscape_level well away from 0.
    return 0.50 - 0.10 * std::sin(2 * kPi * (1.2 * u + 0.15)) - 0.05 * std::sin(2 * kPi * (2.9 * u + 0.4)) -
           0.025 * std::sin(2 * kPi * (6.7 * u + 0.8));
}

// Grey level of the landscape: a dim sky, then rock that is brightest at the
// ridge and darkens towards the foot of the picture.
double landscape_level(double u, double v)
{
    const double ridge = ridge_line(u);
    if (v < ridge) return 28.0 + 20.0 * v;
    const double depth = (v - ridge) / (1.0 - ridge);
    const double texture = 12.0 * std::sin(2 * kPi * (9.0 * u + 5.0 * v));
    return std::clamp(215.0 - 140.0 * depth + texture, 0.0, 255.0);
}

Colour sample(double u, double v)
{
    const double level = landscape_level(u, v);
    // Red is lifted by 60 while green and blue drop to 12 percent: level 100 becomes 160, 12, 12.
    if (v >= kStripeTop && v < kStripeBottom) return {std::min(255.0, 60.0 + level), level * 0.12, level * 0.12};
    return {level, level, level};
}

uint8_t to_byte(double value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

}  // namespace

std::vector<Rgba> draw_icon(int size)
{
    std::vector<Rgba> pixels(static_cast<size_t>(size) * size);
    const double step = 1.0 / (size * kSubsamples);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum{0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < kSubsamples; ++sy) {
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    const double u = (x * kSubsamples + sx + 0.5) * step;
                    const double v = (y * kSubsamples + sy + 0.5) * step;
                    if (!inside_tile(u, v)) continue;
                    const Colour c = sample(u, v);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    ++covered;
                }
            }
            Rgba& out = pixels[static_cast<size_t>(y) * size + x];
            // Also keeps the averages below from dividing by 0.
            if (covered == 0) {
                out = {0, 0, 0, 0};
                continue;
            }
            // Colour is divided by the covered points only, so edge pixels are not darkened; alpha
            // alone carries the coverage. 8 of 16 points give 127.5, rounded to 128.
            out = {to_byte(sum.r / covered), to_byte(sum.g / covered), to_byte(sum.b / covered),
                   to_byte(255.0 * covered / (kSubsamples * kSubsamples))};
        }
    }
    return pixels;
}

}  // namespace icon
