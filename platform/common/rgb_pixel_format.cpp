/*
 * Sets the colour masks by depth: green has five bits at 15 (0x03E0) and six at 16 (0x07E0), while
 * any depth not listed, 24 and 32 included, gets 8-8-8.
 */
#include "platform/common/rgb_pixel_format.h"

void fill_rgb_pixel_format(DDPIXELFORMAT& format, DWORD bits_per_pixel)
{
    format.dwFlags = DDPF_RGB;
    format.dwFourCC = 0;
    format.dwRGBBitCount = bits_per_pixel;
    format.dwRGBAlphaBitMask = 0;
    switch (bits_per_pixel) {
    case 15:
        format.dwRBitMask = 0x7C00;
        format.dwGBitMask = 0x03E0;
        format.dwBBitMask = 0x001F;
        break;
    case 16:
        format.dwRBitMask = 0xF800;
        format.dwGBitMask = 0x07E0;
        format.dwBBitMask = 0x001F;
        break;
    default:
        format.dwRBitMask = 0xFF0000;
        format.dwGBitMask = 0x00FF00;
        format.dwBBitMask = 0x0000FF;
        break;
    }
}
