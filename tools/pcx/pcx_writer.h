// Writes 8-bit grey-scale, run-length encoded PCX files (version 5).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct PcxLayout {
    uint16_t width = 0;           // samples per picture row: window xmax + 1 (xmin is 0)
    uint16_t height = 0;          // rows: window ymax + 1 (ymin is 0)
    uint16_t bytes_per_line = 0;  // encoded samples per row, at least width; extra columns hold 0
    uint16_t resolution = 0;      // dots per inch, horizontal and vertical
};

constexpr int kPcxHeaderBytes = 128;
constexpr int kPcxPaletteBytes = 769;
constexpr int kPcxLongestRun = 63;

// The 128-byte header for a grey picture of this layout.
std::vector<uint8_t> pcx_header(const PcxLayout& layout);

// Run-length encodes one row of samples and appends it to out. Runs never
// cross the row, are 1 to 63 long, and values of 192 and above are always
// written as a run.
void encode_pcx_row(std::span<const uint8_t> row, std::vector<uint8_t>& out);

// The whole file: header, the rows (each padded with 0 to bytes_per_line
// samples) and the trailing 256-entry grey palette. samples holds
// width x height values, row after row. Throws std::invalid_argument when the
// sizes do not fit the layout.
std::vector<uint8_t> write_pcx(const PcxLayout& layout, std::span<const uint8_t> samples);
