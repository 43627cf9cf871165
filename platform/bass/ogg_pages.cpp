/*
 * Walks the Ogg pages in a byte range of a file, checks the structure and checksum of each, and
 * gathers the first three packets and the last granule position of the first logical stream. Each
 * page is read whole into one buffer, and its checksum is compared before HeaderPackets sees it,
 * so packets hold bytes only from pages that matched. The walk stops at the end of the range or at
 * the first bytes that are no page.
 */
#include "platform/bass/ogg_pages.h"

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
    // Built on the first call and then shared. Entry i is the effect of byte i after eight shifts,
    // for instance 0x04C11DB7 for i = 1, which lets update_checksum take a whole byte per step.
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
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

uint32_t read_le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Gathers the first packets of the first logical stream from its pages.
class HeaderPackets {
public:
    explicit HeaderPackets(std::vector<std::vector<unsigned char>>& packets) : packets_(packets) {}

    // False when the headers grow beyond kMaxHeaderBytes.
    bool add_page(const unsigned char* header, const unsigned char* segments, const unsigned char* body) {
        const uint32_t serial = read_le32(header + 14);
        if (!have_serial_) {
            serial_ = serial;
            have_serial_ = true;
        }
        // Pages of other streams, and those after the third packet is complete, are accepted
        // without being read. While open_ is set the third packet still goes on.
        if (serial != serial_ || packets_.size() > kHeaderPackets ||
            (packets_.size() == kHeaderPackets && !open_)) {
            return true;
        }
        // A continuation flag without a packet to continue starts nothing.
        if (!(header[5] & kContinued)) open_ = false;
        size_t offset = 0;
        for (unsigned i = 0; i < header[26]; ++i) {
            if (!open_) {
                if (packets_.size() == kHeaderPackets) return true;
                packets_.emplace_back();
                open_ = true;
            }
            std::vector<unsigned char>& packet = packets_.back();
            total_ += segments[i];
            // The limit covers all the packets together and is tested before the bytes are copied,
            // so memory use stays bounded.
            if (total_ > kMaxHeaderBytes) return false;
            packet.insert(packet.end(), body + offset, body + offset + segments[i]);
            offset += segments[i];
            // A segment shorter than 255 ends its packet: 600 bytes come as 255, 255, 90, and 510
            // bytes as 255, 255, 0. When a page closes on a 255, open_ stays set for the next
            // page.
            if (segments[i] < 255) open_ = false;
        }
        return true;
    }

    bool first_serial(uint32_t serial) const { return serial == serial_; }

private:
    std::vector<std::vector<unsigned char>>& packets_;
    uint32_t serial_ = 0;
    bool have_serial_ = false;
    bool open_ = false;  // the last packet goes on in the next segment
    size_t total_ = 0;
};

}  // namespace

uint32_t ogg_page_checksum(const unsigned char* page, size_t size) {
    static constexpr unsigned char kZeros[4] = {};
    // The checksum covers the page with its own four-byte field taken as zero, so zeros are fed in
    // its place and the page itself is left unchanged.
    uint32_t crc = update_checksum(0, page, kChecksumOffset);
    crc = update_checksum(crc, kZeros, 4);
    return update_checksum(crc, page + kChecksumOffset + 4, size - kChecksumOffset - 4);
}

OggCheck check_ogg_pages(FILE* file, uint32_t begin, uint32_t end) {
    OggCheck check;
    // Read straight through: skipping bodies by seeking would throw the
    // stream's buffer away at every page.
    if (std::fseek(file, static_cast<long>(begin), SEEK_SET) != 0) {
        check.fault = OggFault::unreadable;
        return check;
    }
    // Room for the largest possible page: 27 header bytes, 255 segment sizes and 255 segments of
    // 255 bytes, 65307 in all.
    std::vector<unsigned char> page(kHeaderSize + 255 + 255 * 255);
    HeaderPackets packets(check.header_packets);
    uint64_t position = begin;
    uint8_t last_flags = 0;
    bool any_page = false;
    // The result of a failed check keeps the packets and granule gathered before the fault.
    const auto fail = [&check](OggFault fault) {
        check.fault = fault;
        return check;
    };
    // The difference is unsigned, so begin must not exceed end; inside the loop, a page that would
    // pass end returns first. Fewer than 27 bytes left over are ignored.
    while (end - position >= kHeaderSize) {
        unsigned char* header = page.data();
        // A short read without a stream error means that the file ended inside the page.
        if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) {
            return fail(std::ferror(file) ? OggFault::unreadable : OggFault::broken_pages);
        }
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) break;  // no page here
        unsigned char* segments = header + kHeaderSize;
        const unsigned segment_count = header[26];
        if (std::fread(segments, 1, segment_count, file) != segment_count) {
            return fail(std::ferror(file) ? OggFault::unreadable : OggFault::broken_pages);
        }
        size_t body_size = 0;
        for (unsigned i = 0; i < segment_count; ++i) body_size += segments[i];
        const size_t page_size = kHeaderSize + segment_count + body_size;
        position += page_size;
        if (position > end) return fail(OggFault::broken_pages);  // cut short
        unsigned char* body = segments + segment_count;
        if (std::fread(body, 1, body_size, file) != body_size) {
            return fail(std::ferror(file) ? OggFault::unreadable : OggFault::broken_pages);
        }
        if (ogg_page_checksum(page.data(), page_size) != read_le32(header + kChecksumOffset)) {
            return fail(OggFault::checksum);
        }
        if (!packets.add_page(header, segments, body)) return fail(OggFault::headers_too_big);
        // The position is a 64-bit little-endian number. Ogg uses -1 for a page on which no packet
        // ends, so negative values leave the last known position in place.
        const int64_t granule = int64_t(uint64_t(read_le32(header + 6)) | uint64_t(read_le32(header + 10)) << 32);
        if (packets.first_serial(read_le32(header + 14)) && granule >= 0) check.last_granule = granule;
        last_flags = header[5];
        any_page = true;
    }
    if (!any_page) return fail(OggFault::not_ogg);
    // These are the flags of the last page read, whichever stream it belongs to; without the end
    // mark the file counts as cut short.
    if (!(last_flags & kEndOfStream)) return fail(OggFault::broken_pages);
    return check;
}

}  // namespace bass
