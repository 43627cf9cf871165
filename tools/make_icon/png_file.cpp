/*
 * Checks the picture's dimensions and has stb_image_write encode it, gathering the output in one
 * vector.
 */
#include "tools/make_icon/png_file.h"

#include <stdexcept>

#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace icon {

std::vector<uint8_t> encode_png(int size, const std::vector<Rgba>& pixels)
{
    // The encoder reads the pixels as plain bytes, four to a pixel, so Rgba must have no padding.
    static_assert(sizeof(Rgba) == 4);
    if (size < 1 || pixels.size() != static_cast<size_t>(size) * size) {
        throw std::invalid_argument("the picture does not have size × size pixels");
    }
    std::vector<uint8_t> file;
    // Without captures the lambda converts to the C callback type; the vector arrives through
    // context.
    const auto append = [](void* context, void* data, int bytes) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* first = static_cast<const uint8_t*>(data);
        out->insert(out->end(), first, first + bytes);
    };
    if (!stbi_write_png_to_func(append, &file, size, size, 4, pixels.data(), size * 4)) {
        throw std::runtime_error("the PNG encoder failed");
    }
    return file;
}

}  // namespace icon
