/*
 * Draws ten digits as bars of ink on one strip and searches for a grain seed that gives a wanted
 * compressed size. make_digit_strip takes the ink mask and draws one random number per ink sample,
 * row by row. find_digit_strip_seed does this for one seed after another, measures each strip with
 * digit_strip_rle_bytes and then checks the mix of ink values. The bars, the order of the draws
 * and the generator together decide what a seed yields, so changing one of them makes a seed found
 * earlier meaningless.
 */
#include "make_images/digit_strip.h"

#include <array>
#include <cmath>
#include <span>

#include "common/random.h"
#include "pcx/pcx_writer.h"

namespace {

// One bar of a glyph, inclusive ranges in cell coordinates.
struct Bar {
    int digit, row0, row1, col0, col1;
};

constexpr int kLeft0 = 2, kLeft1 = 6, kCentre0 = 16, kCentre1 = 20, kRight0 = 31, kRight1 = 35;

constexpr std::array kBars = {
    Bar{0, 0, 4, 2, 35}, Bar{0, 5, 24, kLeft0, kLeft1}, Bar{0, 5, 24, kRight0, kRight1}, Bar{0, 25, 29, 2, 35},
    Bar{1, 0, 29, kCentre0, kCentre1},
    Bar{2, 0, 4, 2, 35}, Bar{2, 5, 14, kRight0, kRight1}, Bar{2, 15, 24, kLeft0, kLeft1}, Bar{2, 25, 29, 2, 35},
    Bar{3, 0, 4, 2, 35}, Bar{3, 12, 16, 2, 35}, Bar{3, 25, 29, 2, 35},
    Bar{4, 0, 11, kLeft0, kLeft1}, Bar{4, 0, 11, kRight0, kRight1}, Bar{4, 12, 16, 2, 35},
    Bar{4, 17, 29, kRight0, kRight1},
    Bar{5, 0, 4, 2, 35}, Bar{5, 5, 14, kLeft0, kLeft1}, Bar{5, 15, 24, kRight0, kRight1}, Bar{5, 25, 29, 2, 35},
    Bar{6, 0, 11, kLeft0, kLeft1}, Bar{6, 12, 16, 2, 35}, Bar{6, 17, 24, kLeft0, kLeft1}, Bar{6, 25, 29, 2, 35},
    Bar{7, 0, 4, 2, 35}, Bar{7, 5, 29, kRight0, kRight1},
    Bar{8, 0, 4, 2, 35}, Bar{8, 5, 24, kCentre0, kCentre1}, Bar{8, 25, 29, 2, 35},
    Bar{9, 0, 4, 2, 35}, Bar{9, 5, 11, kRight0, kRight1}, Bar{9, 12, 16, 2, 35}, Bar{9, 17, 29, kRight0, kRight1},
};

// Each ink sample is drawn on its own: 164, 165 or 166 with weights 1/4,
// 1/2, 1/4, which gives the print a fine grain.
uint8_t draw_ink(Random& random)
{
    // Four equally likely outcomes: 0 gives 164, 3 gives 166, and both 1 and 2 give 165.
    const uint32_t quarter = random.below(4);
    return quarter == 0 ? 164 : quarter == 3 ? 166 : 165;
}

}  // namespace

std::vector<bool> digit_strip_ink_mask()
{
    std::vector<bool> mask(kStripWidth * kStripHeight, false);
    for (const Bar& bar : kBars) {
        for (int y = bar.row0; y <= bar.row1; ++y) {
            for (int x = bar.col0; x <= bar.col1; ++x) {
                // The digit selects the cell: column 2 of digit 3 is strip column 3 * 38 + 2 =
                // 116. The last inked column is 9 * 38 + 35 = 377; the strip beyond it stays
                // background.
                mask[y * kStripWidth + bar.digit * kGlyphCellWidth + x] = true;
            }
        }
    }
    return mask;
}

std::vector<uint8_t> make_digit_strip(uint64_t ink_seed)
{
    const std::vector<bool> ink = digit_strip_ink_mask();
    std::vector<uint8_t> strip(kStripWidth * kStripHeight, kStripBackground);
    Random random(ink_seed);
    for (size_t i = 0; i < strip.size(); ++i) {
        // Background samples draw no number, so the random sequence advances with the ink alone.
        if (!ink[i]) {
            continue;
        }
        strip[i] = draw_ink(random);
    }
    // Column 38 is the first column of digit 1's cell, which has no ink, so the mark leaves the
    // ink counts unchanged.
    strip[kStripMarkRow * kStripWidth + kStripMarkColumn] = kStripMark;
    return strip;
}

size_t digit_strip_rle_bytes(const std::vector<uint8_t>& strip)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < kStripHeight; ++y) {
        encode_pcx_row(std::span(strip).subspan(y * kStripWidth, kStripWidth), out);
    }
    return out.size();
}

uint64_t find_digit_strip_seed(size_t rle_bytes, uint64_t max_seeds)
{
    // Seeds start at 1, which leaves 0 free as the result for a search without success.
    for (uint64_t seed = 1; seed <= max_seeds; ++seed) {
        const std::vector<uint8_t> strip = make_digit_strip(seed);
        if (digit_strip_rle_bytes(strip) != rle_bytes) {
            continue;
        }
        std::array<int, 3> counts{};
        int total = 0;
        for (uint8_t v : strip) {
            // Background 255 and the mark 0 fall outside this range, so total counts ink only. It
            // is never 0, because the bars do not depend on the seed.
            if (v >= 164 && v <= 166) {
                ++counts[v - 164];
                ++total;
            }
        }
        const double low = double(counts[0]) / total, mid = double(counts[1]) / total,
                     high = double(counts[2]) / total;
        // Each share may be off by less than 0.02: 0.24 passes as a quarter, 0.28 does not.
        if (std::abs(low - 0.25) < 0.02 && std::abs(mid - 0.5) < 0.02 && std::abs(high - 0.25) < 0.02) {
            return seed;
        }
    }
    return 0;
}
