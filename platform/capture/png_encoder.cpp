/*
 * Builds a complete PNG file in memory from one RGB picture. encode() filters the rows into
 * filtered_, deflates them into deflated_, and then lays the signature and three chunks into
 * file_. The three buffers belong to the encoder and are used again by the next call, so the
 * returned reference shows the latest picture and must be copied or written out before encoding
 * another.
 */
#include "platform/capture/png_encoder.h"

#include <cstring>
#include <zlib.h>

namespace capture {

namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kFilterUp = 2;
constexpr int kFastestLevel = 1;

// Most significant byte first, as PNG stores its integers: 0x01020304 goes out as 01 02 03 04.
void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// A chunk: its length, type, data and the CRC of type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    put_u32(out, static_cast<uint32_t>(size));
    // An offset rather than a pointer, because the inserts below may move the vector's storage.
    const size_t type_offset = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_u32(out, static_cast<uint32_t>(crc32(0, out.data() + type_offset, static_cast<uInt>(size + 4))));
}

}  // namespace

const std::vector<uint8_t>& PngEncoder::encode(const RgbImage& image)
{
    const size_t row_bytes = static_cast<size_t>(image.width) * 3;
    // One more byte a row for the filter type: 2 by 2 pixels take (6 + 1) * 2 = 14 bytes.
    filtered_.resize((row_bytes + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* out = filtered_.data() + (row_bytes + 1) * y;
        const uint8_t* row = image.rgb.data() + row_bytes * y;
        out[0] = kFilterUp;
        // PNG takes the row above the first as zeros, so the plain copy is already the filtered
        // row, and nothing before the picture is read.
        if (y == 0) {
            std::memcpy(out + 1, row, row_bytes);
            continue;
        }
        const uint8_t* above = row - row_bytes;
        for (size_t i = 0; i < row_bytes; ++i) {
            // Wraps modulo 256, which the decoder's addition undoes: 3 below 5 is stored as 254.
            out[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
        }
    }

    // Deflated into a buffer of its own that keeps its size from frame to
    // frame, then copied into the file.
    uLongf packed = compressBound(static_cast<uLong>(filtered_.size()));
    if (deflated_.size() < packed) {
        deflated_.resize(packed);
    }
    // packed goes in as the room available and comes back as the length used; deflated_ may be
    // longer, so its own size must not be taken for the data's.
    if (compress2(deflated_.data(), &packed, filtered_.data(), static_cast<uLong>(filtered_.size()), kFastestLevel) !=
        Z_OK) {
        file_.clear();
        return file_;
    }
    // Width and height, then 8 bits, RGB, deflate, adaptive filters, no interlace.
    uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(image.width >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(image.height >> (24 - 8 * i));
    }
    file_.assign(std::begin(kSignature), std::end(kSignature));
    put_chunk(file_, "IHDR", header, sizeof header);
    put_chunk(file_, "IDAT", deflated_.data(), packed);
    put_chunk(file_, "IEND", nullptr, 0);
    return file_;
}

}  // namespace capture
