#include "program_state.h"

#include <cstring>

#include "compose/counter_overlay.h"
#include "compose/frame_buffer.h"
#include "display/presenter.h"
#include "images/sample_stores.h"
#include "music/gains.h"
#include "music/music.h"
#include "show/show_state.h"

namespace {

template <typename T>
void zero(T& object)
{
    std::memset(static_cast<void*>(&object), 0, sizeof object);
}

}  // namespace

void reset_program_state()
{
    zero(show_settings);
    zero(show_state);
    zero(slide_catalogue);
    zero(playlist);
    zero(frame_buffer);
    zero(frame_counter);
    zero(smoothed_spectrum);
    zero(spectrum);
    zero(display_context);
    zero(image_a);
    zero(image_b);
    zero(digit_strip);
}
