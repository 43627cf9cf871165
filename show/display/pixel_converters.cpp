/*
 * Gives four surface depths a row writer of one signature, so the caller chooses once by bit count
 * and then calls it for each row. 32 bits is a plain copy; the others forward to the row kernels.
 */
#include "show/display/pixel_converters.h"

#include <cstring>

#include "show/rows/row_kernels.h"

void convert_copy32(void* destination, const uint32_t* source, uint32_t count)
{
    std::memcpy(destination, source, static_cast<size_t>(count) * 4);
}

// The row loops are in show/rows/row_loops.h; these run the fastest build of them
// for this processor.
void convert_pack24(void* destination, const uint32_t* source, uint32_t count)
{
    row_kernels().pack24(destination, source, count);
}

void convert_rgb565(void* destination, const uint32_t* source, uint32_t count)
{
    row_kernels().rgb565(destination, source, count);
}

void convert_rgb555(void* destination, const uint32_t* source, uint32_t count)
{
    row_kernels().rgb555(destination, source, count);
}

// Other depths, such as 8, give null, which the caller must check for.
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
