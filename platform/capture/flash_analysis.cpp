/*
 * Counts flashes in a sequence of frames, for general luminance and for two measures of red. Each
 * frame is averaged into a grid of small cells in linear light, and every cell follows its own
 * swings up and down from one frame to the next. Completed changes go into a ring of marks and
 * into running counts per cell that cover the last second. The counts become a number of flashes
 * by asking whether enough changed area falls inside one field-sized window. Frames must come in
 * time order, because swings, ring and last result all carry over.
 */
#include "platform/capture/flash_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace capture {

namespace {

// Luminance changes are compared inclusively with this limit, while redness changes must exceed
// theirs.
constexpr float kLuminanceChange = 0.1f;
constexpr float kDarkerBelow = 0.8f;
constexpr float kRednessChange = 20.0f;
constexpr float kRednessScale = 320.0f;
constexpr int64_t kSecondMs = 1000;
constexpr float kLinearOne = 65535.0f;

// The 10 degree field at 1024 x 768.
constexpr double kFieldWidthAt1024 = 341.0;
constexpr double kFieldHeightAt768 = 256.0;

// The shifts in add_frame that turn a mark back into 0 or 1 depend on these exact bit values.
constexpr uint8_t kGeneralMark = 1;
constexpr uint8_t kRedMark = 2;
constexpr uint8_t kRedStrictMark = 4;
constexpr size_t kSumsPerCell = 4;  // linear R, G, B, and the strict R - G - B

}  // namespace

// Built once, on the first call. Levels up to 10 take the straight part of the curve: 10 / 255 is
// 0.0392, which gives 199 out of 65535.
const std::array<uint16_t, 256>& linear_levels()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> levels{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            levels[v] = static_cast<uint16_t>(std::lround(linear * kLinearOne));
        }
        return levels;
    }();
    return table;
}

FlashAnalysis::FlashAnalysis(int width, int height, int frames_per_second)
    : width_(width), height_(height), capacity_(frames_per_second + 1)
{
    const double field_width = kFieldWidthAt1024 * width / 1024.0;
    const double field_height = kFieldHeightAt768 * height / 768.0;
    // At 1280 x 1024 the field is 426.25 by 341.33 pixels, so cells are 4 by 3, the grid is 320 by
    // 342 and the field spans 107 by 114 cells. The minimum of 1 keeps tiny frames from dividing
    // by zero.
    cell_width_ = std::max(1, static_cast<int>(field_width / 100.0));
    cell_height_ = std::max(1, static_cast<int>(field_height / 100.0));
    columns_ = (width + cell_width_ - 1) / cell_width_;
    rows_ = (height + cell_height_ - 1) / cell_height_;
    field_columns_ = std::clamp(static_cast<int>(std::lround(field_width / cell_width_)), 1, columns_);
    field_rows_ = std::clamp(static_cast<int>(std::lround(field_height / cell_height_)), 1, rows_);
    // A quarter of the field in pixels, 36373 at 1280 x 1024.
    area_needed_ = static_cast<int64_t>(field_width * field_height / 4.0);

    cell_of_column_.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        cell_of_column_[x] = x / cell_width_;
    }
    const size_t cells = static_cast<size_t>(columns_) * rows_;
    cell_area_.resize(cells);
    for (int cy = 0; cy < rows_; ++cy) {
        // Cells at the right and bottom edges may be cut off: with 1024 lines and cells 3 high,
        // the last row is 1 pixel high. Averages and coverage both need the true area.
        const int cell_rows = std::min(cell_height_, height - cy * cell_height_);
        for (int cx = 0; cx < columns_; ++cx) {
            cell_area_[static_cast<size_t>(cy) * columns_ + cx] = cell_rows * std::min(cell_width_, width - cx * cell_width_);
        }
    }
    sums_.resize(cells * kSumsPerCell);
    general_.resize(cells);
    red_.resize(cells);
    red_strict_.resize(cells);
    general_counts_.resize(cells);
    red_counts_.resize(cells);
    red_strict_counts_.resize(cells);
    // The extra row and column stay zero, so windows touching the top or left edge need no special
    // case.
    integral_.resize(static_cast<size_t>(columns_ + 1) * (rows_ + 1));
    times_.resize(static_cast<size_t>(capacity_));
    marks_.resize(static_cast<size_t>(capacity_) * cells);
}

