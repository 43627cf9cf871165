/*
 * Keeps a decimal counter and draws it into the frame buffer. While it is on, each update adds one
 * to place 0; carries climb by recursion, and only digits that changed are redrawn.
 */
#include "show/compose/counter_overlay.h"

#include "show/compose/frame_buffer.h"
#include "show/images/sample_stores.h"
#include "platform/api/win32_api.h"
#include "show/run/show_state.h"

FrameCounter frame_counter;

namespace {

constexpr uint32_t kBackground = 255;
constexpr int32_t kGlyphSpacing = 38;

void draw_digit(int32_t place, int32_t value)
{
    // Glyphs lie side by side in the strip: digit 3 starts at cell 38 * 3 + 1 = 115.
    const uint32_t* glyph = digit_strip.cells + kGlyphSpacing * value + 1;
    uint32_t* cell = frame_buffer.pixels + kCounterTop * kFrameWidth + kCounterRightCell - kGlyphWidth * place;
    const uint32_t gain = frame_counter.gain;
    for (int32_t y = 0; y < kGlyphHeight; ++y) {
        const uint32_t* samples = glyph + y * kDigitStripWidth;
        uint32_t* pixels = cell + y * kFrameWidth;
        for (int32_t x = 0; x < kGlyphWidth; ++x) {
            const uint32_t sample = samples[x];
            const uint32_t w = (gain * sample) >> 16;
            // Background samples are written as black rather than skipped, so a new digit wipes
            // out the old one.
            const uint32_t ink = sample != kBackground ? 0xFFFFFFFFu : 0u;
            pixels[x] = (w | (w << 8) | (w << 16)) & ink;
        }
    }
}

}  // namespace

// From 99, places 0 and 1 roll to 0 and place 2 becomes 1.
void bump_counter(int32_t place)
{
    int32_t& digit = frame_counter.digits[place];
    ++digit;
    if (digit % 10 == 0) {
        // The highest place rolls over to 0 on its own and carries nowhere.
        digit = 0;
        if (place < kCounterPlaces - 1) {
            bump_counter(place + 1);
        }
    }
    draw_digit(place, digit);
}

void update_counter_overlay(const FrameGains& gains)
{
    const bool pressed = GetAsyncKeyState(VK_PAUSE) != 0;
    if (pressed) {
        if (show_state.counter_overlay) {
            show_state.counter_overlay = 0;
            return;
        }
        show_state.counter_overlay = 1;
    } else if (!show_state.counter_overlay) {
        return;
    }
    // Set before the bump, because draw_digit() reads the gain from frame_counter.
    frame_counter.gain = (gains.red + gains.grey) * 4;
    bump_counter(0);
}
