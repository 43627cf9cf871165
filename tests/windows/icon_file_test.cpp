// The application icon: the .ico layout that Windows and windres read, the
// picture itself, and the committed copy the Windows build compiles.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/make_icon/ico_file.h"
#include "tools/make_icon/icon_picture.h"

namespace {

using icon::IconImage;
using icon::Rgba;

// Low byte first: 34 12 reads as 0x1234. at() throws past the end, so a file cut short fails the
// test.
uint32_t read16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes.at(at) | bytes.at(at + 1) << 8;
}

// The low half comes first. read16 returns an unsigned value, so shifting the high half up cannot
// overflow a signed integer.
uint32_t read32(const std::vector<uint8_t>& bytes, size_t at)
{
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// One image of an .ico file, read back the way the system reads it.
struct DecodedImage {
    int width;
    int height;
    std::vector<Rgba> pixels;   // top row first
    std::vector<bool> masked;   // transparency mask bit per pixel, top row first
};

// Walks the 6-byte header, the 16-byte directory entries and the bitmap each entry points to, and
// throws at the first field that is not as expected. It accepts only 32-bit uncompressed images
// packed without gaps, which is stricter than the format itself.
std::vector<DecodedImage> decode_ico(const std::vector<uint8_t>& bytes)
{
    if (read16(bytes, 0) != 0 || read16(bytes, 2) != 1) throw std::runtime_error("not an icon file");
    const uint32_t count = read16(bytes, 4);
    std::vector<DecodedImage> images;
    // The first image follows the directory directly: with three images that is byte 6 + 48 = 54.
    uint32_t expected_offset = 6 + 16 * count;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * i;
        // The size is held in one byte, which cannot express 256, so 0 stands for it.
        const int width = bytes.at(entry) == 0 ? 256 : bytes.at(entry);
        const int height = bytes.at(entry + 1) == 0 ? 256 : bytes.at(entry + 1);
        if (bytes.at(entry + 2) != 0 || bytes.at(entry + 3) != 0) throw std::runtime_error("palette or reserved set");
        if (read16(bytes, entry + 4) != 1 || read16(bytes, entry + 6) != 32) throw std::runtime_error("not 32-bit");
        const uint32_t size = read32(bytes, entry + 8);
        const uint32_t offset = read32(bytes, entry + 12);
        if (offset != expected_offset) throw std::runtime_error("images not packed in directory order");
        // The pixel loop below indexes without bounds checks, so it depends on this test and on
        // the exact size test further down.
        if (offset + size > bytes.size()) throw std::runtime_error("image runs past the end of the file");
        expected_offset += size;

        if (read32(bytes, offset) != 40) throw std::runtime_error("not a BITMAPINFOHEADER");
        if (static_cast<int>(read32(bytes, offset + 4)) != width) throw std::runtime_error("bitmap width");
        // The bitmap header counts the colour rows and the mask rows together, hence twice the
        // height.
        if (static_cast<int>(read32(bytes, offset + 8)) != 2 * height) throw std::runtime_error("bitmap height");
        if (read16(bytes, offset + 12) != 1 || read16(bytes, offset + 14) != 32) throw std::runtime_error("planes/bpp");
        if (read32(bytes, offset + 16) != 0) throw std::runtime_error("compressed bitmap");
        // One bit per pixel, with rows padded to four bytes: width 16 takes 4 bytes and width 33
        // takes 8.
        const size_t mask_stride = (width + 31) / 32 * 4;
        // For 16x16 that is 40 + 1024 + 64 = 1128 bytes, of which the header's data size below
        // counts 1088.
        if (size != 40 + 4u * width * height + mask_stride * height) throw std::runtime_error("image size");
        if (read32(bytes, offset + 20) != size - 40) throw std::runtime_error("bitmap data size");

        DecodedImage image{width, height, std::vector<Rgba>(width * height), std::vector<bool>(width * height)};
        const size_t colour = offset + 40;
        const size_t mask = colour + 4u * width * height;
        for (int y = 0; y < height; ++y) {
            const int stored_row = height - 1 - y;  // bottom-up
            for (int x = 0; x < width; ++x) {
                const size_t p = colour + 4u * (stored_row * width + x);
                // Channels are stored as blue, green, red, alpha, so the first three are turned
                // round here.
                image.pixels[y * width + x] = {bytes[p + 2], bytes[p + 1], bytes[p], bytes[p + 3]};
                // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted
                // down by 7 - 2 = 5.
                const uint8_t bits = bytes[mask + stored_row * mask_stride + x / 8];
                image.masked[y * width + x] = (bits >> (7 - x % 8)) & 1;
            }
        }
        images.push_back(std::move(image));
    }
    // Together with the offset test in the loop, this accounts for every byte of the file.
    if (expected_offset != bytes.size()) throw std::runtime_error("trailing bytes after the last image");
    return images;
}

// The committed icon is compared with the encoding of this list, so a change to the sizes or their
// order means that file must be rebuilt.
std::vector<IconImage> drawn_images()
{
    std::vector<IconImage> images;
    for (int size : {16, 32, 48}) images.push_back({size, icon::draw_icon(size)});
    return images;
}