// Returns true at most once per swing, on the frame where it first qualifies. For 0.50, 0.55,
// 0.62, 0.70, 0.58 it returns true at 0.62 (up from 0.50) and at 0.58 (down from the peak 0.70).
bool FlashAnalysis::follow_general(Swing& swing, float luminance)
{
    if (!swing.primed) {
        swing = {luminance, luminance, false, false, 0, false, true};
        return false;
    }
    const float moved = luminance - swing.extreme;
    if (swing.direction == 0) {
        // Measured from the first value, not the previous frame, so a slow drift adds up until it
        // sets a direction.
        if (std::fabs(luminance - swing.start) >= kLuminanceChange) {
            swing.direction = luminance > swing.start ? 1 : -1;
            swing.extreme = luminance;
        }
    } else if (moved * swing.direction > 0) {
        swing.extreme = luminance;  // further the same way
    } else if (-moved * swing.direction >= kLuminanceChange) {
        // The extreme was a peak (or valley): a new change starts from it.
        swing.direction = static_cast<int8_t>(-swing.direction);
        // Must come before the extreme is overwritten, or the turning point is lost.
        swing.start = swing.extreme;
        swing.extreme = luminance;
        swing.counted = false;
    }
    if (swing.direction == 0 || swing.counted) {
        return false;
    }
    // A swing that fails is tried again as it grows: 0.95 to 0.84 is large enough but too bright,
    // and counts once it falls below 0.8.
    swing.counted = std::fabs(swing.extreme - swing.start) >= kLuminanceChange &&
                    std::min(swing.start, swing.extreme) < kDarkerBelow;
    return swing.counted;
}

// Follows swings as follow_general does, but a change also needs a saturated colour at one of its
// two ends.
bool FlashAnalysis::follow_red(Swing& swing, float redness, bool saturated)
{
    if (!swing.primed) {
        swing = {redness, redness, saturated, saturated, 0, false, true};
        return false;
    }
    const float moved = redness - swing.extreme;
    if (swing.direction == 0) {
        if (std::fabs(redness - swing.start) > kRednessChange) {
            swing.direction = redness > swing.start ? 1 : -1;
            swing.extreme = redness;
            swing.extreme_saturated = saturated;
        }
    } else if (moved * swing.direction > 0) {
        swing.extreme = redness;
        // The flag belongs to the frame that set the extreme, so the two are always updated
        // together.
        swing.extreme_saturated = saturated;
    } else if (-moved * swing.direction > kRednessChange) {
        swing.direction = static_cast<int8_t>(-swing.direction);
        swing.start = swing.extreme;
        swing.start_saturated = swing.extreme_saturated;
        swing.extreme = redness;
        swing.extreme_saturated = saturated;
        swing.counted = false;
    }
    if (swing.direction == 0 || swing.counted) {
        return false;
    }
    swing.counted = std::fabs(swing.extreme - swing.start) > kRednessChange &&
                    (swing.start_saturated || swing.extreme_saturated);
    return swing.counted;
}

// Tells whether some field-sized window holds more than area_needed_ pixels of cells with at least
// this many transitions. Rebuilds integral_ on every call.
bool FlashAnalysis::field_exceeded(const std::vector<uint16_t>& counts, int transitions)
{
    // integral_[(y + 1) * (columns + 1) + x + 1]: pixels of covered cells above and left of (x, y), inclusive.
    const size_t stride = static_cast<size_t>(columns_) + 1;
    for (int cy = 0; cy < rows_; ++cy) {
        const size_t cells = static_cast<size_t>(cy) * columns_;
        const int32_t* above = integral_.data() + static_cast<size_t>(cy) * stride;
        int32_t* here = integral_.data() + static_cast<size_t>(cy + 1) * stride;
        int32_t row_sum = 0;
        for (int cx = 0; cx < columns_; ++cx) {
            row_sum += counts[cells + cx] >= transitions ? cell_area_[cells + cx] : 0;
            here[cx + 1] = above[cx + 1] + row_sum;
        }
    }
    if (integral_.back() <= area_needed_) {
        return false;  // not even the whole frame
    }
    for (int top = 0; top + field_rows_ <= rows_; ++top) {
        const int32_t* upper = integral_.data() + static_cast<size_t>(top) * stride;
        const int32_t* lower = integral_.data() + static_cast<size_t>(top + field_rows_) * stride;
        for (int left = 0; left + field_columns_ <= columns_; ++left) {
            // Sum of the window from four corners; the top left part is subtracted twice and so
            // added back once.
            const int64_t covered =
                lower[left + field_columns_] - lower[left] - upper[left + field_columns_] + upper[left];
            if (covered > area_needed_) {
                return true;
            }
        }
    }
    return false;
}

