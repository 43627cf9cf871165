// The three PCX files compiled into the program (generated at build time).
#pragma once

#include <cstdint>

extern const unsigned char embedded_image_a[];
extern const int32_t embedded_image_a_size;
extern const unsigned char embedded_image_b[];
extern const int32_t embedded_image_b_size;
extern const unsigned char embedded_digit_strip[];
extern const int32_t embedded_digit_strip_size;
