// A surface's pixel memory: padded rows and the scaled, clipped copy of a blit.
#include <gtest/gtest.h>

#include "platform/emulated/surface_memory.h"

namespace emulated {
namespace {

// Stores the value lowest byte first, in as many bytes as the depth has. Higher bytes are dropped,
// and a 24-bit pixel given 0x1111 gets a zero third byte.
void put_pixel(SurfaceMemory& surface, int x, int y, uint32_t value)
{
    uint8_t* at = surface.row(y) + static_cast<size_t>(x) * surface.bytes_per_pixel();
    for (int i = 0; i < surface.bytes_per_pixel(); ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST(SurfaceMemory, RowsArePaddedSoThatOnlyThePitchFindsTheNextRow)
{
    for (const int depth : {32, 24, 16, 15}) {
        // A row of 1280 pixels is 5120, 3840 or 2560 bytes, already a multiple of four at each
        // depth, so rounding rows up to four bytes would not pass the check below.
        const SurfaceMemory surface(1280, 4, depth);
        EXPECT_GT(surface.pitch(), 1280 * surface.bytes_per_pixel()) << depth;
        EXPECT_EQ(surface.pixels().pitch, surface.pitch()) << depth;
    }
}

TEST(SurfaceMemory, ScaledCopyPicksNearestSourcePixelsAndKeepsToTheClip)
{
    for (const int depth : {32, 24, 16}) {
        SCOPED_TRACE(depth);
        SurfaceMemory source(2, 2, depth);
        // The values fit in two bytes, so one table serves all three depths and the reader below
        // needs just the low two bytes.
        put_pixel(source, 0, 0, 0x1111);
        put_pixel(source, 1, 0, 0x2222);
        put_pixel(source, 0, 1, 0x3333);
        put_pixel(source, 1, 1, 0x4444);
        SurfaceMemory destination(6, 4, depth);
        destination.clear();
        const RECT target = {1, 0, 5, 4};
        // The scale comes from the whole 4 x 4 target, not from the clip: column 3 takes source
        // column (3 - 1) * 2 / 4 = 1. The clip then cuts column 4, leaving a single column of
        // 0x2222.
        destination.scaled_copy(target, RECT{1, 0, 4, 4}, source, RECT{0, 0, 2, 2});
        const auto at = [&](int x, int y) {
            const uint8_t* p = destination.row(y) + static_cast<size_t>(x) * destination.bytes_per_pixel();
            return static_cast<uint32_t>(p[0] | (p[1] << 8));
        };
        const uint32_t expected[4][6] = {
            {0, 0x1111, 0x1111, 0x2222, 0, 0},
            {0, 0x1111, 0x1111, 0x2222, 0, 0},
            {0, 0x3333, 0x3333, 0x4444, 0, 0},
            {0, 0x3333, 0x3333, 0x4444, 0, 0},
        };
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(at(x, y), expected[y][x]) << x << "," << y;
            }
        }
    }
}

TEST(SurfaceMemory, UnscaledCopyLandsAtItsPlaceAndKeepsToTheClip)
{
    SurfaceMemory source(3, 2, 32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            put_pixel(source, x, y, static_cast<uint32_t>(0x10 * (y + 1) + x));
        }
    }
    SurfaceMemory destination(6, 4, 32);
    destination.clear();
    // The clip starts one column right of the target, so the copy must also skip source column 0:
    // 0x11 and 0x12 land at x = 3 and 4, and 0x10 appears nowhere.
    destination.scaled_copy(RECT{2, 1, 5, 3}, RECT{3, 1, 5, 3}, source, RECT{0, 0, 3, 2});
    std::vector<uint8_t> blues;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            blues.push_back(destination.row(y)[x * 4]);
        }
    }
    EXPECT_EQ(blues, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0,  //
                                           0, 0, 0, 0x11, 0x12, 0,  //
                                           0, 0, 0, 0x21, 0x22, 0,  //
                                           0, 0, 0, 0, 0, 0}));
}

TEST(SurfaceMemory, NewMemoryIsNotBlank)
{
    const SurfaceMemory surface(2, 2, 32);
    // Nothing has called clear() here; byte 7 is the last byte of the row's second pixel.
    EXPECT_EQ(surface.row(1)[7], kStaleMemoryByte) << "what was there before shows until drawn over";
}

TEST(SurfaceMemory, WritesOutsideTheRowsAreSeenAndClearingStaysInside)
{
    struct Case {
        const char* name;
        int row;
        std::ptrdiff_t offset;  // from the row's start
        bool only_rows;
    };
    const int row_bytes = 8 * 3;
    for (const Case& c : {Case{"last pixel byte", 3, row_bytes - 1, true},
                          Case{"first padding byte", 1, row_bytes, false},
                          Case{"last padding byte", 0, row_bytes + kRowPadding - 1, false},
                          Case{"before the first row", 0, -1, false},
                          Case{"after the last row", 3, row_bytes + kRowPadding + 17, false}}) {
        // Each case needs a fresh surface, since an earlier stray write would still be found.
        SurfaceMemory surface(8, 4, 24);
        surface.clear();
        // Checked before the stray write, so a clear() that spilled into the padding fails here.
        EXPECT_TRUE(surface.only_rows_written()) << c.name;
        // Zero shows up as a stray write only because the bytes around the pixels hold something
        // else after clear().
        surface.row(c.row)[c.offset] = 0;
        EXPECT_EQ(surface.only_rows_written(), c.only_rows) << c.name;
    }
}

}  // namespace
}  // namespace emulated
