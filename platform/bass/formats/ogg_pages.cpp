/*
 * Walks Ogg pages in order, verifies each one's CRC and collects the first logical stream's
 * opening packets along the way. OggPageChain holds the state: add_page takes one whole page and
 * advances the end of the added bytes, and verdict turns the final state into a result. Two
 * drivers feed it: check_ogg_pages reads a file range page by page, while add_arrived cuts pages
 * out of a growing buffer and can be called again as more bytes come in. The first fault finishes
 * the chain and is the one reported.
 */
#include "platform/bass/formats/ogg_pages.h"

#include <array>
#include <cstring>

namespace bass {

namespace {

constexpr uint32_t kHeaderSize = 27;
constexpr size_t kChecksumOffset = 22;
constexpr uint8_t kContinued = 0x01;
constexpr uint8_t kEndOfStream = 0x04;
constexpr size_t kHeaderPackets = 3;

// CRC-32 with polynomial 0x04C11DB7, no reflection, initial value 0.
const std::array<uint32_t, 256>& checksum_table() {
    // Built on first use. Each entry is the CRC of one byte, worked out from the top bit down: for
    // i = 1 the set bit reaches bit 31 after seven shifts, and the eighth shifts it out, leaving
    // 0x04C11DB7.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

uint32_t update_checksum(uint32_t crc, const unsigned char* bytes, size_t size) {
    const auto& table = checksum_table();
    // The register's top byte combined with the next input byte picks the table entry. The running
    // value is passed in and returned, so a checksum can be carried over separate pieces.
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

uint32_t read_le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads five bytes, so the caller must have at least that many; both callers make sure of a full
// 27-byte header first.
bool is_page_start(const unsigned char* header) { return std::memcmp(header, "OggS", 4) == 0 && header[4] == 0; }

}  // namespace

uint32_t ogg_page_checksum(const unsigned char* page, size_t size) {
    static constexpr unsigned char kZeros[4] = {};
    // Runs over the 22 bytes before the stored checksum, four zeros in its place, then the rest,
    // so the page itself is not modified. The size must be at least 26, or the last length would
    // wrap.
    uint32_t crc = update_checksum(0, page, kChecksumOffset);
    crc = update_checksum(crc, kZeros, 4);
    return update_checksum(crc, page + kChecksumOffset + 4, size - kChecksumOffset - 4);
}

// Gathers the first packets of the first logical stream from its pages.
bool OggPageChain::HeaderPackets::add_page(const unsigned char* header, const unsigned char* segments,
                                           const unsigned char* body) {
    const uint32_t serial = read_le32(header + 14);
    if (!have_serial_) {
        serial_ = serial;
        have_serial_ = true;
    }
    // Pages of other streams are passed over, as is everything after the third packet is complete.
    // While that packet is still open, further pages are needed.
    if (serial != serial_ || packets.size() > kHeaderPackets || (packets.size() == kHeaderPackets && !open_)) {
        return true;
    }
    // A continuation flag without a packet to continue starts nothing.
    if (!(header[5] & kContinued)) open_ = false;
    size_t offset = 0;
    for (unsigned i = 0; i < header[26]; ++i) {
        if (!open_) {
            if (packets.size() == kHeaderPackets) return true;
            packets.emplace_back();
            open_ = true;
        }
        std::vector<unsigned char>& packet = packets.back();
        total_ += segments[i];
        // Tested before the segment is copied, so the gathered packets never hold more than the
        // limit.
        if (total_ > kMaxHeaderBytes) return false;
        packet.insert(packet.end(), body + offset, body + offset + segments[i]);
        offset += segments[i];
        // A segment of 255 bytes means the packet goes on; a shorter one ends it. A packet of
        // exactly 255 bytes therefore takes the segments 255 and 0, and an open packet may carry
        // over to the stream's next page.
        if (segments[i] < 255) open_ = false;
    }
    return true;
}

OggPageChain::OggPageChain(size_t size) : size_(size) {}

bool OggPageChain::add_page(const unsigned char* page, size_t size) {
    const auto fail = [this](OggFault fault) {
        fault_ = fault;
        finished_ = true;
        return false;
    };
    // Comes before any state is touched, so a page with a wrong checksum adds nothing to the
    // headers or the counts.
    if (ogg_page_checksum(page, size) != read_le32(page + kChecksumOffset)) return fail(OggFault::checksum);
    const unsigned char* segments = page + kHeaderSize;
    const unsigned segment_count = page[26];
    if (!headers_.add_page(page, segments, segments + segment_count)) return fail(OggFault::headers_too_big);
    const int64_t granule = int64_t(uint64_t(read_le32(page + 6)) | uint64_t(read_le32(page + 10)) << 32);
    // Relies on headers_.add_page having run just before, since that sets the first serial. A
    // granule position of -1 marks a page on which no packet ends, so the previous value is kept.
    if (headers_.first_serial(read_le32(page + 14)) && granule >= 0) last_granule_ = granule;
    // Starts at this page's body, measured from the stream's start. With the first page's segments
    // 255 and 45, the body begins at 29 and the packet ends at 29 + 300 = 329.
    size_t offset = added_end_ + kHeaderSize + segment_count;
    for (unsigned i = 0; i < segment_count; ++i) {
        offset += segments[i];
        if (segments[i] < 255) {
            packet_end_ = offset;
            ++packets_;
        }
    }
    added_end_ += size;
    last_flags_ = page[5];
    any_page_ = true;
    return true;
}

void OggPageChain::add_arrived(const unsigned char* stream, size_t arrived) {
    const auto fail = [this](OggFault fault) {
        fault_ = fault;
        finished_ = true;
    };
    while (!finished_) {
        const unsigned char* header = stream + added_end_;
        // `left` is what the whole stream will still hold, `there` what has arrived of it. Too
        // little left means no complete page can come; too little there only means returning until
        // a later call. `arrived` must not be below added_end_, or the subtraction wraps.
        const size_t left = size_ - added_end_, there = arrived - added_end_;
        if (left < kHeaderSize) {
            finished_ = true;  // no room for another page
            return;
        }
        if (there < kHeaderSize) return;
        if (!is_page_start(header)) {
            finished_ = true;
            return;
        }
        const unsigned segment_count = header[26];
        if (left < kHeaderSize + segment_count) return fail(OggFault::broken_pages);
        if (there < kHeaderSize + segment_count) return;
        size_t page_size = kHeaderSize + segment_count;
        for (unsigned i = 0; i < segment_count; ++i) page_size += header[kHeaderSize + i];
        if (left < page_size) return fail(OggFault::broken_pages);  // cut short
        if (there < page_size) return;
        // The result needs no test: a failing page sets finished_, which ends the loop.
        add_page(header, page_size);
    }
}

OggCheck OggPageChain::verdict() const {
    OggCheck check;
    check.fault = fault_;
    if (fault_ == OggFault::none && !any_page_) check.fault = OggFault::not_ogg;
    // Bytes that are not a page end the chain without a fault, so a missing end-of-stream flag on
    // the last added page is what shows that the chain stopped too soon.
    if (fault_ == OggFault::none && any_page_ && !(last_flags_ & kEndOfStream)) check.fault = OggFault::broken_pages;
    check.header_packets = headers_.packets;
    check.last_granule = last_granule_;
    return check;
}

OggCheck check_ogg_pages(FILE* file, uint32_t begin, uint32_t end) {
    OggPageChain chain(end - begin);
    const auto fail = [](OggFault fault) {
        OggCheck check;
        check.fault = fault;
        return check;
    };
    // Read straight through: skipping bodies by seeking would throw the
    // stream's buffer away at every page.
    if (std::fseek(file, static_cast<long>(begin), SEEK_SET) != 0) return fail(OggFault::unreadable);
    // Room for the largest possible page: 27 + 255 + 65025 = 65307 bytes.
    std::vector<unsigned char> page(kHeaderSize + 255 + 255 * 255);
    uint64_t position = begin;
    while (end - position >= kHeaderSize) {
        unsigned char* header = page.data();
        if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) {
            return fail(std::ferror(file) ? OggFault::unreadable : OggFault::broken_pages);
        }
        if (!is_page_start(header)) break;  // no page here
        unsigned char* segments = header + kHeaderSize;
        const unsigned segment_count = header[26];
        if (std::fread(segments, 1, segment_count, file) != segment_count) {
            return fail(std::ferror(file) ? OggFault::unreadable : OggFault::broken_pages);
        }
        size_t body_size = 0;
        for (unsigned i = 0; i < segment_count; ++i) body_size += segments[i];
        const size_t page_size = kHeaderSize + segment_count + body_size;
        position += page_size;
        // Checked before the body is read, which also keeps `end - position` in the loop condition
        // from wrapping.
        if (position > end) return fail(OggFault::broken_pages);  // cut short
        if (std::fread(segments + segment_count, 1, body_size, file) != body_size) {
            return fail(std::ferror(file) ? OggFault::unreadable : OggFault::broken_pages);
        }
        // The chain has recorded the fault, so the verdict below reports it.
        if (!chain.add_page(page.data(), page_size)) break;
    }
    return chain.verdict();
}

}  // namespace bass
