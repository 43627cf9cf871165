/*
 * Keeps a surface's pixels in one byte vector, with a margin before the first row and after the
 * last and padding behind each row, all filled with the stale byte at first. Clearing and copying
 * reach pixels through row() and the pitch and leave margin and padding alone. The check for stray
 * writes relies on that: any other byte value found there means something wrote past the rows.
 */
#include "platform/emulated/surface_memory.h"

#include <algorithm>
#include <cstring>

namespace emulated {

// The row size is rounded up to whole bytes per pixel: 10 pixels at 15 bits take 2 bytes each, so
// the pitch is 10 * 2 + 64 = 84. pitch_ must stay declared before bytes_, whose size is computed
// from it.
SurfaceMemory::SurfaceMemory(int width, int height, int bits_per_pixel)
    : width_(width),
      height_(height),
      bits_per_pixel_(bits_per_pixel),
      pitch_(width * ((bits_per_pixel + 7) / 8) + kRowPadding),
      bytes_(kMargin * 2 + static_cast<size_t>(pitch_) * height, kStaleMemoryByte)
{
}

void SurfaceMemory::clear()
{
    for (int y = 0; y < height_; ++y) {
        std::memset(row(y), 0, static_cast<size_t>(width_) * bytes_per_pixel());
    }
}

bool SurfaceMemory::only_rows_written() const
{
    const auto stale = [](const uint8_t* from, size_t count) {
        return std::all_of(from, from + count, [](uint8_t byte) { return byte == kStaleMemoryByte; });
    };
    if (!stale(bytes_.data(), kMargin) || !stale(bytes_.data() + bytes_.size() - kMargin, kMargin)) {
        return false;
    }
    const size_t row_bytes = static_cast<size_t>(width_) * bytes_per_pixel();
    for (int y = 0; y < height_; ++y) {
        if (!stale(row(y) + row_bytes, static_cast<size_t>(pitch_) - row_bytes)) {
            return false;
        }
    }
    return true;
}

void SurfaceMemory::scaled_copy(const RECT& destination_rect, const RECT& clip, const SurfaceMemory& source,
                                const RECT& source_rect)
{
    const int64_t destination_width = destination_rect.right - destination_rect.left;
    const int64_t destination_height = destination_rect.bottom - destination_rect.top;
    const int64_t source_width = source_rect.right - source_rect.left;
    const int64_t source_height = source_rect.bottom - source_rect.top;
    const size_t bytes = static_cast<size_t>(bytes_per_pixel());
    // An empty clip has to leave here: the column table would be empty, and front() needs an
    // entry. It also keeps an empty destination rectangle, whose clip is empty too, away from the
    // divisions below.
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        return;
    }
    // Byte offset in a source row of every destination column of the clip.
    column_offsets_.resize(static_cast<size_t>(clip.right - clip.left));
    // Columns count from the destination's left edge, not the clip's, so clipping does not shift
    // the picture. With 4 source columns over 8, column 5 reads 5 * 4 / 8 = 2.
    for (int x = clip.left; x < clip.right; ++x) {
        const int64_t source_x = source_rect.left + (x - destination_rect.left) * source_width / destination_width;
        column_offsets_[x - clip.left] = static_cast<size_t>(source_x) * bytes;
    }
    // At equal widths the offsets are consecutive, so one copy serves the row; the height may
    // still be scaled, as rows are picked separately.
    const bool same_width = source_width == destination_width;
    for (int y = clip.top; y < clip.bottom; ++y) {
        const int64_t source_y = source_rect.top + (y - destination_rect.top) * source_height / destination_height;
        const uint8_t* from = source.row(static_cast<int>(source_y));
        uint8_t* to = row(y) + static_cast<size_t>(clip.left) * bytes;
        if (same_width) {
            std::memcpy(to, from + column_offsets_.front(), column_offsets_.size() * bytes);
            continue;
        }
        for (const size_t offset : column_offsets_) {
            std::memcpy(to, from + offset, bytes);
            to += bytes;
        }
    }
}

}  // namespace emulated
