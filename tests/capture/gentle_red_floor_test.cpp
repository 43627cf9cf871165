// The gentle presentation's red floor as the flash analysis reads it: no red
// level of any layout is shown as a saturated red, in the analysis' own
// integer reading (linear_levels, saturated_red) of the pixels as the capture
// widens them (surface_to_rgb).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/capture/flash_analysis.h"
#include "platform/capture/surface_pixels.h"
#include "platform/emulated/gentle_presentation.h"

namespace capture {
namespace {

using emulated::GentleRedFloor;

struct Layout {
    int bits_per_pixel;
    int red_levels;
    GentleRedFloor green, blue;
};

const Layout kLayouts[] = {
    {32, 256, emulated::kGentleRedFloor8, emulated::kGentleRedFloor8},
    {24, 256, emulated::kGentleRedFloor8, emulated::kGentleRedFloor8},
    {16, 32, emulated::kGentleRedFloor565Green, emulated::kGentleRedFloor5},
    {15, 32, emulated::kGentleRedFloor5, emulated::kGentleRedFloor5},
};

// A pixel of the layout's own levels, as a surface stores it (little-endian).
uint32_t pixel_value(int bits_per_pixel, uint32_t r, uint32_t g, uint32_t b)
{
    switch (bits_per_pixel) {
    case 16:
        return r << 11 | g << 5 | b;
    case 15:
        return r << 10 | g << 5 | b;
    default:
        return r << 16 | g << 8 | b;
    }
}

// One row of pixels of a layout, every pixel given by its level values.
struct Row {
    Row(int bits_per_pixel, const std::vector<uint32_t>& values)
        : bits_per_pixel(bits_per_pixel), width(static_cast<int>(values.size())),
          bytes(values.size() * static_cast<size_t>(size()))
    {
        for (size_t x = 0; x < values.size(); ++x) {
            for (int i = 0; i < size(); ++i) {
                bytes[x * size() + i] = static_cast<uint8_t>(values[x] >> (8 * i));
            }
        }
    }
    int size() const { return (bits_per_pixel + 7) / 8; }
    emulated::Pixels pixels() const { return {bytes.data(), width, 1, width * size(), bits_per_pixel}; }

    int bits_per_pixel, width;
    std::vector<uint8_t> bytes;
};

// Whether the analysis reads pixel x of the picture as a saturated red.
bool read_as_saturated(const RgbImage& image, int x)
{
    const std::array<uint16_t, 256>& linear = linear_levels();
    const uint8_t* rgb = image.rgb.data() + 3 * static_cast<size_t>(x);
    return saturated_red(linear[rgb[0]], linear[rgb[1]], linear[rgb[2]]);
}

// Green and blue 0 is the reddest pixel of each red level: more of either
// is raised less, or not at all, and only makes the pixel less red.
TEST(GentleRedFloor, NoRedLevelOfAnyLayoutIsShownAsASaturatedRed)
{
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(testing::Message() << layout.bits_per_pixel << " bits");
        std::vector<uint32_t> pure_reds, floored;
        for (int red = 0; red < layout.red_levels; ++red) {
            pure_reds.push_back(pixel_value(layout.bits_per_pixel, red, 0, 0));
            floored.push_back(pixel_value(layout.bits_per_pixel, red, emulated::gentle_red_floor(red, layout.green),
                                          emulated::gentle_red_floor(red, layout.blue)));
        }
        const Row reds(layout.bits_per_pixel, pure_reds);
        const emulated::Rect whole = {0, 0, reds.width, 1};

        // The scalar definition: every red level with its floors.
        RgbImage image;
        surface_to_rgb(Row(layout.bits_per_pixel, floored).pixels(), whole, image);
        for (int red = 0; red < layout.red_levels; ++red) {
            EXPECT_FALSE(read_as_saturated(image, red)) << "red level " << red;
        }
        EXPECT_EQ(image.rgb[0] | image.rgb[1] | image.rgb[2], 0) << "black stays black";

        // The presentation as it runs: the pure reds shown with those floors.
        emulated::GentleSmoothing smoothing;
        emulated::Rect region;
        const emulated::Pixels shown = smoothing.smooth(reds.pixels(), whole, 0, region);
        EXPECT_EQ(std::memcmp(shown.data, Row(layout.bits_per_pixel, floored).bytes.data(), reds.bytes.size()), 0);

        // The floors are no higher than they need be at full red: both one
        // level lower and it is saturated.
        const int top = layout.red_levels - 1;
        const Row lower(layout.bits_per_pixel, {pixel_value(layout.bits_per_pixel, top,
                                                            emulated::gentle_red_floor(top, layout.green) - 1,
                                                            emulated::gentle_red_floor(top, layout.blue) - 1)});
        surface_to_rgb(lower.pixels(), {0, 0, 1, 1}, image);
        EXPECT_TRUE(read_as_saturated(image, 0));
    }
}

}  // namespace
}  // namespace capture
