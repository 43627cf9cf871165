#include "platform/capture/surface_pixels.h"

#include <cstring>

#include "platform/common/rgb_pixel_format.h"

namespace capture {

namespace {

// Display memory often pads its rows; the program must go by the pitch.
constexpr int kRowPadding = 64;

uint8_t widen5(uint32_t value)
{
    return static_cast<uint8_t>((value << 3) | (value >> 2));
}

uint8_t widen6(uint32_t value)
{
    return static_cast<uint8_t>((value << 2) | (value >> 4));
}

void row_to_rgb(const uint8_t* row, int bits_per_pixel, int count, uint8_t* rgb)
{
    switch (bits_per_pixel) {
    case 32:
        for (int x = 0; x < count; ++x, row += 4, rgb += 3) {
            rgb[0] = row[2];
            rgb[1] = row[1];
            rgb[2] = row[0];
        }
        break;
    case 24:
        for (int x = 0; x < count; ++x, row += 3, rgb += 3) {
            rgb[0] = row[2];
            rgb[1] = row[1];
            rgb[2] = row[0];
        }
        break;
    case 16:
        for (int x = 0; x < count; ++x, row += 2, rgb += 3) {
            const uint32_t value = row[0] | (row[1] << 8);
            rgb[0] = widen5(value >> 11);
            rgb[1] = widen6((value >> 5) & 0x3F);
            rgb[2] = widen5(value & 0x1F);
        }
        break;
    default:  // 15
        for (int x = 0; x < count; ++x, row += 2, rgb += 3) {
            const uint32_t value = row[0] | (row[1] << 8);
            rgb[0] = widen5((value >> 10) & 0x1F);
            rgb[1] = widen5((value >> 5) & 0x1F);
            rgb[2] = widen5(value & 0x1F);
        }
        break;
    }
}

}  // namespace

SurfacePixels::SurfacePixels(int width, int height, int bits_per_pixel)
    : width(width),
      height(height),
      bits_per_pixel(bits_per_pixel),
      pitch(width * ((bits_per_pixel + 7) / 8) + kRowPadding),
      bytes(static_cast<size_t>(pitch) * height)
{
}

DDPIXELFORMAT pixel_format_for_depth(int bits_per_pixel)
{
    DDPIXELFORMAT format;
    std::memset(&format, 0, sizeof format);
    format.dwSize = sizeof format;
    fill_rgb_pixel_format(format, static_cast<DWORD>(bits_per_pixel));
    return format;
}

void surface_to_rgb(const SurfacePixels& surface, const RECT& region, RgbImage& image)
{
    image.width = region.right - region.left;
    image.height = region.bottom - region.top;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    const int bytes = surface.bytes_per_pixel();
    for (int y = 0; y < image.height; ++y) {
        row_to_rgb(surface.row(region.top + y) + static_cast<size_t>(region.left) * bytes, surface.bits_per_pixel,
                   image.width, image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    }
}

void scaled_copy(SurfacePixels& destination, const RECT& destination_rect, const RECT& clip,
                 const SurfacePixels& source, const RECT& source_rect)
{
    const int64_t destination_width = destination_rect.right - destination_rect.left;
    const int64_t destination_height = destination_rect.bottom - destination_rect.top;
    const int64_t source_width = source_rect.right - source_rect.left;
    const int64_t source_height = source_rect.bottom - source_rect.top;
    const size_t bytes = static_cast<size_t>(destination.bytes_per_pixel());
    if (clip.right <= clip.left) {
        return;
    }
    // Byte offset in a source row of every destination column of the clip.
    std::vector<size_t> column_offsets(static_cast<size_t>(clip.right - clip.left));
    for (int x = clip.left; x < clip.right; ++x) {
        const int64_t source_x = source_rect.left + (x - destination_rect.left) * source_width / destination_width;
        column_offsets[x - clip.left] = static_cast<size_t>(source_x) * bytes;
    }
    const bool same_width = source_width == destination_width;
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int64_t source_y = source_rect.top + (y - destination_rect.top) * source_height / destination_height;
        const uint8_t* from = source.row(static_cast<int>(source_y));
        uint8_t* to = destination.row(y) + static_cast<size_t>(clip.left) * bytes;
        if (same_width) {
            std::memcpy(to, from + column_offsets.front(), column_offsets.size() * bytes);
            continue;
        }
        for (const size_t offset : column_offsets) {
            std::memcpy(to, from + offset, bytes);
            to += bytes;
        }
    }
}

}  // namespace capture
