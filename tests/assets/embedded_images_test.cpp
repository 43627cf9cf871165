// The three pictures as the build compiles them into the program: headers,
// run-length data, sizes, and what they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "common/files.h"
#include "expected_header.h"
#include "show/images/embedded_images.h"
#include "reference_pcx.h"

namespace {

// What one embedded picture should be. xmax and ymax are the last column and row, so image_a has
// 10191 columns and 539 rows. Its bytes_per_line of 10192 leaves one spare column, while the digit
// strip's 512 leaves none. size is a pointer that bytes_of follows when a test runs, so the table
// needs just the address.
struct Block {
    const char* name;
    const unsigned char* data;
    const int32_t* size;
    const char* file;  // as ombrix-make-images wrote it
    uint16_t xmax, ymax, bytes_per_line, resolution;
};

const std::array kBlocks = {
    Block{"image_a", embedded_image_a, &embedded_image_a_size, "image-a.pcx", 10190, 538, 10192, 96},
    Block{"image_b", embedded_image_b, &embedded_image_b_size, "image-b.pcx", 10192, 538, 10194, 96},
    Block{"digit_strip", embedded_digit_strip, &embedded_digit_strip_size, "digit-strip.pcx", 511, 31, 512, 72},
};

std::span<const uint8_t> bytes_of(const Block& b) { return {b.data, static_cast<size_t>(*b.size)}; }

// Decodes a picture on first use and keeps it, so the many tests and the per-sample strip_at calls
// share one decoding. The index is a position in kBlocks: 0 and 1 are the panoramas, 2 is the
// digit strip.
const DecodedPcx& decoded(int index)
{
    static std::array<DecodedPcx, 3> cache;
    static std::array<bool, 3> done{};
    if (!done[index]) {
        cache[index] = decode_reference_pcx(bytes_of(kBlocks[index]));
        done[index] = true;
    }
    return cache[index];
}

class EmbeddedBlock : public ::testing::TestWithParam<int> {
protected:
    const Block& block() const { return kBlocks[GetParam()]; }
};

TEST_P(EmbeddedBlock, IsTheGeneratedFileByteForByte)
{
    const std::vector<uint8_t> file = read_file(std::string(OMBRIX_GENERATED_IMAGES_DIR) + "/" + block().file);
    const auto embedded = bytes_of(block());
    // Must stop the test on a mismatch, because std::equal below reads as many embedded bytes as
    // the file has.
    ASSERT_EQ(embedded.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), embedded.begin()));
}

TEST_P(EmbeddedBlock, HasTheExpectedHeader)
{
    const auto expected = expected_header(block().xmax, block().ymax, block().bytes_per_line, block().resolution);
    const auto embedded = bytes_of(block());
    // Stops the test before the loop could index past the end of a short block.
    ASSERT_GT(embedded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(embedded[i], expected[i]) << "header byte " << i;
    }
}

TEST_P(EmbeddedBlock, DecodesCleanlyToBytesPerLineTimesRowsWithAZeroSpareColumn)
{
    const DecodedPcx& d = decoded(GetParam());
    EXPECT_TRUE(d.faults.empty()) << d.faults.front();
    EXPECT_EQ(d.bytes_per_line, block().bytes_per_line);
    EXPECT_EQ(d.rows, block().ymax + 1);
    ASSERT_EQ(d.samples.size(), size_t(block().bytes_per_line) * (block().ymax + 1));
    // For the panoramas this visits one column, such as 10191 of image_a. For the digit strip it
    // starts at 512 and visits none.
    for (int column = block().xmax + 1; column < d.bytes_per_line; ++column) {
        for (int row = 0; row < d.rows; ++row) {
            ASSERT_EQ(d.samples[size_t(row) * d.bytes_per_line + column], 0) << "row " << row;
        }
    }
    // One non-zero sample in column xmax is enough. It shows that the picture really reaches its
    // stated width and that the blank column lies after it.
    bool last_column_shown = false;
    for (int row = 0; row < d.rows; ++row) {
        last_column_shown = last_column_shown || d.samples[size_t(row) * d.bytes_per_line + block().xmax] != 0;
    }
    EXPECT_TRUE(last_column_shown) << "the picture's own last column has content";
}

INSTANTIATE_TEST_SUITE_P(Blocks, EmbeddedBlock, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(kBlocks[info.param].name); });

// ---- The panoramas ----

struct Range {
    // The limits start crossed over, so the first sample sets both. A window without samples would
    // leave low above high.
    uint8_t low = 255, high = 0;
};

