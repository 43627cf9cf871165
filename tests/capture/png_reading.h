// Reading PNG files back in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 8-bit R, G, B, row after row

    const uint8_t* pixel(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// False when the bytes are no PNG picture.
bool decode_png(const std::vector<uint8_t>& bytes, Picture& picture);
bool read_png(const std::string& path, Picture& picture);

std::vector<uint8_t> read_bytes(const std::string& path);

}  // namespace capture_test
