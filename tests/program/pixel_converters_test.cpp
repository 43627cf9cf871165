/*
 * Checks the converters that turn runs of 32-bit pixels into 32, 24, 16 and 15-bit surfaces, and
 * the choice of converter by bit count. A small table of worked pixels is repeated to fill runs of
 * many lengths, and the output is compared byte by byte with the same table. Filler bytes after
 * each destination reveal writes past the run. Further tests cover reading past the source,
 * truncation and floating point after the 32-bit copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "show/display/pixel_converters.h"

namespace {

// No byte of the worked 24-bit or 16-bit results has this value, so a pixel left unwritten there
// also fails its comparison.
constexpr uint8_t kUntouched = 0xEE;

struct WorkedValue {
    uint32_t source;
    uint16_t rgb565;
    uint16_t rgb555;
    uint8_t pack24[3];
};

// For 0x00E0C0A0 the channels are 0xE0, 0xC0 and 0xA0. RGB565 keeps 5, 6 and 5 bits, 28, 48 and
// 20, which pack to 0xE614; RGB555 keeps 28, 24 and 20, giving 0x7314. The last two entries have a
// non-zero top byte, which only the 32-bit copy preserves; in 0xFF070307 every channel also lies
// below the first step, so both narrow results are 0.
const WorkedValue kWorkedValues[] = {
    {0x00FFFFFF, 0xFFFF, 0x7FFF, {0xFF, 0xFF, 0xFF}}, {0x00E0C0A0, 0xE614, 0x7314, {0xA0, 0xC0, 0xE0}},
    {0x00FF0000, 0xF800, 0x7C00, {0x00, 0x00, 0xFF}}, {0x0000FF00, 0x07E0, 0x03E0, {0x00, 0xFF, 0x00}},
    {0x000000FF, 0x001F, 0x001F, {0xFF, 0x00, 0x00}}, {0x007F7F7F, 0x7BEF, 0x3DEF, {0x7F, 0x7F, 0x7F}},
    {0xFF070307, 0x0000, 0x0000, {0x07, 0x03, 0x07}}, {0x012D2D2C, 0x2965, 0x14A5, {0x2C, 0x2D, 0x2D}},
};
constexpr size_t kWorkedCount = sizeof kWorkedValues / sizeof kWorkedValues[0];

// The worked values, repeated to fill a run of count pixels.
std::vector<uint32_t> worked_run(size_t count)
{
    std::vector<uint32_t> run(count);
    for (size_t i = 0; i < count; ++i) {
        run[i] = kWorkedValues[i % kWorkedCount].source;
    }
    return run;
}

// The bytes the worked values give for pixel i in a surface of this depth.
std::vector<uint8_t> expected_bytes(int bits, size_t i)
{
    const WorkedValue& w = kWorkedValues[i % kWorkedCount];
    // Lists bytes lowest first, as they lie in memory on a little-endian machine; 24-bit pixels
    // are therefore blue, green, red. The default branch serves depth 15.
    switch (bits) {
    case 32:
        return {static_cast<uint8_t>(w.source), static_cast<uint8_t>(w.source >> 8),
                static_cast<uint8_t>(w.source >> 16), static_cast<uint8_t>(w.source >> 24)};
    case 24:
        return {w.pack24[0], w.pack24[1], w.pack24[2]};
    case 16:
        return {static_cast<uint8_t>(w.rgb565), static_cast<uint8_t>(w.rgb565 >> 8)};
    default:
        return {static_cast<uint8_t>(w.rgb555), static_cast<uint8_t>(w.rgb555 >> 8)};
    }
}

struct ConverterCase {
    const char* name;
    PixelConverter converter;
    int bits;
    uint32_t count;
    // Must be count times the bytes per pixel, with count above zero, because the test divides the
    // two to find the pixel size.
    size_t bytes_written;
};

class ConverterTest : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(ConverterTest, WritesTheWorkedValuesAndNotOneByteMore)
{
    const ConverterCase& c = GetParam();
    const std::vector<uint32_t> source = worked_run(c.count);
    std::vector<uint8_t> destination(c.bytes_written + 64, kUntouched);

    c.converter(destination.data(), source.data(), c.count);

    const size_t per_pixel = c.bytes_written / c.count;
    for (size_t i = 0; i < c.count; ++i) {
        const std::vector<uint8_t> expected = expected_bytes(c.bits, i);
        // Stops before the inner loop could index past the expected bytes if a case states the
        // wrong size.
        ASSERT_EQ(expected.size(), per_pixel);
        for (size_t b = 0; b < per_pixel; ++b) {
            ASSERT_EQ(destination[i * per_pixel + b], expected[b]) << "pixel " << i << " byte " << b;
        }
    }
    for (size_t i = c.bytes_written; i < destination.size(); ++i) {
        ASSERT_EQ(destination[i], kUntouched) << "byte " << i << " past the run";
    }
}

// The short runs exercise leftovers: 11 pixels of 3 bytes must end at byte 33 exactly. The 24, 16
// and 15-bit converters get odd counts too, while the 32-bit copy is run here only with multiples
// of 8.
INSTANTIATE_TEST_SUITE_P(
    Converters, ConverterTest,
    ::testing::Values(ConverterCase{"copy32_frame_row", convert_copy32, 32, 1280, 5120},
                      ConverterCase{"pack24_frame_row", convert_pack24, 24, 1280, 3840},
                      ConverterCase{"rgb565_frame_row", convert_rgb565, 16, 1280, 2560},
                      ConverterCase{"rgb555_frame_row", convert_rgb555, 15, 1280, 2560},
                      ConverterCase{"copy32_one_block", convert_copy32, 32, 8, 32},
                      ConverterCase{"pack24_one_pixel", convert_pack24, 24, 1, 3},
                      ConverterCase{"pack24_worked_values", convert_pack24, 24, 8, 24},
                      ConverterCase{"pack24_two_pixels", convert_pack24, 24, 2, 6},
                      ConverterCase{"pack24_three_pixels", convert_pack24, 24, 3, 9},
                      ConverterCase{"pack24_four_and_one", convert_pack24, 24, 5, 15},
                      ConverterCase{"pack24_eight_and_three", convert_pack24, 24, 11, 33},
                      ConverterCase{"rgb565_one_pixel", convert_rgb565, 16, 1, 2},
                      ConverterCase{"rgb555_odd_count", convert_rgb555, 15, 13, 26}),
    [](const ::testing::TestParamInfo<ConverterCase>& info) { return std::string(info.param.name); });

TEST(Converters, ReadOnlyCountSourcePixels)
{
    // The pixel after the run would convert to non-zero bytes if it were read.
    for (const PixelConverter converter : {convert_copy32, convert_pack24, convert_rgb565, convert_rgb555}) {
        std::vector<uint32_t> source(9, 0);
        // This ninth pixel is white, so reading it would put bytes other than 0 or the filler into
        // the destination, which has room beyond the eight converted pixels.
        source[8] = 0x00FFFFFF;
        std::vector<uint8_t> destination(64, kUntouched);
        converter(destination.data(), source.data(), 8);
        for (const uint8_t byte : destination) {
            ASSERT_TRUE(byte == 0 || byte == kUntouched);
        }
    }
}

TEST(Converters, NarrowingTruncatesWithoutCarry)
{
    // Low bits just under the next step of every channel.
    const uint32_t source = 0x00F7FBF7;
    // Red and blue 0xF7 give 247 / 8 = 30.875 and must become 30; green 0xFB gives 251 / 4 = 62.75
    // and must become 62, packing to 0xF7DE. In five bits green is 251 / 8 = 31.375, so 31, and
    // the result is 0x7BFE. Rounding to nearest would raise red and blue to 31.
    uint16_t rgb565 = 0;
    uint16_t rgb555 = 0;
    convert_rgb565(&rgb565, &source, 1);
    convert_rgb555(&rgb555, &source, 1);
    EXPECT_EQ(rgb565, 0xF7DE);
    EXPECT_EQ(rgb555, 0x7BFE);
}

struct SelectCase {
    uint32_t bit_count;
    PixelConverter expected;
};

// Depths without a converter must give a null pointer, including 31 and 64, so neither a range
// test nor rounding to a near depth would pass.
class SelectConverterTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectConverterTest, TheBitCountAloneDecides)
{
    EXPECT_EQ(select_converter(GetParam().bit_count), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Converters, SelectConverterTest,
                         ::testing::Values(SelectCase{32, convert_copy32}, SelectCase{24, convert_pack24},
                                           SelectCase{16, convert_rgb565}, SelectCase{15, convert_rgb555},
                                           SelectCase{8, nullptr}, SelectCase{0, nullptr}, SelectCase{4, nullptr},
                                           SelectCase{31, nullptr}, SelectCase{64, nullptr}),
                         [](const ::testing::TestParamInfo<SelectCase>& info) {
                             return "bits_" + std::to_string(info.param.bit_count);
                         });

TEST(Converters, FloatingPointWorksAfterTheWideCopy)
{
    std::vector<uint32_t> source = worked_run(1280);
    std::vector<uint32_t> destination(1280);
    convert_copy32(destination.data(), source.data(), 1280);
    // Volatile keeps the division from being worked out at compile time, so it really runs after
    // the copy. A copy that left the floating-point state unusable would spoil the result, a third
    // of 65535, which is 21845.
    volatile double one = 1.0;
    const double third = one / 3.0;
    EXPECT_EQ(static_cast<uint32_t>(third * 65535.0), 21845u);
    EXPECT_EQ(std::memcmp(destination.data(), source.data(), 5120), 0);
}

}  // namespace
