/*
 * Measures and draws single-line text from a table of glyphs written out as strings of '#' and
 * '.'. Measuring and drawing both take a character's width from the same lookup and add the same
 * gap, so a measured string covers exactly the columns that drawing advances over. A space has a
 * width but no glyph, and a character outside the table borrows one fallback box. Nothing is
 * remembered between calls.
 */
#include "platform/sdl/bitmap_font.h"

#include <algorithm>

namespace sdl::bitmap_font {
namespace {

// A glyph's rows, top row first, separated by spaces; '#' is ink. The first
// row is drawn at line row `top` (0 is the blank row, 6 the baseline row,
// 7 and 8 descenders). The width is the length of a row.
struct Glyph {
    char character;
    int top;
    // Rows of one glyph must be equally long, because only the first row is measured. The view
    // refers to a string literal, so it stays valid for the whole run.
    std::string_view rows;
};

// Blank columns added after each character, a space included, so a space moves the pen 2 + 1 = 3
// columns.
constexpr int kSpacing = 1;
constexpr int kSpaceWidth = 2;

// Found by linear search, so entries may stand in any order. top plus the number of rows must not
// exceed the nine line rows: 'g' starts at row 3 with six rows and so ends on row 8, the last one.
constexpr Glyph kGlyphs[] = {
    {'A', 1, ".###. #...# #...# ##### #...# #...#"},
    {'B', 1, "####. #...# ####. #...# #...# ####."},
    {'C', 1, ".#### #.... #.... #.... #.... .####"},
    {'D', 1, "####. #...# #...# #...# #...# ####."},
    {'E', 1, "##### #.... ####. #.... #.... #####"},
    {'F', 1, "##### #.... ####. #.... #.... #...."},
    {'G', 1, ".#### #.... #.... #..## #...# .####"},
    {'H', 1, "#...# #...# ##### #...# #...# #...#"},
    {'I', 1, "### .#. .#. .#. .#. ###"},
    {'J', 1, "....# ....# ....# ....# #...# .###."},
    {'K', 1, "#...# #..#. ###.. #..#. #...# #...#"},
    {'L', 1, "#.... #.... #.... #.... #.... #####"},
    {'M', 1, "#...# ##.## #.#.# #...# #...# #...#"},
    {'N', 1, "#...# ##..# #.#.# #..## #...# #...#"},
    {'O', 1, ".###. #...# #...# #...# #...# .###."},
    {'P', 1, "####. #...# #...# ####. #.... #...."},
    {'Q', 1, ".###. #...# #...# #...# #..#. .##.#"},
    {'R', 1, "####. #...# #...# ####. #..#. #...#"},
    {'S', 1, ".#### #.... .###. ....# ....# ####."},
    {'T', 1, "##### ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', 1, "#...# #...# #...# #...# #...# .###."},
    {'V', 1, "#...# #...# #...# .#.#. .#.#. ..#.."},
    {'W', 1, "#...# #...# #.#.# #.#.# ##.## #...#"},
    {'X', 1, "#...# .#.#. ..#.. ..#.. .#.#. #...#"},
    {'Y', 1, "#...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', 1, "##### ....# ...#. ..#.. .#... #####"},
    {'a', 3, "##. .## #.# .##"},
    {'b', 1, "#.. #.. ##. #.# #.# ##."},
    {'c', 3, ".## #.. #.. .##"},
    {'d', 1, "..# ..# .## #.# #.# .##"},
    {'e', 3, ".#. ### #.. .##"},
    {'f', 1, ".## #.. ### #.. #.. #.."},
    {'g', 3, ".## #.# #.# .## ..# ##."},
    {'h', 1, "#.. #.. ##. #.# #.# #.#"},
    {'i', 1, "# . # # # #"},
    {'j', 1, ".# .. .# .# .# .# .# #."},
    {'k', 1, "#.. #.. #.# ##. #.# #.#"},
    {'l', 1, "# # # # # #"},
    {'m', 3, "##.#. #.#.# #.#.# #.#.#"},
    {'n', 3, "##. #.# #.# #.#"},
    {'o', 3, ".#. #.# #.# .#."},
    {'p', 3, "##. #.# #.# ##. #.. #.."},
    {'q', 3, ".## #.# #.# .## ..# ..#"},
    {'r', 3, "#.# ##. #.. #.."},
    {'s', 3, ".## ##. ..# ##."},
    {'t', 2, ".#. ### .#. .#. ..#"},
    {'u', 3, "#.# #.# #.# .##"},
    {'v', 3, "#...# #...# .#.#. ..#.."},
    {'w', 3, "#...# #...# #.#.# .#.#."},
    {'x', 3, "#.# .#. .#. #.#"},
    {'y', 3, "#.# #.# #.# .## ..# ##."},
    {'z', 3, "### ..# #.. ###"},
    {'0', 1, "### #.# #.# #.# #.# ###"},
    {'1', 1, ".#. ##. .#. .#. .#. ###"},
    {'2', 1, "##. ..# ..# .#. #.. ###"},
    {'3', 1, "##. ..# .#. ..# ..# ##."},
    {'4', 1, "#.# #.# ### ..# ..# ..#"},
    {'5', 1, "### #.. ##. ..# ..# ##."},
    {'6', 1, ".## #.. ##. #.# #.# .#."},
    {'7', 1, "### ..# ..# .#. .#. .#."},
    {'8', 1, ".#. #.# .#. #.# #.# .#."},
    {'9', 1, ".#. #.# #.# .## ..# ##."},
    {'.', 6, "#"},
    {',', 6, "# #"},
    {':', 3, "# . . #"},
    {'-', 4, "###"},
    {'_', 7, "####"},
    {'\'', 1, "# #"},
    {'!', 1, "# # # # . #"},
    {'?', 1, "##. ..# .#. .#. ... .#."},
    {'(', 1, ".# #. #. #. #. .#"},
    {')', 1, "#. .# .# .# .# #."},
    {'/', 1, "..# ..# .#. .#. #.. #.."},
};

// Characters without a glyph are drawn as an empty box.
constexpr Glyph kMissing = {'\0', 1, "### #.# #.# #.# #.# ###"};

// The reference points into constant static data, so callers may keep it. A character that is not
// in the table gets the box, never a null result.
const Glyph& glyph_for(char character)
{
    const auto* glyph = std::ranges::find(kGlyphs, character, &Glyph::character);
    return glyph != std::end(kGlyphs) ? *glyph : kMissing;
}

// Takes the length of the first row, up to the first separator: 'I' begins "### .#." and is 3
// wide.
int glyph_width(char character)
{
    if (character == ' ') {
        return kSpaceWidth;
    }
    const std::string_view rows = glyph_for(character).rows;
    const size_t end = rows.find(' ');
    // A glyph with a single row, such as '-', has no separator, so its whole string is the width.
    return static_cast<int>(end == std::string_view::npos ? rows.size() : end);
}

}  // namespace

// Sums width plus gap for each character, then drops the gap after the last one: "Hi" gives (5 +
// 1) + (1 + 1) - 1 = 7.
int text_width(std::string_view text)
{
    int width = 0;
    for (const char character : text) {
        width += glyph_width(character) + kSpacing;
    }
    // Without the test an empty string would come out as -1.
    return text.empty() ? 0 : width - kSpacing;
}

// x and y are the top left of the line, with y on the blank row above the capitals. Only ink is
// written, so the background shows through the rest. There is no line breaking: a newline is drawn
// as the missing-glyph box.
void draw_text(SDL_Surface* canvas, int x, int y, std::string_view text, uint32_t color)
{
    for (const char character : text) {
        const int width = glyph_width(character);
        if (character != ' ') {
            const Glyph& glyph = glyph_for(character);
            int row = glyph.top;
            int column = 0;
            for (const char cell : glyph.rows) {
                // A separator ends a row and takes up no column itself.
                if (cell == ' ') {
                    ++row;
                    column = 0;
                    continue;
                }
                if (cell == '#') {
                    const SDL_Rect dot = {x + column, y + row, 1, 1};
                    SDL_FillRect(canvas, &dot, color);
                }
                ++column;
            }
        }
        // Runs for spaces too, which is all that a space does here.
        x += width + kSpacing;
    }
}

}  // namespace sdl::bitmap_font