Range range_of(const DecodedPcx& d, int first_column, int columns)
{
    Range r;
    for (int y = 0; y < d.rows; ++y) {
        for (int x = first_column; x < first_column + columns; ++x) {
            const uint8_t v = d.samples[size_t(y) * d.bytes_per_line + x];
            r.low = std::min(r.low, v);
            r.high = std::max(r.high, v);
        }
    }
    return r;
}

TEST(Panoramas, ImageAUsesTheWholeGreyScaleAndImageBStopsAt110)
{
    // The column counts are xmax + 1, which leaves out the spare column; its zeros would otherwise
    // pull low down to 0.
    const Range a = range_of(decoded(0), 0, 10191);
    const Range b = range_of(decoded(1), 0, 10193);
    EXPECT_LE(a.low, 10);
    EXPECT_GE(a.high, 240);
    EXPECT_LE(b.low, 5);
    EXPECT_EQ(b.high, 110);
}

// Mean absolute difference of two windows of the same panorama.
double difference(const DecodedPcx& d, int x1, int x2, int columns)
{
    double sum = 0.0;
    for (int y = 0; y < d.rows; y += 3) {
        for (int x = 0; x < columns; ++x) {
            sum += std::abs(int(d.samples[size_t(y) * d.bytes_per_line + x1 + x]) -
                            int(d.samples[size_t(y) * d.bytes_per_line + x2 + x]));
        }
    }
    // Every third row is sampled, and adding 2 before the division rounds the row count up. For
    // 539 rows that is 180, matching rows 0, 3 and so on to 537.
    return sum / (double((d.rows + 2) / 3) * columns);
}

class Panorama : public ::testing::TestWithParam<int> {};

TEST_P(Panorama, EveryViewHoldsAPicture)
{
    // Each 800-column view that scrolls past has light and dark in it.
    const DecodedPcx& d = decoded(GetParam());
    const int width = kBlocks[GetParam()].xmax + 1;
    // Image B gets the smaller spread because its samples stop at 110, so it could not reach 120.
    const int spread = GetParam() == 0 ? 120 : 50;
    // Views overlap by half. In image_a's 10191 columns the last one starts at 9200, because 9600
    // + 800 would run past the edge.
    for (int x = 0; x + 800 <= width; x += 400) {
        const Range r = range_of(d, x, 800);
        EXPECT_GE(r.high - r.low, spread) << "view at column " << x;
    }
}

