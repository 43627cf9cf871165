#include "program_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "show/compose/counter_overlay.h"
#include "show/compose/frame_buffer.h"
#include "show/display/presenter.h"
#include "show/images/sample_stores.h"
#include "show/music/gains.h"
#include "show/music/music.h"
#include "show/run/show_state.h"

namespace {

template <typename T>
void zero(T& object)
{
    std::memset(static_cast<void*>(&object), 0, sizeof object);
}

// For the large stores: clears only the pages that are not zero already, so
// that a fresh process does not write tens of megabytes it never used.
template <typename T>
void zero_large(T& object)
{
    constexpr size_t kPage = 4096;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&object);
    for (size_t at = 0; at < sizeof object; at += kPage) {
        const size_t n = std::min(kPage, sizeof object - at);
        const uint64_t* words = reinterpret_cast<const uint64_t*>(bytes + at);
        bool clear = true;
        for (size_t i = 0; i < n / sizeof(uint64_t) && clear; ++i) {
            clear = words[i] == 0;
        }
        if (!clear) {
            std::memset(bytes + at, 0, n);
        }
    }
}

}  // namespace

void reset_program_state()
{
    zero(show_settings);
    zero(show_state);
    zero(slide_catalogue);
    zero(playlist);
    zero_large(frame_buffer);
    zero(frame_counter);
    zero(smoothed_spectrum);
    zero(spectrum);
    zero(display_context);
    zero_large(image_a);
    zero_large(image_b);
    zero(digit_strip);
}
