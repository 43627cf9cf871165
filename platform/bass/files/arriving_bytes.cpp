/*
 * Shares a growing download between the thread that writes it and its readers. The writer reserves
 * the buffer, fills it and then raises the arrived count; a stream feeds what has arrived to its
 * page checker and tells whether the next packet is there.
 */
#include "platform/bass/files/arriving_bytes.h"

#include <algorithm>
#include <new>

namespace bass {

void ArrivingFile::expect(const char* name, void (*wait_for_bytes)()) {
    name_ = name ? name : "";
    expected_ = name != nullptr;
    wait_for_bytes_ = wait_for_bytes;
    bytes_.reset();
    size_ = 0;
    reserved_.store(false, std::memory_order_release);
    arrived_.store(0, std::memory_order_release);
    ended_.store(false, std::memory_order_release);
}

unsigned char* ArrivingFile::reserve(uint32_t size) {
    if (reserved()) return nullptr;
    // At least one byte, so that an empty file still gets a non-null pointer and null means
    // failure.
    bytes_.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]());
    if (!bytes_) return nullptr;
    size_ = size;
    // Set after the buffer and size: a reader that sees it also sees them.
    reserved_.store(true, std::memory_order_release);
    return bytes_.get();
}

void ArrivingFile::add(uint32_t count) {
    if (!reserved()) return;
    const uint32_t now = arrived();
    // Stops at the size: with 90 of 100 bytes in, adding 20 gives 100.
    arrived_.store(now + std::min(count, size_ - now), std::memory_order_release);
}

ArrivingStream::ArrivingStream(const ArrivingFile& file, uint32_t offset, uint32_t length)
    : file_(file), data_(file.bytes() + offset), offset_(offset), length_(length), pages_(length) {}

void ArrivingStream::check_arrived() {
    const uint32_t arrived = file_.arrived();
    // For offset 1000 and length 500, 1200 bytes arrived means 200 of this stream.
    pages_.add_arrived(data_, arrived > offset_ ? std::min(arrived - offset_, length_) : 0);
}

bool ArrivingStream::whole() const { return file_.arrived() >= offset_ + length_; }

ArrivingStream::Next ArrivingStream::next_packet(uint32_t position) {
    // Read before the bytes, so that none added before the end is missed.
    const bool ended = file_.ended() || whole();
    check_arrived();
    // Every page checked through to the stream's end: the decoder reads on as from a file.
    if (pages_.finished() && pages_.fault() == OggFault::none) return Next::there;
    if (pages_.packet_end() > position) return Next::there;
    return ended || pages_.finished() ? Next::never : Next::later;
}

}  // namespace bass
