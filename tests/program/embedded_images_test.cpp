/*
 * Decodes the PCX pictures built into the program from memory into their fixed sample stores and
 * checks the result. A store is first filled with a marker, which shows how many cells the decoder
 * wrote and that it stayed within them. Further tests decode again and look at single cells: the
 * last column of the two wide images, and the values and layout of the digit strip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "show/images/embedded_images.h"
#include "show/images/memory_stream.h"
#include "show/images/pcx.h"
#include "show/images/sample_stores.h"
#include "program_test.h"

namespace {

// Samples are expected to be at most 255, so a cell that still holds this value was not written.
constexpr uint32_t kUnwritten = 0xDEADBEEF;
// A 256-colour PCX ends with one marker byte of value 12 and 256 * 3 palette bytes, 769 in all.
constexpr int32_t kTrailingPaletteBytes = 769;

struct BlockCase {
    const char* name;
    const unsigned char* block;
    // Held by address and read when the test runs, not when the table of cases is built.
    const int32_t* size;
    int32_t width;
    int32_t height;
    uint32_t* store;
    // Cells in the store, which can exceed width * height. Both images share one capacity, and
    // image_b needs 10194 * 539 = 5,494,566 cells, so image_a must leave at least 1078 unwritten.
    uint32_t capacity;
    uint32_t largest_sample;
};

class EmbeddedBlockTest : public ProgramTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(EmbeddedBlockTest, DecodesExactlyWidthTimesHeightCellsAndStopsBeforeThePalette)
{
    const BlockCase& c = GetParam();
    std::fill(c.store, c.store + c.capacity, kUnwritten);
    MemoryStream* stream = open_memory_stream(c.block, *c.size);
    ASSERT_NE(stream, nullptr);

    decode_pcx(stream, c.width, c.height, c.store, c.capacity);

    const uint32_t cells = static_cast<uint32_t>(c.width * c.height);
    EXPECT_EQ(stream->position(), *c.size - kTrailingPaletteBytes);
    EXPECT_EQ(c.block[*c.size - kTrailingPaletteBytes], 12) << "the trailing palette starts with 12";
    // A gap would make the first marker come too early and the count too small; a write past the
    // end would break the run of markers checked next. The digit strip fills its store exactly, so
    // there the search ends at the store's end.
    uint32_t* first_unwritten = std::find(c.store, c.store + c.capacity, kUnwritten);
    EXPECT_EQ(first_unwritten - c.store, cells) << "cells written";
    EXPECT_TRUE(std::all_of(first_unwritten, c.store + c.capacity, [](uint32_t v) { return v == kUnwritten; }));
    const uint32_t largest = *std::max_element(c.store, c.store + cells);
    EXPECT_LE(largest, c.largest_sample);
}

INSTANTIATE_TEST_SUITE_P(
    Embedded, EmbeddedBlockTest,
    ::testing::Values(BlockCase{"image_a", embedded_image_a, &embedded_image_a_size, 10192, 539, image_a.cells,
                                kSampleImageCells, 255},
                      BlockCase{"image_b", embedded_image_b, &embedded_image_b_size, 10194, 539, image_b.cells,
                                kSampleImageCells, 110},
                      BlockCase{"digit_strip", embedded_digit_strip, &embedded_digit_strip_size, 512, 32,
                                digit_strip.cells, 512 * 32, 255}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

struct ExtraColumnCase {
    const char* name;
    const unsigned char* block;
    const int32_t* size;
    int32_t width;
    uint32_t* store;
};

class ExtraColumnTest : public ProgramTest, public ::testing::WithParamInterface<ExtraColumnCase> {};

TEST_P(ExtraColumnTest, TheColumnPastThePictureIsZeroInEveryRow)
{
    const ExtraColumnCase& c = GetParam();
    decode_pcx(open_memory_stream(c.block, *c.size), c.width, 539, c.store, kSampleImageCells);
    for (int32_t row = 0; row < 539; ++row) {
        // The last column is at width - 1, so in row 1 of image_a it is cell 10192 + 10191 =
        // 20383.
        ASSERT_EQ(c.store[row * c.width + c.width - 1], 0u) << "row " << row;
    }
    uint32_t samples_left_of_it = 0;
    for (int32_t row = 0; row < 539; ++row) {
        // Gathers the bits of all rows, so one non-zero sample is enough. Without this check, a
        // blank margin or a width that is too large would also pass the zero test above.
        samples_left_of_it |= c.store[row * c.width + c.width - 2];
    }
    EXPECT_NE(samples_left_of_it, 0u) << "the picture's own last column has content";
}

INSTANTIATE_TEST_SUITE_P(
    Embedded, ExtraColumnTest,
    ::testing::Values(ExtraColumnCase{"image_a", embedded_image_a, &embedded_image_a_size, 10192, image_a.cells},
                      ExtraColumnCase{"image_b", embedded_image_b, &embedded_image_b_size, 10194, image_b.cells}),
    [](const ::testing::TestParamInfo<ExtraColumnCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, DigitStripHoldsOnlyBackgroundInkAndTheOneZero)
{
    decode_pcx(open_memory_stream(embedded_digit_strip, embedded_digit_strip_size), 512, 32, digit_strip.cells,
               512 * 32);
    int zeros = 0;
    for (int32_t row = 0; row < 32; ++row) {
        for (int32_t column = 0; column < 512; ++column) {
            const uint32_t sample = digit_strip.cells[row * 512 + column];
            const bool ink = sample >= 164 && sample <= 166;
            ASSERT_TRUE(ink || sample == 255 || sample == 0) << "row " << row << " column " << column;
            // Ink must stay within rows 0 to 29 and columns 0 to 379; the rest of the strip is
            // background.
            ASSERT_FALSE(ink && (row >= 30 || column >= 380)) << "row " << row << " column " << column;
            zeros += sample == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(zeros, 1);
    // With exactly one zero counted, this fixes its place: row 15, column 38, cell 7718.
    EXPECT_EQ(digit_strip.cells[15 * 512 + 38], 0u);
}

}  // namespace
