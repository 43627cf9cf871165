/*
 * Reads a borrowed block through one position that seek sets and read advances. The block is not
 * copied, so it must outlive the stream. Reading can leave the position at size, one past the last
 * byte; seek stops at size - 1.
 */
#include "show/images/memory_stream.h"

#include <cstring>

MemoryStream::MemoryStream(const uint8_t* data, int32_t size) : data_(data), size_(size), position_(0) {}

int32_t MemoryStream::seek(int32_t offset, int32_t origin)
{
    int64_t base = 0;
    if (origin == 1) {
        base = position_;
    } else if (origin == 2) {
        base = size_;
    }
    const int64_t target = base + offset;
    if (target < 0) {
        position_ = 0;
    } else if (target >= size_) {
        // A seek to the end of 10 bytes lands on 9, so one byte can still be read.
        position_ = size_ - 1;
    } else {
        position_ = static_cast<int32_t>(target);
    }
    return position_;
}

uint32_t MemoryStream::read(void* destination, uint32_t element_size, uint32_t count)
{
    if (element_size == 1 && count == 1) {  // the picture decoder reads one byte at a time
        if (position_ >= size_) {
            return 0;
        }
        *static_cast<uint8_t*>(destination) = data_[position_];
        ++position_;
        return 1;
    }
    const uint64_t left = static_cast<uint64_t>(size_ - position_);
    uint64_t wanted = static_cast<uint64_t>(element_size) * count;
    if (wanted > left) {
        wanted = left;
    }
    // With 10 bytes left, three 4-byte elements shrink to two: 8 bytes are copied and 2 stay
    // unread.
    const uint32_t elements = static_cast<uint32_t>(wanted / element_size);
    const uint32_t bytes = elements * element_size;
    if (bytes > 0) {
        std::memcpy(destination, data_ + position_, bytes);
        position_ += static_cast<int32_t>(bytes);
    }
    return elements;
}

int32_t MemoryStream::close()
{
    return 0;
}

MemoryStream* open_memory_stream(const void* data, int32_t size)
{
    if (data == nullptr || size <= 0) {
        return nullptr;
    }
    return new MemoryStream(static_cast<const uint8_t*>(data), size);
}
