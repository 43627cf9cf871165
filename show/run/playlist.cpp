/*
 * Fills the playlist from the slide catalogue and steps the show from one slide to the next; the
 * catalogue's widths must be set before build_playlist copies them.
 */
#include "platform/api/win32_api.h"
#include "show/run/show_state.h"

SlideCatalogue slide_catalogue;
Playlist playlist;

void build_playlist()
{
    for (int i = 0; i < kSlideCount; ++i) {
        playlist.slots[i].width = slide_catalogue.rows[i].width;
        slide_catalogue.rows[i].flag = 1;
        playlist.slots[i].flag = 1;
    }
}

void advance_slide()
{
    show_state.slide_start = timeGetTime();
    ++show_state.current_slot;
    // Both slots wrap on their own, so next_slot stays one ahead: after 16 and 17 come 17 and 0.
    if (show_state.current_slot > kSlideCount - 1) {
        show_state.current_slot = 0;
    }
    ++show_state.next_slot;
    if (show_state.next_slot > kSlideCount - 1) {
        show_state.next_slot = 0;
    }
    show_state.show_time = static_cast<int32_t>(timeGetTime() - show_state.show_start);
}
