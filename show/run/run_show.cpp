/*
 * Runs the show from start-up to exit status. Defaults and slide tables come first, then the
 * embedded pictures are decoded, the music is opened and the settings dialog may change the
 * defaults before the display uses them. The frame loop then turns elapsed time into a scroll
 * position and the music's spectrum into gains, composes a frame and presents it. Timing, slots
 * and the running flag are shared through show_state, which advance_slide also changes.
 */
#include <cstdlib>
#include <cstring>

#include "show/compose/compose_frame.h"
#include "show/compose/counter_overlay.h"
#include "show/compose/frame_buffer.h"
#include "show/display/presenter.h"
#include "show/images/embedded_images.h"
#include "show/images/memory_stream.h"
#include "show/images/pcx.h"
#include "show/images/sample_stores.h"
#include "show/music/gains.h"
#include "show/music/music.h"
#include "show/resources/resource_ids.h"
#include "show/run/settings_dialog.h"
#include "show/run/show_state.h"

ShowSettings show_settings;
ShowState show_state;

namespace {

// Row i becomes playlist slot i, so this is also the playing order. A width is the number of 64 ms
// scroll steps the slide lasts.
constexpr int32_t kCatalogueWidths[kSlideCount] = {
    10192, 10194, 10180, 10188, 10926, 10156, 10162, 10148, 10874,
    10916, 10910, 10892, 10910, 10916, 10154, 10154, 10172, 10154,
};

constexpr int kExitNormal = 0;
constexpr int kExitDismissed = 1;
constexpr int kExitWrongLibrary = 2;

// Counter places cleared at every start; the higher ones are zero from load.
constexpr int kClearedCounterPlaces = 15;

void set_up_settings_and_slides()
{
    show_settings.fullscreen = 1;
    show_settings.sound = 1;
    show_settings.loop = 1;
    show_settings.brighter = 0;
    show_state.counter_overlay = 0;
    show_state.running = true;
    for (int i = 0; i < kSlideCount; ++i) {
        slide_catalogue.rows[i].width = kCatalogueWidths[i];
    }
    for (int i = 0; i < kSlideCount; ++i) {
        slide_catalogue.rows[i].flag = 0;
        playlist.slots[i].flag = 0;
    }
}

void decode_embedded(const unsigned char* block, int32_t size, int32_t width, int32_t height, uint32_t* store,
                     uint32_t capacity)
{
    decode_pcx(open_memory_stream(block, size), width, height, store, capacity);
}

// The pause before the show repeats: music off, five seconds of the last
// frame, then slot 0 and the music from their beginnings.
void repeat_show(HSTREAM music)
{
    music_stop(music);
    // slide_start doubles as the start of the pause here. The unsigned subtraction below still
    // gives the right elapsed time when timeGetTime wraps to zero.
    show_state.slide_start = timeGetTime();
    show_state.current_slot = 0;
    show_state.next_slot = 1;
    while (timeGetTime() - show_state.slide_start < kRepeatPauseMs) {
    }
    music_restart(music);
    // Both clocks restart after the pause. With the old show_start, the next pass would still be
    // beyond kShowLengthMs and pause again.
    show_state.slide_start = timeGetTime();
    show_state.show_start = timeGetTime();
}

void run_frame_loop(HSTREAM music)
{
    for (;;) {
        const uint32_t now = timeGetTime();
        show_state.show_time = static_cast<int32_t>(now - show_state.show_start);
        show_state.slide_time = static_cast<int32_t>(now - show_state.slide_start);

        fetch_spectrum(music);
        smooth_spectrum();
        const FrameGains gains = compute_gains(show_state.brightness);
        const int32_t coin = std::rand() % 2;

        // The offset starts at minus the width and rises by one every 64 ms. Slot 0 starts at
        // -10192 and first exceeds 0 at 10193 * 64 = 652352 ms, which brings in the next slide.
        const int32_t scroll_offset =
            (show_state.slide_time >> kScrollShift) - playlist.slots[show_state.current_slot].width;
        if (scroll_offset > 0) {
            advance_slide();
        } else {
            compose_frame(scroll_offset, coin, gains);
        }
        update_counter_overlay(gains);
        display_present(frame_buffer.pixels);

        if (show_state.show_time > kShowLengthMs) {
            if (show_settings.loop) {
                repeat_show(music);
            } else {
                // Clearing the flag ends the loop at the test below, in this same pass.
                show_state.running = false;
            }
        }
        if (GetAsyncKeyState(VK_ESCAPE) != 0 || !show_state.running) {
            return;
        }
    }
}

}  // namespace

int run_show(HINSTANCE instance)
{
    // sizeof counts the terminating zero, so the local copy is a complete string.
    char music_file[sizeof(kMusicFileName)];
    std::memcpy(music_file, kMusicFileName, sizeof(kMusicFileName));

    set_up_settings_and_slides();
    std::srand(timeGetTime());
    // Needs the widths from the set-up above, and must follow it because the set-up also clears
    // the flags that this call sets.
    build_playlist();

    decode_embedded(embedded_image_a, embedded_image_a_size, kImageAWidth, kPanoramaHeight, image_a.cells,
                    kSampleImageCells);
    decode_embedded(embedded_image_b, embedded_image_b_size, kImageBWidth, kPanoramaHeight, image_b.cells,
                    kSampleImageCells);
    show_state.current_slot = 0;
    show_state.next_slot = 1;
    decode_embedded(embedded_digit_strip, embedded_digit_strip_size, kDigitStripWidth, kDigitStripHeight,
                    digit_strip.cells, kDigitStripWidth * kDigitStripHeight);

    HSTREAM music = 0;
    if (!music_open(music_file, &music)) {
        return kExitWrongLibrary;
    }
    // The dialog procedure ends with 0 for Cancel and 1 for OK. It writes to show_settings while
    // it is open, so sound, fullscreen and brighter are read after it.
    if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, settings_dialog_proc, 0) == 0) {
        return kExitDismissed;
    }
    if (!show_settings.sound) {
        music_mute();
    }
    display_open("", kFrameWidth, kFrameHeight, show_settings.fullscreen);
    music_start(music);

    for (float& bin : smoothed_spectrum.bins) {
        bin = 0.0f;
    }
    // The clocks start here so that time spent decoding and in the dialog does not count as show
    // time.
    show_state.slide_start = timeGetTime();
    show_state.show_start = timeGetTime();
    for (int place = 0; place < kClearedCounterPlaces; ++place) {
        frame_counter.digits[place] = 0;
    }
    show_state.brightness = show_settings.brighter ? 2.0f : 1.0f;

    run_frame_loop(music);

    music_close();
    display_close();
    return kExitNormal;
}
