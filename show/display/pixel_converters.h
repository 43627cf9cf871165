// Writers of frame pixels (0x00RRGGBB) into surface rows of each depth.
#pragma once

#include <cstdint>

typedef void (*PixelConverter)(void* destination, const uint32_t* source, uint32_t count);

void convert_copy32(void* destination, const uint32_t* source, uint32_t count);  // count a multiple of 8
void convert_pack24(void* destination, const uint32_t* source, uint32_t count);
void convert_rgb565(void* destination, const uint32_t* source, uint32_t count);
void convert_rgb555(void* destination, const uint32_t* source, uint32_t count);

// The converter for a surface's bit count, or null.
PixelConverter select_converter(uint32_t bit_count);
