// The 128-byte header every picture of the show carries, written out field by
// field from the file format, independently of the writer under test.
#pragma once

#include <array>
#include <cstdint>

inline std::array<uint8_t, 128> expected_header(uint16_t xmax, uint16_t ymax, uint16_t bytes_per_line,
                                                uint16_t resolution)
{
    std::array<uint8_t, 128> h{};
    auto u16 = [&h](int at, uint16_t v) {
        h[at] = static_cast<uint8_t>(v & 0xFF);
        h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    h[0] = 10;  // manufacturer
    h[1] = 5;   // version
    h[2] = 1;   // run-length encoding
    h[3] = 8;   // bits per pixel
    u16(4, 0);  // xmin
    u16(6, 0);  // ymin
    u16(8, xmax);
    u16(10, ymax);
    u16(12, resolution);
    u16(14, resolution);
    for (int i = 0; i < 16; ++i) {
        h[16 + 3 * i] = h[17 + 3 * i] = h[18 + 3 * i] = static_cast<uint8_t>(15 - i);
    }
    h[64] = 0;  // reserved
    h[65] = 1;  // planes
    u16(66, bytes_per_line);
    u16(68, 2);  // grey palette
    u16(70, 0);  // screen size
    u16(72, 0);
    return h;  // filler 74..127 stays 0
}
