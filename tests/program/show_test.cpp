/*
 * Runs the show on the fake platform and logs a frame at each flip once the music plays. A test
 * must install the hooks with record_frames before it calls run.
 */
#include "show_test.h"

#include "show/compose/compose_frame.h"
#include "show/compose/frame_buffer.h"
#include "show/run/show_state.h"

void ShowTest::SetUp()
{
    ProgramTest::SetUp();
}

int ShowTest::run()
{
    return run_show(fake::instance());
}

void ShowTest::record_frames()
{
    fake::when_called("BASS_ChannelPlay", 1, [this] { showing = true; });
    fake::when_called("primary.Flip", 0, [this] {
        // Flips made before BASS_ChannelPlay are skipped.
        if (showing) {
            frames.push_back(Frame{window_hash(), show_state.current_slot, show_state.slide_time, window_colour()});
        }
    });
}

void ShowTest::steady_music()
{
    fake::set_spectrum([](uint64_t, float* bins) {
        for (int k = 0; k < 1024; ++k) {
            bins[k] = k == 16 ? 1.0f / 64 : 0.0f;
        }
    });
}

char ShowTest::window_colour()
{
    bool grey = true;
    bool red = true;
    bool lit = false;
    for (int32_t r = 0; r < kWindowHeight; ++r) {
        const uint32_t* row = frame_buffer.pixels + (kWindowTop + r) * kFrameWidth + kWindowLeft;
        for (int32_t j = 0; j < kWindowWidth; ++j) {
            const uint32_t p = row[j];
            const uint32_t b = p & 0xFF;
            const uint32_t g = (p >> 8) & 0xFF;
            const uint32_t rd = (p >> 16) & 0xFF;
            lit = lit || p != 0;
            grey = grey && rd == g && g == b;
            red = red && g == 0 && b == 0;
        }
    }
    // Black is decided first, because an all-zero window also passes the grey and red tests. A
    // window holding only 0x00400000 has green and blue 0, so it yields 'r'.
    if (!lit) {
        return 'k';
    }
    return grey ? 'g' : (red ? 'r' : '?');
}
