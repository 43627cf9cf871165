// The straight loops behind the pixel converters and the compositor's row
// writers. Each is written once here and compiled once per instruction set
// (row_kernels_*.cpp), where the compiler vectorizes it.
#pragma once

#include <cstdint>
#include <cstring>

namespace row_loops {

// One frame pixel 0x00RRGGBB in each surface layout (the readable definition):
// red from the pixel's high half, green and blue from its low half. Taken as
// two 16-bit halves, the vectorized loops read each pixel once and do the rest
// on 16-bit lanes; shifted from the whole 32-bit pixel, the compiler read it
// once for every field.
inline uint16_t rgb565_of(uint32_t p)
{
    const uint16_t high = static_cast<uint16_t>(p >> 16);
    const uint16_t low = static_cast<uint16_t>(p);
    return static_cast<uint16_t>(((high << 8) & 0xF800) | ((low >> 5) & 0x07E0) | ((low >> 3) & 0x001F));
}

inline uint16_t rgb555_of(uint32_t p)
{
    const uint16_t high = static_cast<uint16_t>(p >> 16);
    const uint16_t low = static_cast<uint16_t>(p);
    return static_cast<uint16_t>(((high << 7) & 0x7C00) | ((low >> 6) & 0x03E0) | ((low >> 3) & 0x001F));
}

inline void rgb565(void* destination, const uint32_t* source, uint32_t count)
{
    uint16_t* out = static_cast<uint16_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = rgb565_of(source[i]);
    }
}

inline void rgb555(void* destination, const uint32_t* source, uint32_t count)
{
    uint16_t* out = static_cast<uint16_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = rgb555_of(source[i]);
    }
}

// 24 bits: bytes B G R of each pixel. Pixels from `first` on, one at a time.
inline void pack24_from(uint8_t* out, const uint32_t* source, uint32_t first, uint32_t count)
{
    for (uint32_t i = first; i < count; ++i) {
        const uint32_t p = source[i];
        out[3 * i] = static_cast<uint8_t>(p);
        out[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(p >> 16);
    }
}

// 24 bits, four pixels as three little-endian words: B G R B | G R B G | R B G R.
inline void pack24_words(void* destination, const uint32_t* source, uint32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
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
    pack24_from(out, source, 4 * quads, count);
}

// 24 bits, sixteen pixels (64 bytes) into three 16-byte stores, each made by
// one byte shuffle of two neighbouring groups of four pixels; the tail goes
// pixel by pixel. For instruction sets with a byte shuffle.
inline void pack24_shuffled(void* destination, const uint32_t* source, uint32_t count)
{
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint32_t groups = count / 16;
    for (uint32_t g = 0; g < groups; ++g) {
        Bytes16 a, b, c, d;
        std::memcpy(&a, source + 16 * g, 16);
        std::memcpy(&b, source + 16 * g + 4, 16);
        std::memcpy(&c, source + 16 * g + 8, 16);
        std::memcpy(&d, source + 16 * g + 12, 16);
        // Indexes 0-15 pick from the first group, 16-31 from the second.
        const Bytes16 out0 = __builtin_shufflevector(a, b, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20);
        const Bytes16 out1 = __builtin_shufflevector(b, c, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25);
        const Bytes16 out2 =
            __builtin_shufflevector(c, d, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30);
        std::memcpy(out + 48 * g, &out0, 16);
        std::memcpy(out + 48 * g + 16, &out1, 16);
        std::memcpy(out + 48 * g + 32, &out2, 16);
    }
    pack24_from(out, source, 16 * groups, count);
}

// 24 bits, 64 pixels (256 bytes) into three whole 64-byte stores, each made
// by one byte permutation of two neighbouring groups of sixteen pixels. Only
// whole groups: returns the pixels done, the caller packs the rest. For
// instruction sets that permute bytes across 64-byte registers.
inline uint32_t pack24_permuted(void* destination, const uint32_t* source, uint32_t count)
{
    typedef uint8_t Bytes64 __attribute__((vector_size(64)));
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint32_t groups = count / 64;
    for (uint32_t g = 0; g < groups; ++g) {
        Bytes64 a, b, c, d;
        std::memcpy(&a, source + 64 * g, 64);
        std::memcpy(&b, source + 64 * g + 16, 64);
        std::memcpy(&c, source + 64 * g + 32, 64);
        std::memcpy(&d, source + 64 * g + 48, 64);
        // Indexes 0-63 pick from the first group, 64-127 from the second.
        const Bytes64 out0 = __builtin_shufflevector(
            a, b,
            0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20,
            21, 22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41,
            42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62,
            64, 65, 66, 68, 69, 70, 72, 73, 74, 76, 77, 78, 80, 81, 82, 84);
        const Bytes64 out1 = __builtin_shufflevector(
            b, c,
            21, 22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41,
            42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62,
            64, 65, 66, 68, 69, 70, 72, 73, 74, 76, 77, 78, 80, 81, 82, 84,
            85, 86, 88, 89, 90, 92, 93, 94, 96, 97, 98, 100, 101, 102, 104, 105);
        const Bytes64 out2 = __builtin_shufflevector(
            c, d,
            42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62,
            64, 65, 66, 68, 69, 70, 72, 73, 74, 76, 77, 78, 80, 81, 82, 84,
            85, 86, 88, 89, 90, 92, 93, 94, 96, 97, 98, 100, 101, 102, 104, 105,
            106, 108, 109, 110, 112, 113, 114, 116, 117, 118, 120, 121, 122, 124, 125, 126);
        std::memcpy(out + 192 * g, &out0, 64);
        std::memcpy(out + 192 * g + 64, &out1, 64);
        std::memcpy(out + 192 * g + 128, &out2, 64);
    }
    return 64 * groups;
}

// The compositor's pixels: a sample (a byte of a picture, 0 to 255) times the
// frame's gain (0 to 65535) over 32768, rounded down, as grey (the same value
// in all three channels, overlapping when it passes 255) or as red.
//
// The product stays below 2^24, so single precision holds it exactly: the
// sample times gain/32768 (exact too) converted with truncation is the integer
// quotient bit for bit. Every instruction set multiplies four or more floats
// at once, where an exact 32-bit integer multiply took SSE2 two pmuludq and
// three shuffles for four pixels.
inline float gain_scale(uint32_t gain)
{
    return static_cast<float>(static_cast<int32_t>(gain)) * (1.0f / 32768.0f);
}

inline uint32_t scaled(uint32_t sample, float scale)
{
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(sample)) * scale));
}

