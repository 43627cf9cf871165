#include "display/pixel_converters.h"

#include <cstring>

void convert_copy32(void* destination, const uint32_t* source, uint32_t count)
{
    std::memcpy(destination, source, static_cast<size_t>(count) * 4);
}

void convert_pack24(void* destination, const uint32_t* source, uint32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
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
        return nullptr;
    }
}
