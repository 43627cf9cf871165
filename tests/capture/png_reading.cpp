/*
 * Reads a PNG from memory or from a path into 8-bit RGB rows, with stb_image compiled into this
 * file for PNG only. Reading by path loads the whole file first and hands the bytes to the
 * in-memory decoder.
 */
#include "png_reading.h"

#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace capture_test {

bool decode_png(const std::vector<uint8_t>& bytes, Picture& picture)
{
    int channels = 0;
    // The final 3 asks for RGB whatever channels the file has, which is why the copy below takes
    // width x height x 3 bytes.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                                            &picture.height, &channels, 3);
    if (pixels == nullptr) {
        return false;
    }
    picture.rgb.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 3);
    stbi_image_free(pixels);
    return true;
}

bool read_png(const std::string& path, Picture& picture)
{
    // A file that cannot be opened gives no bytes, which then fail to decode.
    return decode_png(read_bytes(path), picture);
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return bytes;
}

}  // namespace capture_test
