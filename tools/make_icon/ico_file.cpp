/*
 * Builds an icon file in memory: a header, one directory entry per picture, then the pictures in
 * the same order. encode_ico checks all input first and works out each picture's offset from
 * image_bytes before any picture is written; put_image later appends exactly that many bytes. The
 * two must change together, or the directory points to the wrong places. put16 and put32 write the
 * low byte first, as the format demands, whatever the host's byte order.
 */
#include "tools/make_icon/ico_file.h"

#include <stdexcept>

namespace icon {
namespace {

constexpr uint32_t kDirectoryHeaderBytes = 6;
constexpr uint32_t kDirectoryEntryBytes = 16;
constexpr uint32_t kBitmapHeaderBytes = 40;

void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// Mask rows are padded to whole 32-bit words.
uint32_t mask_row_bytes(int size)
{
    // One bit per pixel, rounded up: 16 and 32 pixels take 4 bytes, 48 pixels take 8.
    return static_cast<uint32_t>((size + 31) / 32 * 4);
}

uint32_t image_bytes(int size)
{
    const uint32_t n = static_cast<uint32_t>(size);
    // For 16 pixels: 40 + 1024 colour bytes + 64 mask bytes = 1128.
    return kBitmapHeaderBytes + n * n * 4 + mask_row_bytes(size) * n;
}

void put_image(std::vector<uint8_t>& out, const IconImage& image)
{
    const int n = image.size;
    put32(out, kBitmapHeaderBytes);
    put32(out, static_cast<uint32_t>(n));
    put32(out, static_cast<uint32_t>(2 * n));  // colour rows and mask rows together
    put16(out, 1);                             // planes
    put16(out, 32);                            // bits per pixel
    put32(out, 0);                             // uncompressed
    put32(out, image_bytes(n) - kBitmapHeaderBytes);
    // Horizontal and vertical resolution, then the numbers of used and of important palette
    // colours; there is no palette.
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = n - 1; y >= 0; --y) {
        for (int x = 0; x < n; ++x) {
            const Rgba& p = image.pixels[static_cast<size_t>(y) * n + x];
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(mask_row_bytes(n), 0);
        for (int x = 0; x < n; ++x) {
            // A set bit marks a fully transparent pixel, and the leftmost pixel is the highest
            // bit: x = 10 sets 0x20 in row[1]. Partly transparent pixels stay clear and rely on
            // their alpha.
            if (image.pixels[static_cast<size_t>(y) * n + x].a == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<uint8_t> encode_ico(const std::vector<IconImage>& images)
{
    if (images.empty() || images.size() > 0xffff) throw std::invalid_argument("an icon holds 1 to 65535 images");
    for (const IconImage& image : images) {
        if (image.size < 1 || image.size > 256) throw std::invalid_argument("icon images are 1 to 256 pixels wide");
        if (image.pixels.size() != static_cast<size_t>(image.size) * image.size)
            throw std::invalid_argument("icon image has the wrong number of pixels");
    }
    std::vector<uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon (not cursor)
    put16(out, static_cast<uint32_t>(images.size()));
    // The first picture follows the whole directory: with three pictures it starts at 6 + 3 * 16 =
    // 54.
    uint32_t offset = kDirectoryHeaderBytes + kDirectoryEntryBytes * static_cast<uint32_t>(images.size());
    for (const IconImage& image : images) {
        // The field is one byte wide, so the format writes 256 as 0.
        const uint8_t side = static_cast<uint8_t>(image.size == 256 ? 0 : image.size);
        out.insert(out.end(), {side, side, 0, 0});  // width, height, no palette, reserved
        put16(out, 1);
        put16(out, 32);
        put32(out, image_bytes(image.size));
        put32(out, offset);
        offset += image_bytes(image.size);
    }
    for (const IconImage& image : images) put_image(out, image);
    return out;
}

}  // namespace icon
