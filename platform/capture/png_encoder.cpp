#include "platform/capture/png_encoder.h"

#include <cstring>
#include <zlib.h>

namespace capture {

namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kFilterUp = 2;
constexpr int kFastestLevel = 1;

void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Appends a chunk whose data already follows its type at `type_offset`.
void close_chunk(std::vector<uint8_t>& out, size_t type_offset)
{
    const size_t length = out.size() - type_offset - 4;
    const uLong crc = crc32(0, out.data() + type_offset, static_cast<uInt>(out.size() - type_offset));
    uint8_t* length_field = out.data() + type_offset - 4;
    length_field[0] = static_cast<uint8_t>(length >> 24);
    length_field[1] = static_cast<uint8_t>(length >> 16);
    length_field[2] = static_cast<uint8_t>(length >> 8);
    length_field[3] = static_cast<uint8_t>(length);
    put_u32(out, static_cast<uint32_t>(crc));
}

size_t open_chunk(std::vector<uint8_t>& out, const char* type)
{
    put_u32(out, 0);
    const size_t type_offset = out.size();
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(type[i]));
    }
    return type_offset;
}

}  // namespace

const std::vector<uint8_t>& PngEncoder::encode(const RgbImage& image)
{
    const size_t row_bytes = static_cast<size_t>(image.width) * 3;
    filtered_.resize((row_bytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* out = filtered_.data() + (row_bytes + 1) * y;
        const uint8_t* row = image.rgb.data() + row_bytes * y;
        out[0] = kFilterUp;
        if (y == 0) {
            std::memcpy(out + 1, row, row_bytes);
            continue;
        }
        const uint8_t* above = row - row_bytes;
        for (size_t i = 0; i < row_bytes; ++i) {
            out[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
        }
    }

    file_.assign(std::begin(kSignature), std::end(kSignature));
    size_t chunk = open_chunk(file_, "IHDR");
    put_u32(file_, static_cast<uint32_t>(image.width));
    put_u32(file_, static_cast<uint32_t>(image.height));
    const uint8_t header_tail[] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filters, no interlace
    for (const uint8_t byte : header_tail) {
        file_.push_back(byte);
    }
    close_chunk(file_, chunk);

    // Deflated into a buffer of its own that keeps its size from frame to
    // frame, then copied behind the chunk header.
    uLongf packed = compressBound(static_cast<uLong>(filtered_.size()));
    if (deflated_.size() < packed) {
        deflated_.resize(packed);
    }
    if (compress2(deflated_.data(), &packed, filtered_.data(), static_cast<uLong>(filtered_.size()), kFastestLevel) !=
        Z_OK) {
        file_.clear();
        return file_;
    }
    chunk = open_chunk(file_, "IDAT");
    file_.insert(file_.end(), deflated_.begin(), deflated_.begin() + static_cast<ptrdiff_t>(packed));
    close_chunk(file_, chunk);

    chunk = open_chunk(file_, "IEND");
    close_chunk(file_, chunk);
    return file_;
}

}  // namespace capture
