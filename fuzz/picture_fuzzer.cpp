// The program's picture decoder through its memory stream. The input's first
// four bytes choose the picture's size and the store's capacity (the show
// passes its own); the rest is the PCX file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "show/images/memory_stream.h"
#include "show/images/pcx.h"

namespace {

constexpr size_t kParameterBytes = 4;

// The show's streams live for the whole run; this one ends with the input.
class InputStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kParameterBytes) return 0;  // the show never makes an empty stream
    // Width -1024..1023 and height -128..127, so negative sizes are tried too.
    const int32_t width = int16_t(uint16_t(data[0] | data[1] << 8)) / 32;
    const int32_t height = int8_t(data[2]);
    const int64_t cells = width > 0 && height > 0 ? int64_t(width) * height : 0;
    const uint32_t capacity = uint32_t(cells * data[3] / 255);
    std::vector<uint32_t> store(capacity);
    InputStream stream(data + kParameterBytes, int32_t(size - kParameterBytes));
    decode_pcx(&stream, width, height, store.data(), capacity);
    return 0;
}
