/*
 * Turns rows of 32-bit pixels, blue in the lowest byte and then green and red, into the layout of
 * a 32, 24, 16 or 15-bit surface. select_converter picks the routine for a depth once, and its
 * caller then runs it on count pixels at a time.
 */
#include "display/pixel_converters.h"

#include <cstring>

void convert_copy32(void* destination, const uint32_t* source, uint32_t count)
{
    std::memcpy(destination, source, static_cast<size_t>(count) * 4);
}

void convert_pack24(void* destination, const uint32_t* source, uint32_t count)
{
    // Four pixels make three little-endian words: B G R B | G R B G | R B G R.
    uint8_t* out = static_cast<uint8_t*>(destination);
    // With count 6 the word loop writes pixels 0 to 3 into bytes 0 to 11, and the byte loop writes
    // pixels 4 and 5 into bytes 12 to 17.
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t* p = source + 4 * q;
        const uint32_t w0 = (p[0] & 0x00FFFFFF) | (p[1] << 24);
        const uint32_t w1 = ((p[1] >> 8) & 0x0000FFFF) | (p[2] << 16);
        const uint32_t w2 = ((p[2] >> 16) & 0x000000FF) | (p[3] << 8);
        std::memcpy(out + 12 * q, &w0, 4);
        std::memcpy(out + 12 * q + 4, &w1, 4);
        std::memcpy(out + 12 * q + 8, &w2, 4);
    }
    for (uint32_t i = 4 * quads; i < count; ++i) {
        const uint32_t p = source[i];
        out[3 * i] = static_cast<uint8_t>(p);
        out[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(p >> 16);
    }
}

void convert_rgb565(void* destination, const uint32_t* source, uint32_t count)
{
    uint16_t* out = static_cast<uint16_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        // Keeps the top 5, 6 and 5 bits: 0x00FF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08.
        out[i] = static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
    }
}

void convert_rgb555(void* destination, const uint32_t* source, uint32_t count)
{
    uint16_t* out = static_cast<uint16_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        out[i] = static_cast<uint16_t>(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
    }
}

PixelConverter select_converter(uint32_t bit_count)
{
    switch (bit_count) {
    case 32:
        return convert_copy32;
    case 24:
        return convert_pack24;
    case 16:
        return convert_rgb565;
    case 15:
        return convert_rgb555;
    default:
        // Callers must check for null before calling the result.
        return nullptr;
    }
}
