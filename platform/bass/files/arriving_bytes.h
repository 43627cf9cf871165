// The bytes of an arriving file (arriving_file.h), and one stream's view of
// them with its pages checked as they come. The bytes are written on one
// thread and read on any: the counts are atomic, and bytes below the arrived
// count never change.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bass/formats/ogg_pages.h"

namespace bass {

class ArrivingFile {
public:
    // Starts anew, with nothing arrived (no stream may still read the file
    // expected before).
    void expect(const char* name, void (*wait_for_bytes)());
    bool named(const char* path) const { return expected_ && name_ == path; }

    unsigned char* reserve(uint32_t size);
    void add(uint32_t count);
    void end() { ended_.store(true, std::memory_order_release); }

    bool reserved() const { return reserved_.load(std::memory_order_acquire); }
    uint32_t size() const { return size_; }  // once reserved
    const unsigned char* bytes() const { return bytes_.get(); }
    uint32_t arrived() const { return arrived_.load(std::memory_order_acquire); }
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // Lets more bytes arrive (see expect_arriving_file).
    void wait() const { wait_for_bytes_(); }

private:
    std::string name_;
    bool expected_ = false;
    void (*wait_for_bytes_)() = nullptr;
    std::unique_ptr<unsigned char[]> bytes_;
    uint32_t size_ = 0;
    std::atomic<bool> reserved_{false};
    std::atomic<uint32_t> arrived_{0};
    std::atomic<bool> ended_{false};
};

// The bytes [offset, offset + length) of an arriving file, holding one Ogg
// Vorbis stream, with its pages checked as they arrive.
class ArrivingStream {
public:
    // The file must be reserved, and the section must lie within it.
    ArrivingStream(const ArrivingFile& file, uint32_t offset, uint32_t length);

    const unsigned char* data() const { return data_; }
    uint32_t length() const { return length_; }

    // Checks the pages that have arrived since the last call.
    void check_arrived();
    const OggPageChain& pages() const { return pages_; }
    // All of the stream has arrived.
    bool whole() const;

    enum class Next { there, later, never };
    // Whether the packet after byte `position` (a packet's end) has arrived,
    // its pages checked: there; not yet but it may come; or it never will.
    Next next_packet(uint32_t position);

private:
    const ArrivingFile& file_;
    const unsigned char* data_;
    uint32_t offset_;
    uint32_t length_;
    OggPageChain pages_;
};

}  // namespace bass
