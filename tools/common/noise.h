// Deterministic lattice noise for procedural pictures: smooth value noise in
// one and two dimensions and fractal sums of it. All results lie in [0, 1).
#pragma once

#include <cmath>
#include <cstdint>

// Spreads every input bit over the whole word: the shifts fold high bits down and the odd
// multipliers carry low bits up. Each step can be undone, so two different inputs never give the
// same result.
inline uint64_t mix_bits(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline double lattice_value(uint64_t seed, int64_t i, int64_t j = 0)
{
    // The two coordinates have different odd multipliers, so that (1, 2) and (2, 1) do not share a
    // key. Negative coordinates wrap to large unsigned values, which is well defined.
    const uint64_t key = mix_bits(seed ^ mix_bits(static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull +
                                                  static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full));
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The largest
    // result is therefore 1 - 2^-53, never 1.
    return static_cast<double>(key >> 11) * (1.0 / 9007199254740992.0);
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a kink.
inline double smooth_step01(double t) { return t * t * (3.0 - 2.0 * t); }

inline double value_noise(double x, uint64_t seed)
{
    // floor, unlike a cast, also rounds negative positions down: x = -0.25 belongs to cell -1 at
    // 0.75 of its width, where a cast would give cell 0.
    const double cell = std::floor(x);
    const auto i = static_cast<int64_t>(cell);
    const double t = smooth_step01(x - cell);
    const double a = lattice_value(seed, i), b = lattice_value(seed, i + 1);
    return a + (b - a) * t;
}

inline double value_noise(double x, double y, uint64_t seed)
{
    const double cx = std::floor(x), cy = std::floor(y);
    const auto i = static_cast<int64_t>(cx);
    const auto j = static_cast<int64_t>(cy);
    const double tx = smooth_step01(x - cx), ty = smooth_step01(y - cy);
    const double a = lattice_value(seed, i, j), b = lattice_value(seed, i + 1, j);
    const double c = lattice_value(seed, i, j + 1), d = lattice_value(seed, i + 1, j + 1);
    // Blends along x on the cell's two rows, then along y between the two results.
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Sum of octaves, each twice the frequency and `gain` times the weight of the
// one before, normalised back to [0, 1).
inline double fractal_noise(double x, uint64_t seed, int octaves, double gain = 0.5)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed; with a shared one, all octaves would take the same lattice
        // value at x = 0. octaves must be at least 1, since total is the divisor: three octaves at
        // gain 0.5 give 1.75.
        sum += weight * value_noise(x, seed + static_cast<uint64_t>(o) * 0x51ED27ull);
        total += weight;
        weight *= gain;
        x *= 2.0;
    }
    return sum / total;
}

inline double fractal_noise(double x, double y, uint64_t seed, int octaves, double gain = 0.5)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * value_noise(x, y, seed + static_cast<uint64_t>(o) * 0x51ED27ull);
        total += weight;
        weight *= gain;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / total;
}

// Sharp-crested noise for mountain ridges: 1 - |2n - 1| per octave.
inline double ridged_noise(double x, uint64_t seed, int octaves, double gain = 0.5)
{
    double sum = 0.0, weight = 1.0, total = 0.0;
    for (int o = 0; o < octaves; ++o) {
        const double n = value_noise(x, seed + static_cast<uint64_t>(o) * 0x3C6EF3ull);
        // Folds the noise at one half: n = 0.5 gives the crest, 1, while 0.25 and 0.75 both give
        // 0.5.
        sum += weight * (1.0 - std::abs(2.0 * n - 1.0));
        total += weight;
        weight *= gain;
        x *= 2.0;
    }
    return sum / total;
}
