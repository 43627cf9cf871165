#include "show/compose/compose_frame.h"

#include <cstddef>

#include "show/compose/frame_buffer.h"
#include "show/images/sample_stores.h"
#include "show/rows/row_kernels.h"
#include "show/run/show_state.h"

namespace {

// Where each picture is read, relative to the scroll position, by frame colour.
constexpr ptrdiff_t kGreyFullViewOffset = 1;
constexpr ptrdiff_t kGreyCurrentOffset = 2;
constexpr ptrdiff_t kGreyNextOffset = 1;
constexpr ptrdiff_t kRedCurrentOffset = 4;
constexpr ptrdiff_t kRedNextOffset = 3;

typedef void (*RowWriter)(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain);

}  // namespace

void compose_frame(int32_t scroll_offset, int32_t coin, const FrameGains& gains)
{
    const ptrdiff_t scroll = show_state.slide_time >> kScrollShift;
    const bool even_slot = show_state.current_slot % 2 == 0;
    const ptrdiff_t stride = playlist.slots[show_state.current_slot].width;
    const ptrdiff_t next_stride = playlist.slots[show_state.next_slot].width;
    const uint32_t* current = even_slot ? image_a.cells : image_b.cells;
    const uint32_t* next = even_slot ? image_b.cells : image_a.cells;

    const bool grey = coin != 0;
    // Rows as show/rows/row_loops.h writes them (grey or red), in the build for this processor.
    const RowWriter write = grey ? row_kernels.grey : row_kernels.red;
    const uint32_t gain = grey ? gains.grey : gains.red;

    // k: the window columns that still show the current picture.
    int32_t k = kWindowWidth;
    ptrdiff_t current_offset = grey ? kGreyFullViewOffset : kRedCurrentOffset;
    const ptrdiff_t next_offset = grey ? kGreyNextOffset : kRedNextOffset;
    if (scroll_offset >= -kWindowWidth) {
        k = -scroll_offset;
        current_offset = grey ? kGreyCurrentOffset : kRedCurrentOffset;
    }

    for (ptrdiff_t r = 0; r < kWindowHeight; ++r) {
        uint32_t* row = frame_buffer.pixels + (kWindowTop + r) * kFrameWidth + kWindowLeft;
        write(row, current + r * stride + scroll + current_offset, k, gain);
        write(row + k, next + (r + 1) * next_stride + next_offset, kWindowWidth - k, gain);
    }
}
