// The direct-colour pixel format of a display depth: 32 and 24 bits 8-8-8,
// 16 bits 5-6-5, 15 bits 5-5-5.
#pragma once

#include "platform/api/directdraw_api.h"

// Fills every field but dwSize.
void fill_rgb_pixel_format(DDPIXELFORMAT& format, DWORD bits_per_pixel);
