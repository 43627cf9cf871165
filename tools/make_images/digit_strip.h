// The strip of ten digit glyphs the frame counter is drawn from: 512 x 32
// samples, ink 164 to 166 on background 255.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kStripWidth = 512;
constexpr int kStripHeight = 32;
constexpr int kGlyphCellWidth = 38;
constexpr uint8_t kStripBackground = 255;
constexpr uint8_t kStripMark = 0;          // the one odd sample of the strip
constexpr int kStripMarkColumn = 38;
constexpr int kStripMarkRow = 15;

// True where a glyph's bars put ink (strip coordinates).
std::vector<bool> digit_strip_ink_mask();

// The strip's samples, row after row. The ink values 164, 165 and 166 follow
// a pattern drawn from the seed; everything else is fixed.
std::vector<uint8_t> make_digit_strip(uint64_t ink_seed);

// The first seed (counting from 1) whose strip run-length encodes to exactly
// rle_bytes and mixes the ink values close to 1/4, 1/2, 1/4. Returns 0 when
// none of the first max_seeds seeds does.
uint64_t find_digit_strip_seed(size_t rle_bytes, uint64_t max_seeds);

// The size of the strip's run-length data.
size_t digit_strip_rle_bytes(const std::vector<uint8_t>& strip);