TEST(IconFile, EncodedImagesDecodeToTheSamePixelsAndMask)
{
    // Odd sizes exercise the mask row padding; 256 the "0 means 256" entry.
    for (int size : {1, 16, 33, 48, 256}) {
        SCOPED_TRACE(size);
        std::vector<Rgba> pixels(size * size);
        // The different multipliers make swapped channels show up. Every third pixel has alpha 0
        // but can still have a colour, as at i = 3 with 3, 21, 39, which must survive encoding;
        // the rest have 200 to 249.
        for (int i = 0; i < size * size; ++i)
            pixels[i] = {uint8_t(i), uint8_t(i * 7), uint8_t(i * 13), uint8_t(i % 3 == 0 ? 0 : 200 + i % 50)};
        const std::vector<DecodedImage> decoded = decode_ico(icon::encode_ico({{size, pixels}}));
        ASSERT_EQ(decoded.size(), 1u);
        ASSERT_EQ(decoded[0].width, size);
        ASSERT_EQ(decoded[0].height, size);
        for (int i = 0; i < size * size; ++i) {
            const Rgba& got = decoded[0].pixels[i];
            ASSERT_EQ(got.r, pixels[i].r) << i;
            ASSERT_EQ(got.g, pixels[i].g) << i;
            ASSERT_EQ(got.b, pixels[i].b) << i;
            ASSERT_EQ(got.a, pixels[i].a) << i;
            // Only alpha 0 sets the mask bit; a partly transparent pixel does not.
            ASSERT_EQ(decoded[0].masked[i], pixels[i].a == 0) << i;
        }
    }
}

TEST(IconFile, RejectsImagesItCannotDescribe)
{
    // The two pixel-count cases are one row off: 240 and 272 pixels where 16x16 needs 256.
    const struct {
        const char* what;
        std::vector<IconImage> images;
    } cases[] = {
        {"no image", {}},
        {"zero size", {{0, {}}}},
        {"larger than 256", {{257, std::vector<Rgba>(257 * 257)}}},
        {"too few pixels", {{16, std::vector<Rgba>(16 * 15)}}},
        {"too many pixels", {{16, std::vector<Rgba>(16 * 17)}}},
    };
    for (const auto& c : cases) EXPECT_THROW(icon::encode_ico(c.images), std::invalid_argument) << c.what;
}

TEST(ApplicationIcon, HoldsThreeSizesOnARoundedTile)
{
    const std::vector<DecodedImage> images = decode_ico(icon::encode_ico(drawn_images()));
    ASSERT_EQ(images.size(), 3u);
    const int sizes[] = {16, 32, 48};
    for (size_t i = 0; i < images.size(); ++i) {
        const DecodedImage& image = images[i];
        SCOPED_TRACE(image.width);
        ASSERT_EQ(image.width, sizes[i]);
        const int n = image.width;
        // Corner pixels lie (almost) wholly outside the rounded tile; the
        // middle is solid.
        for (int corner : {0, n - 1, n * (n - 1), n * n - 1}) EXPECT_LT(image.pixels[corner].a, 64) << corner;
        // Row n / 2, column n / 2: for n = 16 this is index 8 * 16 + 8 = 136.
        EXPECT_EQ(image.pixels[(n / 2) * n + n / 2].a, 255);
        EXPECT_FALSE(image.masked[(n / 2) * n + n / 2]);
    }
}

TEST(ApplicationIcon, ShowsGreyLandscapeAndRedStripe)
{
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const std::vector<Rgba> pixels = icon::draw_icon(size);
        int grey = 0, red = 0, bright_grey = 0;
        for (const Rgba& p : pixels) {
            // Pixels that are not fully opaque, such as those on the tile's soft edge, count
            // towards none of the totals.
            if (p.a != 255) continue;
            if (p.r == p.g && p.g == p.b) {
                ++grey;
                if (p.r > 128) ++bright_grey;
            }
            // Red must be well above twice the other channels: with green and blue at 60 it has to
            // exceed 160. A grey pixel can never meet this, so none is counted as both.
            if (p.r > 2 * p.g + 40 && p.g == p.b) ++red;
        }
        // At size 16 the three limits are more than 85 grey pixels, more than 25 bright ones and
        // at least 32 red ones.
        EXPECT_GT(grey, size * size / 3);
        EXPECT_GT(bright_grey, size * size / 10) << "the ridge is light against a dark sky";
        EXPECT_GE(red, size * 2) << "a stripe at least two rows high across the tile";
    }
}

TEST(ApplicationIcon, CommittedCopyIsWhatTheToolDraws)
{
    std::ifstream file(OMBRIX_COMMITTED_ICON, std::ios::binary);
    // Stops here when the file cannot be opened; going on would report a missing file as one that
    // is out of date.
    ASSERT_TRUE(file) << OMBRIX_COMMITTED_ICON;
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(file), {}};
    // Compared inside EXPECT_TRUE, so a mismatch prints the instruction below and not the bytes of
    // both files.
    EXPECT_TRUE(committed == icon::encode_ico(drawn_images()))
        << "show/resources/ombrix.ico is out of date: build the target update_icon and commit the file";
}

}  // namespace