TEST_P(Panorama, NoStretchRepeatsElsewhere)
{
    // A 300-column stretch never comes back (nor anything close to it)
    // further along the panorama.
    const DecodedPcx& d = decoded(GetParam());
    const int width = kBlocks[GetParam()].xmax + 1;
    const double least = GetParam() == 0 ? 6.0 : 3.0;
    for (int x1 = 0; x1 + 300 <= width; x1 += 1000) {
        // x2 starts where the first stretch ends, so the two never overlap. Looking forward is
        // enough, since the difference is the same in both directions.
        for (int x2 = x1 + 300; x2 + 300 <= width; x2 += 50) {
            ASSERT_GT(difference(d, x1, x2, 300), least) << "columns " << x1 << " and " << x2;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AB, Panorama, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(kBlocks[info.param].name); });

// ---- The digit strip ----

// Ink of each digit as (first row, last row, first column, last column)
// within the digit's 38-column cell.
struct Bar {
    // Both ends are inclusive: rows 0 to 4 make a stroke five samples thick.
    int row0, row1, col0, col1;
};

// Indexed by digit. The bars stay within columns 2 to 35 and rows 0 to 29, so every glyph has
// blank columns on both sides of its cell; the counter window test below relies on them.
const std::array<std::vector<Bar>, 10> kGlyphs = {{
    {{0, 4, 2, 35}, {5, 24, 2, 6}, {5, 24, 31, 35}, {25, 29, 2, 35}},
    {{0, 29, 16, 20}},
    {{0, 4, 2, 35}, {5, 14, 31, 35}, {15, 24, 2, 6}, {25, 29, 2, 35}},
    {{0, 4, 2, 35}, {12, 16, 2, 35}, {25, 29, 2, 35}},
    {{0, 11, 2, 6}, {0, 11, 31, 35}, {12, 16, 2, 35}, {17, 29, 31, 35}},
    {{0, 4, 2, 35}, {5, 14, 2, 6}, {15, 24, 31, 35}, {25, 29, 2, 35}},
    {{0, 11, 2, 6}, {12, 16, 2, 35}, {17, 24, 2, 6}, {25, 29, 2, 35}},
    {{0, 4, 2, 35}, {5, 29, 31, 35}},
    {{0, 4, 2, 35}, {5, 24, 16, 20}, {25, 29, 2, 35}},
    {{0, 4, 2, 35}, {5, 11, 31, 35}, {12, 16, 2, 35}, {17, 29, 31, 35}},
}};

bool is_ink(int digit, int row, int column)
{
    for (const Bar& b : kGlyphs[digit]) {
        if (row >= b.row0 && row <= b.row1 && column >= b.col0 && column <= b.col1) {
            return true;
        }
    }
    return false;
}

uint8_t strip_at(int row, int column) { return decoded(2).samples[size_t(row) * 512 + column]; }

TEST(DigitStrip, HasTheSizeOfTheOriginalBlock)
{
    EXPECT_EQ(embedded_digit_strip_size, 5313);
    // The two sizes fit the PCX layout: 128 header bytes, 4416 of run-length data and 769 for the
    // palette with its marker byte add up to 5313.
    EXPECT_EQ(decoded(2).run_length_bytes, 4416u);
}

TEST(DigitStrip, InkLiesExactlyOnTheGlyphBarsOnABackgroundOf255)
{
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 512; ++column) {
            const uint8_t v = strip_at(row, column);
            const int digit = column / 38;
            // Columns from 380 on give a digit of 10 or more. Testing that first keeps is_ink
            // within its table and makes the rest of the strip background.
            const bool ink = digit < 10 && is_ink(digit, row, column % 38);
            // This sample is in column 0 of digit 1's cell, where no bar lies, so it has to be
            // excepted before the background check.
            if (row == 15 && column == 38) {
                EXPECT_EQ(v, 0) << "the single dark sample";
            } else if (ink) {
                EXPECT_TRUE(v >= 164 && v <= 166) << "ink at row " << row << ", column " << column << " is " << int(v);
            } else {
                EXPECT_EQ(v, 255) << "background at row " << row << ", column " << column;
            }
        }
    }
}

TEST(DigitStrip, InkMixesItsThreeValuesIrregularly)
{
    std::array<int, 3> counts{};
    int repeats = 0, ink = 0;
    int previous = -1;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 380; ++column) {
            const uint8_t v = strip_at(row, column);
            if (v >= 164 && v <= 166) {
                ++counts[v - 164];
                ++ink;
                // Compares with the previous ink sample in reading order, passing over background
                // and carrying on across rows. Starting previous at -1 keeps the first sample from
                // counting as a repeat.
                repeats += v == previous ? 1 : 0;
                previous = v;
            }
        }
    }
    // The three ink values should occur as 1 : 2 : 1. Independent draws then repeat with a chance
    // of 0.25² + 0.5² + 0.25² = 0.375, the figure expected below.
    EXPECT_NEAR(double(counts[0]) / ink, 0.25, 0.03);
    EXPECT_NEAR(double(counts[1]) / ink, 0.50, 0.03);
    EXPECT_NEAR(double(counts[2]) / ink, 0.25, 0.03);
    // Neither stripes nor a fixed cycle: repeats of the previous ink value
    // happen about as often as chance gives (3/8).
    EXPECT_NEAR(double(repeats) / ink, 0.375, 0.05);
}

TEST(DigitStrip, TheCounterWindowOfEachDigitHoldsThatGlyphAlone)
{
    // Columns 38d + 1 to 38d + 38, rows 0 to 29, as the counter reads them.
    for (int digit = 0; digit < 10; ++digit) {
        for (int row = 0; row < 30; ++row) {
            for (int x = 0; x < 38; ++x) {
                const int column = 38 * digit + 1 + x;
                const bool stroke = strip_at(row, column) != 255;
                // The window starts one column into the cell, so x maps to glyph column x + 1. At
                // x = 37 it reaches column 0 of the next cell, which holds no stroke of this
                // digit.
                const bool own = x + 1 < 38 && is_ink(digit, row, x + 1);
                // Column 38 is the last one in digit 0's window, at x = 37, so the dark sample
                // shows up there and not in digit 1's window, which starts at 39.
                const bool mark = row == 15 && column == 38;
                EXPECT_EQ(stroke, own || mark) << "digit " << digit << ", row " << row << ", x " << x;
            }
        }
    }
}

}  // namespace
