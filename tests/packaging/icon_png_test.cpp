// The icon as the Linux package installs it: PNG files that another reader
// decodes to the drawn picture, transparency included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "stb_image.h"
#include "tools/make_icon/icon_picture.h"
#include "tools/make_icon/png_file.h"

namespace {

TEST(IconPng, DecodesToTheDrawnPictureAtEverySizeThePackageInstalls)
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::vector<icon::Rgba> drawn = icon::draw_icon(size);
        const std::vector<uint8_t> file = icon::encode_png(size, drawn);
        int width = 0, height = 0, channels = 0;
        // The final 4 asks for four bytes a pixel whatever the file holds, while channels reports
        // the file's own count, so a file written without transparency still fails below.
        unsigned char* decoded =
            stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
        ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        EXPECT_EQ(channels, 4);
        // Compares raw memory, so Rgba has to be four bytes in red, green, blue, alpha order; at
        // size 16 that is 256 pixels, 1024 bytes.
        EXPECT_EQ(std::memcmp(decoded, drawn.data(), drawn.size() * 4), 0);
        stbi_image_free(decoded);
    }
}

TEST(IconPng, RefusesAPictureOfTheWrongSize)
{
    // 240 pixels where 16 x 16 needs 256.
    EXPECT_THROW(icon::encode_png(16, std::vector<icon::Rgba>(15 * 16)), std::invalid_argument);
}

}  // namespace
