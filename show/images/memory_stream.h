// A read-only stream over a block of bytes that lives elsewhere.
#pragma once

#include <cstdint>

class MemoryStream {
public:
    MemoryStream(const uint8_t* data, int32_t size);

    // origin 0: from the start, 1: from the position, 2: from the end; any
    // other origin counts as 0. Clamps to 0 .. size - 1.
    virtual int32_t seek(int32_t offset, int32_t origin);
    // Copies whole elements, as many as are left; returns how many.
    virtual uint32_t read(void* destination, uint32_t element_size, uint32_t count);
    virtual int32_t close();

    int32_t position() const { return position_; }
    int32_t size() const { return size_; }

protected:
    ~MemoryStream() = default;

private:
    const uint8_t* data_;
    int32_t size_;
    int32_t position_;
};

// A new stream at position 0, or null for null data or a size of 0 or less.
// The stream is never released.
MemoryStream* open_memory_stream(const void* data, int32_t size);