inline uint32_t grey_of(uint32_t sample, float scale)
{
    const uint32_t v = scaled(sample, scale);
    return v | (v << 8) | (v << 16);
}

inline uint32_t red_of(uint32_t sample, float scale)
{
    return scaled(sample, scale) << 16;
}

template <uint32_t (*pixel_of)(uint32_t, float)>
inline void write_pixels(uint32_t* destination, const uint32_t* samples, int32_t count, float scale)
{
    for (int32_t j = 0; j < count; ++j) {
        destination[j] = pixel_of(samples[j], scale);
    }
}

// A row's samples start anywhere in a cache line (the scroll position moves
// them by one cell a step). The pixels up to the samples' next line boundary
// go first, so that the rest of the row reads whole lines: loads that
// straddle two lines made the row a quarter slower than a copy of it.
constexpr uintptr_t kLineBytes = 64;

template <uint32_t (*pixel_of)(uint32_t, float)>
inline void write_row(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain)
{
    const float scale = gain_scale(gain);
    const int32_t to_line = static_cast<int32_t>((0 - reinterpret_cast<uintptr_t>(samples)) % kLineBytes / 4);
    const int32_t head = to_line < count ? to_line : count;
    write_pixels<pixel_of>(destination, samples, head, scale);
    const uint32_t* whole_lines = static_cast<const uint32_t*>(__builtin_assume_aligned(samples + head, kLineBytes));
    write_pixels<pixel_of>(destination + head, whole_lines, count - head, scale);
}

inline void grey(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain)
{
    write_row<grey_of>(destination, samples, count, gain);
}

inline void red(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain)
{
    write_row<red_of>(destination, samples, count, gain);
}

}  // namespace row_loops
