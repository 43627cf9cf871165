// A strict reader of 8-bit run-length PCX files for the asset tests: it
// decodes and reports every departure from the rules our writer keeps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DecodedPcx {
    int bytes_per_line = 0;
    int rows = 0;
    std::vector<uint8_t> samples;     // bytes_per_line x rows
    size_t run_length_bytes = 0;      // between the header and the trailing palette
    std::vector<std::string> faults;  // empty for a file that keeps every rule
};

uint16_t read_u16(std::span<const uint8_t> bytes, size_t at);

// Decodes the run-length data with the header's bytes per line and window
// height, checking that no run has a count of 0 or crosses a row, that values
// of 192 and above come only as runs, that the data ends exactly at the
// trailing 769-byte palette, and that the palette is the grey ramp.
DecodedPcx decode_reference_pcx(std::span<const uint8_t> file);
