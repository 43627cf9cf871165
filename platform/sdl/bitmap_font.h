// The dialog's font: a compact proportional bitmap font of our own, nine
// pixels a line, in the spirit of a small 7-point screen font.
#pragma once

#include <cstdint>
#include <string_view>

#include <SDL.h>

namespace sdl::bitmap_font {

constexpr int kLineHeight = 9;  // one blank row above the capitals, two rows of descenders

// Characters are one column apart, a space is two columns wide.
int text_width(std::string_view text);
// Into a 32-bit canvas, within its clip rectangle.
void draw_text(SDL_Surface* canvas, int x, int y, std::string_view text, uint32_t color);

}  // namespace sdl::bitmap_font
