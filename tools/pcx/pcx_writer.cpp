/*
 * Builds a grey PCX picture in memory: header, run-length encoded rows, then the palette.
 * write_pcx checks the sizes, pads each row to bytes_per_line and hands it to encode_pcx_row,
 * which appends to the same output.
 */
#include "pcx/pcx_writer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// A byte with both top bits set is a count, its lower six bits the run length; the longest run,
// 63, gives 0xFF.
constexpr uint8_t kRunMarker = 0xC0;

// Low byte first: 300 (0x012C) is stored as 2C 01.
void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

std::vector<uint8_t> pcx_header(const PcxLayout& layout)
{
    std::vector<uint8_t> header(kPcxHeaderBytes, 0);
    header[0] = 10;  // ZSoft
    header[1] = 5;   // version 5
    header[2] = 1;   // run-length encoding
    header[3] = 8;   // bits per pixel
    put_u16(header, 4, 0);
    put_u16(header, 6, 0);
    // The window's far edge is inclusive, so a width of 640 is stored as 639. A width of 0 would
    // wrap to 65535; write_pcx rejects it beforehand.
    put_u16(header, 8, static_cast<uint16_t>(layout.width - 1));
    put_u16(header, 10, static_cast<uint16_t>(layout.height - 1));
    put_u16(header, 12, layout.resolution);
    put_u16(header, 14, layout.resolution);
    for (int i = 0; i < 16; ++i) {
        const auto level = static_cast<uint8_t>(15 - i);
        header[16 + 3 * i] = level;
        header[17 + 3 * i] = level;
        header[18 + 3 * i] = level;
    }
    header[65] = 1;  // planes
    put_u16(header, 66, layout.bytes_per_line);
    put_u16(header, 68, 2);  // grey palette
    return header;
}

void encode_pcx_row(std::span<const uint8_t> row, std::vector<uint8_t>& out)
{
    size_t i = 0;
    while (i < row.size()) {
        const uint8_t value = row[i];
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == value && run < kPcxLongestRun) {
            ++run;
        }
        // 5 5 5 200 becomes C3 05 C1 C8. The lone 200 needs a count because a reader would take
        // the bare byte for one.
        if (run == 1 && value < kRunMarker) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<uint8_t>(kRunMarker + run));
            out.push_back(value);
        }
        i += run;
    }
}

std::vector<uint8_t> write_pcx(const PcxLayout& layout, std::span<const uint8_t> samples)
{
    // A line shorter than the width would let the copy below run past the end of row.
    if (layout.width == 0 || layout.height == 0 || layout.bytes_per_line < layout.width) {
        throw std::invalid_argument("pcx: the picture needs a width and height of at least 1 and "
                                    "bytes per line of at least the width");
    }
    const size_t expected = size_t{layout.width} * layout.height;
    if (samples.size() != expected) {
        throw std::invalid_argument("pcx: expected " + std::to_string(expected) + " samples, got " +
                                    std::to_string(samples.size()));
    }
    std::vector<uint8_t> out = pcx_header(layout);
    // Only an estimate; rows of single high values take two bytes per sample, and the vector then
    // grows.
    out.reserve(expected + expected / 8 + kPcxPaletteBytes);
    // Reused for all rows: only the first width samples are overwritten, so the padding stays 0.
    std::vector<uint8_t> row(layout.bytes_per_line, 0);
    for (size_t y = 0; y < layout.height; ++y) {
        const auto source = samples.subspan(y * layout.width, layout.width);
        std::copy(source.begin(), source.end(), row.begin());
        encode_pcx_row(row, out);
    }
    // This marker and 256 x 3 colour bytes make up the 769 bytes of kPcxPaletteBytes.
    out.push_back(12);
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<uint8_t>(i);
        out.insert(out.end(), {level, level, level});
    }
    return out;
}
