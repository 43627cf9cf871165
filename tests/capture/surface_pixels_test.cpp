/*
 * Checks the way from display memory to a PNG file in two halves: pixels of each depth widened to
 * 8-bit RGB, and RGB pictures encoded to PNG. The first half builds small surfaces with padded
 * rows and compares the converted region with known values. The second decodes the encoder's
 * output with a separate decoder, then walks the chunks itself.
 */
#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

#include "platform/capture/png_encoder.h"
#include "platform/capture/surface_pixels.h"
#include "png_reading.h"

namespace capture {
namespace {

// Pixel memory with padded rows, as a display surface has it.
struct SurfacePixels {
    // Each row gets 8 spare bytes, so code that takes the row length for width x pixel size reads
    // the wrong place. At 24 bits a 3 x 2 surface has a pitch of 3 x 3 + 8 = 17 and 34 bytes in
    // all.
    SurfacePixels(int width, int height, int bits_per_pixel)
        : width(width), height(height), bits_per_pixel(bits_per_pixel),
          pitch(width * bytes_per_pixel() + 8), bytes(static_cast<size_t>(pitch) * height)
    {
    }
    // Rounds up to whole bytes, so 15 bits take 2.
    int bytes_per_pixel() const { return (bits_per_pixel + 7) / 8; }
    emulated::Pixels pixels() const { return {bytes.data(), width, height, pitch, bits_per_pixel}; }

    // Members are initialised in this order: pitch needs width and bits_per_pixel, and bytes,
    // declared after them, needs pitch and height.
    int width, height, bits_per_pixel, pitch;
    std::vector<uint8_t> bytes;
};

// Writes the lowest byte first, as many as the depth holds: 0xE0C0A0 at 24 bits is stored as A0,
// C0, E0.
void put_pixel(SurfacePixels& surface, int x, int y, uint32_t value)
{
    uint8_t* at = surface.bytes.data() + static_cast<size_t>(y) * surface.pitch + static_cast<size_t>(x) * surface.bytes_per_pixel();
    for (int i = 0; i < surface.bytes_per_pixel(); ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST(SurfacePixels, EachDepthWidensBackToEightBitRgb)
{
    struct Case {
        int depth;
        uint32_t stored;  // as the display holds it, little-endian
        uint8_t r, g, b;
    };
    // The narrow depths expect the top bits of a channel repeated below it. 0xE614 at 16 bits
    // splits into 28, 48 and 20; red becomes 28 x 8 + 28 / 4 = 231, or 0xE7, where scaling by
    // 255/31 would give 230. Full channels still reach 0xFF.
    const Case cases[] = {
        {32, 0x00E0C0A0, 0xE0, 0xC0, 0xA0},
        {32, 0x012D2D2C, 0x2D, 0x2D, 0x2C},  // bits above red are not shown
        {24, 0xE0C0A0, 0xE0, 0xC0, 0xA0},
        {16, 0xFFFF, 0xFF, 0xFF, 0xFF},
        {16, 0xE614, 0xE7, 0xC3, 0xA5},
        {16, 0xF800, 0xFF, 0x00, 0x00},
        {16, 0x07E0, 0x00, 0xFF, 0x00},
        {16, 0x001F, 0x00, 0x00, 0xFF},
        {15, 0x7FFF, 0xFF, 0xFF, 0xFF},
        {15, 0x7314, 0xE7, 0xC6, 0xA5},
        {15, 0x7C00, 0xFF, 0x00, 0x00},
        {15, 0x03E0, 0x00, 0xFF, 0x00},
        {15, 0x8000, 0x00, 0x00, 0x00},  // the unused top bit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, 0x" << std::hex << c.stored);
        SurfacePixels surface(3, 2, c.depth);
        // Fills neighbours and padding with a recognisable value, so that a read from the wrong
        // place does not pass as black.
        std::fill(surface.bytes.begin(), surface.bytes.end(), 0x5A);
        put_pixel(surface, 2, 1, c.stored);
        RgbImage image;
        // The region is the last pixel of the last row, which is found only if both the pitch and
        // the pixel size are right.
        surface_to_rgb(surface.pixels(), {2, 1, 1, 1}, image);
        ASSERT_EQ(image.width, 1);
        ASSERT_EQ(image.height, 1);
        EXPECT_EQ(image.rgb[0], c.r);
        EXPECT_EQ(image.rgb[1], c.g);
        EXPECT_EQ(image.rgb[2], c.b);
    }
}

TEST(SurfacePixels, ARegionKeepsItsRowsAndColumns)
{
    SurfacePixels surface(4, 3, 32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The value encodes the position, row in the high digit and column in the low one, and
            // lands in the lowest byte, which is blue.
            put_pixel(surface, x, y, static_cast<uint32_t>(y * 16 + x));
        }
    }
    RgbImage image;
    surface_to_rgb(surface.pixels(), {1, 1, 3, 2}, image);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    std::vector<uint8_t> blues;
    // Blue is the third byte of each RGB triple, hence the start at 2.
    for (size_t i = 2; i < image.rgb.size(); i += 3) {
        blues.push_back(image.rgb[i]);
    }
    EXPECT_EQ(blues, (std::vector<uint8_t>{0x11, 0x12, 0x13, 0x21, 0x22, 0x23}));
}

uint32_t big_endian(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

TEST(PngEncoder, DecodesToTheSamePixelsWithValidChunks)
{
    // A fixed seed gives the same pictures on every run.
    std::mt19937 random(7);
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{37, 23}, std::pair{640, 3}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        RgbImage image;
        image.width = width;
        image.height = height;
        image.rgb.resize(static_cast<size_t>(width) * height * 3);
        for (uint8_t& byte : image.rgb) {
            byte = static_cast<uint8_t>(random());
        }
        PngEncoder encoder;
        const std::vector<uint8_t> png = encoder.encode(image);

        capture_test::Picture decoded;
        ASSERT_TRUE(capture_test::decode_png(png, decoded));
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.rgb, image.rgb);

        // Every chunk's CRC, which lenient readers skip and strict ones refuse.
        size_t at = 8;
        std::vector<std::string> types;
        // A chunk takes 12 bytes besides its data: 4 each for length, type and CRC. The walk
        // starts after the 8-byte PNG signature.
        while (at + 12 <= png.size()) {
            const uint32_t length = big_endian(&png[at]);
            ASSERT_LE(at + 12 + length, png.size());
            // The CRC covers the type and the data but not the length field, so it starts at +4
            // and spans length + 4 bytes.
            const uLong crc = crc32(0, &png[at + 4], length + 4);
            EXPECT_EQ(big_endian(&png[at + 8 + length]), crc);
            types.emplace_back(reinterpret_cast<const char*>(&png[at + 4]), 4);
            at += 12 + length;
        }
        // Nothing may follow the last chunk, and the list below also requires all picture data to
        // sit in a single IDAT.
        EXPECT_EQ(at, png.size());
        EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    }
}

}  // namespace
}  // namespace capture
