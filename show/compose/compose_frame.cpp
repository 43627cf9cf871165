#include "show/compose/compose_frame.h"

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

WindowReads window_reads(int32_t scroll_offset, int32_t coin)
{
    const ptrdiff_t scroll = show_state.slide_time >> kScrollShift;
    const bool even_slot = show_state.current_slot % 2 == 0;
    const ptrdiff_t stride = playlist.slots[show_state.current_slot].width;
    const ptrdiff_t next_stride = playlist.slots[show_state.next_slot].width;
    const uint32_t* current = even_slot ? image_a.cells : image_b.cells;
    const uint32_t* next = even_slot ? image_b.cells : image_a.cells;
    const bool grey = coin != 0;

    // split: the window columns that still show the current picture.
    int32_t split = kWindowWidth;
    ptrdiff_t current_offset = grey ? kGreyFullViewOffset : kRedCurrentOffset;
    const ptrdiff_t next_offset = grey ? kGreyNextOffset : kRedNextOffset;
    if (scroll_offset >= -kWindowWidth) {
        split = -scroll_offset;
        current_offset = grey ? kGreyCurrentOffset : kRedCurrentOffset;
    }
    // The next picture is read one store row further down.
    return {current + scroll + current_offset, stride, next + next_stride + next_offset, next_stride, split};
}

void compose_frame(int32_t scroll_offset, int32_t coin, const FrameGains& gains)
{
    const WindowReads reads = window_reads(scroll_offset, coin);
    const bool grey = coin != 0;
    // Rows as show/rows/row_loops.h writes them (grey or red), in the build for this processor.
    const RowWriter write = grey ? row_kernels().grey : row_kernels().red;
    const uint32_t gain = grey ? gains.grey : gains.red;

    for (ptrdiff_t r = 0; r < kWindowHeight; ++r) {
        uint32_t* row = frame_buffer.pixels + (kWindowTop + r) * kFrameWidth + kWindowLeft;
        write(row, reads.current + r * reads.stride, reads.split, gain);
        write(row + reads.split, reads.next + r * reads.next_stride, kWindowWidth - reads.split, gain);
    }
}
