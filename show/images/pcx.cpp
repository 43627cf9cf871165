/*
 * Expands run-length coded bytes into one 32-bit cell per sample, passing over the header without
 * using it and counting samples until width x height is reached.
 */
#include "show/images/pcx.h"

#include "show/images/memory_stream.h"

namespace {

constexpr uint32_t kHeaderBytes = 128;
constexpr uint8_t kRunMarker = 0xC0;

}  // namespace

void decode_pcx(MemoryStream* stream, int32_t width, int32_t height, uint32_t* store, uint32_t capacity)
{
    uint8_t header[kHeaderBytes];
    stream->seek(0, 0);
    stream->read(header, 1, kHeaderBytes);

    const int64_t target = static_cast<int64_t>(width) * height;
    int64_t written = 0;
    while (written < target) {
        uint8_t byte = 0;
        if (stream->read(&byte, 1, 1) == 0) {
            break;  // the data ran out before the picture was complete
        }
        if (byte < kRunMarker) {
            if (written < capacity) {
                store[written] = byte;
            }
            // Counted even when the store is full, so the loop still ends at the picture's size.
            ++written;
            continue;
        }
        uint8_t value = 0;
        if (stream->read(&value, 1, 1) == 0) {
            break;
        }
        // The low six bits are the run length: 0xC5 repeats the next byte five times, 0xC0 adds
        // nothing.
        const int64_t run_end = written + (byte - kRunMarker);
        const int64_t store_end = run_end < capacity ? run_end : capacity;
        for (int64_t cell = written; cell < store_end; ++cell) {
            store[cell] = value;
        }
        written = run_end;
    }
    stream->close();
}
