// The decoded pictures: two panoramas and the digit strip, one 8-bit sample
// in the low byte of each 32-bit cell, row after row.
#pragma once

#include <cstdint>

constexpr uint32_t kSampleImageCells = 8388608;
constexpr int32_t kImageAWidth = 10192;
constexpr int32_t kImageBWidth = 10194;
constexpr int32_t kPanoramaHeight = 539;
constexpr int32_t kDigitStripWidth = 512;
constexpr int32_t kDigitStripHeight = 32;

struct SampleImage {
    uint32_t cells[kSampleImageCells];
};

struct DigitStrip {
    uint32_t cells[kDigitStripWidth * kDigitStripHeight];
};

extern SampleImage image_a;
extern SampleImage image_b;
extern DigitStrip digit_strip;
