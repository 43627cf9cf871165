/*
 * Reads a section of a music file the same way whether it lies on disk or is still downloading.
 * Opening checks that the section lies inside the file and fixes its size; after that, reads,
 * seeks and end tests work on a position counted from the section's start and kept within its
 * size. For a download, the answers also depend on how many bytes have arrived and whether more
 * can come.
 */
#include "platform/bass/files/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/bass/files/arriving_bytes.h"

namespace bass {

int64_t checked_section_size(FILE* file, uint32_t offset, uint32_t length, std::string& failure) {
    const auto give_up = [&](std::string reason) {
        failure = std::move(reason);
        return int64_t(-1);
    };
    // A first read shows what opening lets through (a folder, say).
    errno = 0;
    // An empty file gives EOF without an error, so that case goes on to the size check below.
    if (std::fgetc(file) == EOF && std::ferror(file)) return give_up(std::strerror(errno ? errno : EIO));
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0) return give_up(std::strerror(errno ? errno : EIO));
    if (size == 0) return give_up("empty file");
    if (uint64_t(size) > UINT32_MAX) return give_up("larger than 4 GB");
    // The sums are made in 64 bits, so an offset near 4 GB plus a length cannot wrap around and
    // pass.
    if (uint64_t(offset) >= uint64_t(size) || (length != 0 && uint64_t(offset) + length > uint64_t(size))) {
        return give_up("the stream lies beyond the end of the file");
    }
    return size;
}

std::unique_ptr<ByteSource> ByteSource::open_file(const char* path, uint32_t offset, uint32_t length,
                                                  std::string& failure) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        failure = std::strerror(errno);
        return nullptr;
    }
    const auto give_up = [&](std::string reason) {
        std::fclose(file);
        failure = std::move(reason);
        return nullptr;
    };
    std::string reason;
    const int64_t size = checked_section_size(file, offset, length, reason);
    if (size < 0) return give_up(reason);
    std::unique_ptr<ByteSource> source(new ByteSource);
    source->file_ = file;
    source->offset_ = offset;
    source->size_ = length == 0 ? uint32_t(size) - offset : length;
    // The size check left the FILE at its end. No read starts at this value, so the first one
    // seeks.
    source->file_position_ = UINT32_MAX;  // sought before the first read
    return source;
}

std::unique_ptr<ByteSource> ByteSource::open_arriving(ArrivingFile& file, uint32_t offset, uint32_t length,
                                                      std::string& failure) {
    while (!file.reserved()) {
        if (file.ended()) {
            failure = "the download stopped before any of it arrived";
            return nullptr;
        }
        file.wait();
    }
    const uint32_t size = file.size();
    if (size == 0) {
        failure = "empty file";
        return nullptr;
    }
    if (offset >= size || (length != 0 && uint64_t(offset) + length > size)) {
        failure = "the stream lies beyond the end of the file";
        return nullptr;
    }
    std::unique_ptr<ByteSource> source(new ByteSource);
    source->arriving_ = &file;
    source->offset_ = offset;
    source->size_ = length == 0 ? size - offset : length;
    return source;
}

ByteSource::~ByteSource() {
    if (file_) std::fclose(file_);
}

size_t ByteSource::arrived_from(uint32_t position, size_t count) const {
    const uint64_t arrived = arriving_->arrived();
    // With offset 1000, position 200, count 500 and 1500 bytes arrived, the end is min(1700, 1500)
    // and 300 bytes can be read.
    const uint64_t end = std::min<uint64_t>(uint64_t(offset_) + position + count, arrived);
    return end > uint64_t(offset_) + position ? size_t(end - offset_ - position) : 0;
}

size_t ByteSource::read(void* into, size_t count) {
    count = std::min<size_t>(count, size_ - position_);
    if (count == 0) return 0;
    size_t got = 0;
    if (file_) {
        if (file_position_ != position_ && std::fseek(file_, long(offset_) + long(position_), SEEK_SET) != 0) {
            file_position_ = UINT32_MAX;
            return 0;
        }
        got = std::fread(into, 1, count, file_);
        file_position_ = position_ + uint32_t(got);
    } else {
        while (waiting_ && arrived_from(position_, count) < count && !arriving_->ended()) arriving_->wait();
        // Counted again after the loop, to include bytes that came just before the download ended;
        // without waiting this may be 0.
        got = arrived_from(position_, count);
        std::memcpy(into, arriving_->bytes() + offset_ + position_, got);
    }
    position_ += uint32_t(got);
    return got;
}

bool ByteSource::seek(uint64_t position) {
    if (position > size_) return false;
    position_ = uint32_t(position);
    return true;
}

bool ByteSource::at_end() const {
    if (position_ >= size_) return true;
    // The end is tested before the count: once it is set no more bytes are due, so finding none
    // here is final.
    return arriving_ && arriving_->ended() && arrived_from(position_, 1) == 0;
}

bool ByteSource::still_arriving() const {
    return arriving_ && !arriving_->ended() && uint64_t(arriving_->arrived()) < uint64_t(offset_) + size_;
}

bool ByteSource::ready(size_t count) const {
    if (!still_arriving()) return true;
    // Near the end fewer bytes are left than asked for: with 100 left, a request for 4096 needs
    // just those 100, or it would not become ready until the download ended.
    count = std::min<size_t>(count, size_ - position_);
    return arrived_from(position_, count) == count;
}

}  // namespace bass
