// Flashes in a sequence of frames, counted as the "three flashes" rule of the
// Web Content Accessibility Guidelines (2.3.1) defines them:
//
// - a general flash is a pair of opposing changes of relative luminance
//   (sRGB linearised, 0.2126 R + 0.7152 G + 0.0722 B) of 0.1 or more, where
//   the darker of the two states is below 0.8;
// - a red flash is a pair of opposing transitions involving a saturated red:
//   one of the two states of each transition has R / (R + G + B) >= 0.8, and
//   (R - G - B) x 320 (linear R, G, B from 0 to 1, below zero taken as zero)
//   changes by more than 20;
// - the strict red reading, as broadcast checks read the rule: the same
//   measure counted only where a pixel is a saturated red, and 0 elsewhere
//   (each pixel's (R - G - B) x 320 where R / (R + G + B) >= 0.8, else 0,
//   averaged over the cell), a flash being a pair of opposing changes of
//   that by more than 20. A colour that hovers on the edge of saturation
//   flashes by this reading, however little it changes;
// - a transition is the change between adjacent peaks and valleys of that
//   measure over time; changes smaller than the threshold between them do not
//   split it (a peak or valley counts once the measure has come back from it
//   by the threshold);
// - flashes matter where they cover more than a quarter of a 10 degree field
//   of view, anywhere on the screen: 341 x 256 pixels of a 1024 x 768 screen,
//   scaled here to the frame's size;
// - more than three flashes within any one second fail.
//
// The frame is measured on a grid of cells of at most 0.1 degree a side (a
// hundredth of the field's side: 4 x 3 pixels of a 1280 x 1024 frame), the
// cell's light averaged in linear terms. Patterns finer than 0.1 degree are
// exempt from the rule, so averaging within a cell hides only what the rule
// lets pass, and an area is measured to within a cell's width along its edge,
// under 1 % of the field's side.
//
// A place (cell) flashes k times within a second when it makes 2k qualifying
// transitions in it; the second's count is the largest k such that the cells
// that flashed k times or more cover more than a quarter of some 10 degree
// field. Flashes of one field in the same second add up as if concurrent,
// which errs on the side of counting more.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace capture {

// 8-bit sRGB levels as linear light, in 1/65535 (rounded): how the analysis
// reads a pixel.
const std::array<uint16_t, 256>& linear_levels();

// A saturated red in linear light (as linear_levels gives it):
// R / (R + G + B) >= 0.8, that is R >= 4 (G + B); black has no colour.
inline bool saturated_red(int64_t r, int64_t g, int64_t b)
{
    return r > 0 && r >= 4 * (g + b);
}

struct FlashCounts {
    int general = 0;
    int red = 0;         // the red measure as the guidelines' text reads
    int red_strict = 0;  // the strict reading: unsaturated pixels count 0
};

class FlashAnalysis {
public:
    // Frames of width x height pixels, of which at most frames_per_second
    // are shown within any one second.
    FlashAnalysis(int width, int height, int frames_per_second);

    // The next frame: rows of 8-bit R, G, B, width * 3 bytes each, shown from
    // time_ms on (milliseconds, never decreasing). The flashes within the
    // one second that ends with this frame.
    FlashCounts add_frame(const uint8_t* rgb, int64_t time_ms);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    // One measure of one cell over time: its last peak or valley (start), the
    // extreme of the change under way, and whether that change has counted.
    struct Swing {
        float start = 0;
        float extreme = 0;
        bool start_saturated = false;
        bool extreme_saturated = false;
        int8_t direction = 0;  // 0 until the measure first moves by the threshold
        bool counted = false;
        bool primed = false;
    };
    // Follows a swing with a new value; true when this frame completes a
    // qualifying transition (general: darker state below 0.8; red: one state
    // saturated).
    static bool follow_general(Swing& swing, float luminance);
    static bool follow_red(Swing& swing, float redness, bool saturated);

    // Whether the cells with at least `transitions` in the last second cover
    // more than a quarter of some field.
    bool field_exceeded(const std::vector<uint16_t>& counts, int transitions);
    // The second's flash count, searched from the previous frame's.
    int flashes(const std::vector<uint16_t>& counts, int previous);

    int width_;
    int height_;
    int cell_width_;
    int cell_height_;
    int columns_;
    int rows_;
    int field_columns_;
    int field_rows_;
    int64_t area_needed_;                 // pixels: a quarter of the field
    std::vector<int32_t> cell_of_column_;  // pixel column -> cell column
    std::vector<int32_t> cell_area_;       // pixels in each cell
    std::vector<uint32_t> sums_;           // per cell: linear R, G, B and the strict R - G - B summed (1/65535)
    std::vector<Swing> general_;
    std::vector<Swing> red_;
    std::vector<Swing> red_strict_;
    std::vector<uint16_t> general_counts_;  // transitions within the last second, per cell
    std::vector<uint16_t> red_counts_;
    std::vector<uint16_t> red_strict_counts_;
    std::vector<int32_t> integral_;        // summed-area table of the covered cells' pixels

    // The frames of the last second: their times and, per cell, bit 0 for a
    // general, bit 1 for a red and bit 2 for a strict red transition.
    int capacity_;
    int oldest_ = 0;
    int held_ = 0;
    std::vector<int64_t> times_;
    std::vector<uint8_t> marks_;

    FlashCounts last_;
};

}  // namespace capture