// Finds the largest k whose 2k transitions still cover enough area, a flash being a pair of
// opposite changes. With previous at 3 and nothing changed, it tests 8 transitions, then 6, and
// stops. The upward search ends because no coverage is left beyond the highest count.
int FlashAnalysis::flashes(const std::vector<uint16_t>& counts, int previous)
{
    // More flashes need more transitions, so the answer is where coverage
    // stops; between frames it moves by little.
    int k = previous;
    if (field_exceeded(counts, 2 * (k + 1))) {
        ++k;
        while (field_exceeded(counts, 2 * (k + 1))) {
            ++k;
        }
        return k;
    }
    while (k > 0 && !field_exceeded(counts, 2 * k)) {
        --k;
    }
    return k;
}

// Expects width * height packed RGB triples, without padding between rows.
FlashCounts FlashAnalysis::add_frame(const uint8_t* rgb, int64_t time_ms)
{
    const size_t cells = cell_area_.size();
    // Frames older than a second leave the counts.
    while (held_ > 0 && (times_[oldest_] <= time_ms - kSecondMs || held_ == capacity_)) {
        // Takes out exactly what this frame added, so the counts cannot drop below zero. A frame
        // at 0 ms leaves when one at 1000 ms arrives.
        const uint8_t* marks = marks_.data() + static_cast<size_t>(oldest_) * cells;
        for (size_t c = 0; c < cells; ++c) {
            general_counts_[c] -= marks[c] & kGeneralMark;
            red_counts_[c] -= (marks[c] & kRedMark) >> 1;
            red_strict_counts_[c] -= (marks[c] & kRedStrictMark) >> 2;
        }
        oldest_ = (oldest_ + 1) % capacity_;
        --held_;
    }

    const std::array<uint16_t, 256>& linear = linear_levels();
    std::fill(sums_.begin(), sums_.end(), 0u);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = rgb + static_cast<size_t>(y) * width_ * 3;
        uint32_t* sums = sums_.data() + static_cast<size_t>(y / cell_height_) * columns_ * kSumsPerCell;
        for (int x = 0; x < width_; ++x) {
            uint32_t* cell = sums + static_cast<size_t>(cell_of_column_[x]) * kSumsPerCell;
            const int32_t r = linear[row[3 * x]];
            const int32_t g = linear[row[3 * x + 1]];
            const int32_t b = linear[row[3 * x + 2]];
            cell[0] += static_cast<uint32_t>(r);
            cell[1] += static_cast<uint32_t>(g);
            cell[2] += static_cast<uint32_t>(b);
            // Judged per pixel before averaging, so red pixels still count in a cell whose other
            // pixels would cancel them in the averaged colour.
            cell[3] += saturated_red(r, g, b) ? static_cast<uint32_t>(r - g - b) : 0u;
        }
    }

    // Free at this point, since the loop above leaves fewer than capacity_ frames held.
    const int slot = (oldest_ + held_) % capacity_;
    times_[slot] = time_ms;
    uint8_t* marks = marks_.data() + static_cast<size_t>(slot) * cells;
    ++held_;
    for (size_t c = 0; c < cells; ++c) {
        const uint32_t* sum = sums_.data() + c * kSumsPerCell;
        // Turns a sum into the cell's mean on a scale of 0 to 1, whatever the cell's size.
        const float scale = 1.0f / (kLinearOne * static_cast<float>(cell_area_[c]));
        const float r = static_cast<float>(sum[0]) * scale;
        const float g = static_cast<float>(sum[1]) * scale;
        const float b = static_cast<float>(sum[2]) * scale;
        const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float redness = std::max(0.0f, r - g - b) * kRednessScale;
        // Exactly on the sums.
        const bool saturated = saturated_red(sum[0], sum[1], sum[2]);
        const bool general = follow_general(general_[c], luminance);
        const bool red = follow_red(red_[c], redness, saturated);
        // Strictly, a change of more than 20 has a saturated side by itself.
        const float strict = static_cast<float>(sum[3]) * scale * kRednessScale;
        const bool red_strict = follow_red(red_strict_[c], strict, true);
        // Kept so that the same amounts can be subtracted when the frame expires.
        marks[c] = static_cast<uint8_t>((general ? kGeneralMark : 0) | (red ? kRedMark : 0) |
                                        (red_strict ? kRedStrictMark : 0));
        general_counts_[c] += general ? 1 : 0;
        red_counts_[c] += red ? 1 : 0;
        red_strict_counts_[c] += red_strict ? 1 : 0;
    }

    // The previous result is only a starting point for the search.
    last_.general = flashes(general_counts_, last_.general);
    last_.red = flashes(red_counts_, last_.red);
    last_.red_strict = flashes(red_strict_counts_, last_.red_strict);
    return last_;
}

}  // namespace capture
