// A check of an Ogg file's framing before it is decoded, and the stream's
// first packets (the Vorbis headers), read on the way: for a whole file on
// disk, or page by page for bytes that are still arriving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bass {

enum class OggFault {
    none,
    not_ogg,         // the first bytes are not an Ogg page
    broken_pages,    // a page cut short, foreign bytes between pages, or no page closing the stream
    checksum,        // a page whose checksum does not match its bytes
    headers_too_big, // the header packets are larger than anything the decoder is given room for
    unreadable,      // a read error
};

struct OggCheck {
    OggFault fault = OggFault::none;
    // The first three packets of the first logical stream (for Vorbis: the
    // identification, comment and setup headers); fewer when the stream has
    // fewer.
    std::vector<std::vector<unsigned char>> header_packets;
    // The granule position of the first stream's last page (for Vorbis: the
    // number of frames in the stream).
    int64_t last_granule = 0;
};

// Bytes the three header packets may take together.
constexpr size_t kMaxHeaderBytes = size_t(16) << 20;

// The pages of one stream, checked one after the other as they are added.
class OggPageChain {
public:
    // The stream's size in bytes, once all of it is there.
    explicit OggPageChain(size_t size);

    // Checks the next whole page (header, segment table and body, `size`
    // bytes, whose capture pattern and version are already known to be
    // right); false when it fails, and fault() says why.
    bool add_page(const unsigned char* page, size_t size);

    // Adds every page that lies wholly in the first `arrived` bytes of the
    // stream starting at `stream` and has not been added yet.
    void add_arrived(const unsigned char* stream, size_t arrived);

    OggFault fault() const { return fault_; }
    // No page can follow the ones added: a fault, or the bytes after them
    // are not a page (the stream's end, a tag, padding).
    bool finished() const { return finished_; }
    // Bytes from the stream's start to the end of the last packet that an
    // added page completes, and how many packets they complete.
    size_t packet_end() const { return packet_end_; }
    size_t packets() const { return packets_; }

    // The verdict on the whole stream, once every page has been added: the
    // fault, or no page at all, or no page closing the stream.
    OggCheck verdict() const;

private:
    class HeaderPackets {
    public:
        // False when the headers grow beyond kMaxHeaderBytes.
        bool add_page(const unsigned char* header, const unsigned char* segments, const unsigned char* body);
        bool first_serial(uint32_t serial) const { return serial == serial_; }
        std::vector<std::vector<unsigned char>> packets;

    private:
        uint32_t serial_ = 0;
        bool have_serial_ = false;
        bool open_ = false;  // the last packet goes on in the next segment
        size_t total_ = 0;
    };

    size_t size_;
    size_t added_end_ = 0;  // bytes of the pages added so far
    size_t packet_end_ = 0;
    size_t packets_ = 0;
    OggFault fault_ = OggFault::none;
    bool finished_ = false;
    bool any_page_ = false;
    uint8_t last_flags_ = 0;
    int64_t last_granule_ = 0;
    HeaderPackets headers_;
};

// Checks that the bytes [begin, end) of `file` start with an unbroken chain of
// complete Ogg pages, each with a matching checksum, that reaches a page
// closing its stream: a file cut short, changed, or with foreign bytes
// between pages fails; bytes after the closing page (a tag, padding) are
// let be.
OggCheck check_ogg_pages(FILE* file, uint32_t begin, uint32_t end);

// The checksum an Ogg page carries in bytes 22..25, computed over the page
// with those bytes as zero.
uint32_t ogg_page_checksum(const unsigned char* page, size_t size);

}  // namespace bass
