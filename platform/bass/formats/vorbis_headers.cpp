/*
 * Vets the first three packets of a Vorbis stream and returns either a fault or the channels, rate
 * and comment memory the decoder needs. One check runs per packet, in stream order, and the first
 * fault stops the rest. The first two packets are read at byte offsets; the setup packet goes
 * through a BitReader, because its fields do not end on byte boundaries. The results count only
 * when vorbis is true and fault is null.
 */
#include "platform/bass/formats/vorbis_headers.h"

#include <cmath>
#include <cstring>

namespace bass {

namespace {

constexpr size_t kIdentificationSize = 30;
constexpr unsigned char kIdentification = 1, kComment = 3, kSetup = 5;
constexpr uint32_t kCodebookSync = 0x564342;
constexpr int kMaxLookupType = 2;

bool has_signature(const Packet& packet, unsigned char type) {
    return packet.size() >= 7 && packet[0] == type && std::memcmp(packet.data() + 1, "vorbis", 6) == 0;
}

uint32_t read_le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What the decoder allocates for `size` bytes: rounded up to 8.
size_t allocation(uint64_t size) { return size_t((size + 7) & ~uint64_t(7)); }

const char* check_identification(const Packet& p, VorbisHeaders& headers) {
    if (p.size() != kIdentificationSize) return "damaged identification header";
    // One byte holds both block sizes as powers of two: 0xB8 gives log0 = 8 and log1 = 11, blocks
    // of 256 and 2048 samples.
    const unsigned log0 = p[28] & 15, log1 = p[28] >> 4;
    if (read_le32(&p[7]) != 0) return "unknown Vorbis version";
    headers.channels = p[11];
    headers.sample_rate = read_le32(&p[12]);
    if (headers.channels == 0 || headers.sample_rate == 0 || log0 < 6 || log1 > 13 || log0 > log1 || !(p[29] & 1)) {
        return "damaged identification header";
    }
    return nullptr;
}

// Each length and count against the bytes left after it.
const char* check_comments(const Packet& p, VorbisHeaders& headers) {
    static constexpr const char* kDamaged = "damaged comment header";
    if (!has_signature(p, kComment)) return kDamaged;
    size_t at = 7;
    const auto take_length = [&p, &at](uint32_t& value) {
        // Lengths are checked before at moves over them, so at never passes p.size() and this
        // subtraction cannot wrap.
        if (p.size() - at < 4) return false;
        value = read_le32(&p[at]);
        at += 4;
        return true;
    };
    uint32_t vendor = 0, count = 0;
    if (!take_length(vendor) || vendor > p.size() - at) return kDamaged;
    at += vendor;
    // A comment takes at least the 4 bytes of its length, so a count above a quarter of the bytes
    // left cannot be true.
    if (!take_length(count) || count > (p.size() - at) / 4) return kDamaged;
    // Each block is rounded by itself: a vendor text of 20 bytes counts allocation(21) = 24, and 3
    // comments with 8-byte pointers add 24 for the pointer array.
    size_t kept = allocation(uint64_t(vendor) + 1) + allocation(uint64_t(count) * sizeof(char*));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!take_length(length) || length > p.size() - at) return kDamaged;
        at += length;
        kept += allocation(uint64_t(length) + 1);
    }
    if (at >= p.size() || !(p[at] & 1)) return kDamaged;  // the framing bit
    headers.comment_bytes = kept;
    return nullptr;
}

// Reads the setup header's bits, least significant first.
class BitReader {
public:
    explicit BitReader(const Packet& p) : p_(p) {}
    // Past the last byte this gives 0 and sets ended_, so callers can read on and test ended()
    // later. From the byte 0xB5, read(4) gives 5 and the next read(4) gives 11.
    uint32_t read(unsigned bits) {
        uint32_t value = 0;
        for (unsigned i = 0; i < bits; ++i, ++position_) {
            if (position_ / 8 >= p_.size()) {
                ended_ = true;
                return 0;
            }
            value |= uint32_t((p_[position_ / 8] >> (position_ % 8)) & 1) << i;
        }
        return value;
    }
    void skip(uint64_t bits) {
        // position_ never passes the packet's end, so the count of bits left cannot wrap.
        if (bits > uint64_t(p_.size()) * 8 - position_) ended_ = true;
        else position_ += bits;
    }
    bool ended() const { return ended_; }

private:
    const Packet& p_;
    uint64_t position_ = 0;
    bool ended_ = false;
};

unsigned bit_length(uint32_t value) {
    unsigned n = 0;
    for (; value; value >>= 1) ++n;
    return n;
}

// The decoder's arithmetic on a lookup-1 codebook stays in range: it raises
// its value count plus one to the dimension and converts that to an int.
bool lookup1_in_range(uint32_t entries, uint32_t dimensions) {
    if (dimensions == 0 || entries == 0) return true;
    const double root = std::floor(std::exp(std::log(double(entries)) / dimensions));
    // root + 2 is one above the count plus one, which covers a root that rounding left one short.
    // With 1 entry the root is 1: 19 dimensions pass (3^19 = 1162261467), 20 do not.
    return std::pow(root + 2, dimensions) < 2147483647.0;
}

// Saturates at 2^32.
uint64_t power(uint64_t base, uint32_t exponent) {
    uint64_t result = 1;
    for (uint32_t i = 0; i < exponent && result <= UINT32_MAX; ++i) result *= base;
    return result;
}

// The largest r with r^dimensions <= entries (in range, see above).
uint64_t lookup1_values(uint32_t entries, uint32_t dimensions) {
    if (dimensions == 0) return 0;
    // The floating-point root may fall just below a whole number, so the loops settle it in
    // integers: for 125 entries in 3 dimensions an estimate of 4 rises to 5, as 5^3 = 125 still
    // fits.
    uint64_t r = uint64_t(std::floor(std::exp(std::log(double(entries)) / dimensions)));
    while (power(r + 1, dimensions) <= entries) ++r;
    while (r > 0 && power(r, dimensions) > entries) --r;
    return r;
}

// The codebooks open the setup header: each must be complete, and what the
// decoder builds from it must fit its memory.
const char* check_codebooks(const Packet& p) {
    static constexpr const char* kDamaged = "damaged setup header";
    if (!has_signature(p, kSetup)) return kDamaged;
    BitReader bits(p);
    bits.skip(7 * 8);
    const uint32_t codebooks = bits.read(8) + 1;
    for (uint32_t book = 0; book < codebooks && !bits.ended(); ++book) {
        if (bits.read(24) != kCodebookSync) return kDamaged;
        const uint32_t dimensions = bits.read(16);
        const uint32_t entries = bits.read(24);
        // The limit holds for each book by itself: 8192 entries of 256 dimensions make exactly 8
        // MiB and pass.
        if (uint64_t(entries) * dimensions * sizeof(float) > kDecoderTableBytes) return kDamaged;
        if (bits.read(1)) {  // ordered lengths
            bits.read(5);
            for (uint32_t entry = 0; entry < entries && !bits.ended();) {
                // The field is just wide enough for the entries left, yet can hold more: with 5
                // left it has 3 bits and may say 7. A run of 0 still uses up bits, so the loop
                // ends.
                const uint32_t run = bits.read(bit_length(entries - entry));
                if (run > entries - entry) return kDamaged;
                entry += run;
            }
        } else {
            const bool sparse = bits.read(1);
            for (uint32_t entry = 0; entry < entries && !bits.ended(); ++entry) {
                if (!sparse || bits.read(1)) bits.read(5);
            }
        }
        const uint32_t lookup_type = bits.read(4);
        if (lookup_type > kMaxLookupType) return kDamaged;
        if (lookup_type == 0) continue;
        if (lookup_type == 1 && !lookup1_in_range(entries, dimensions)) return kDamaged;
        bits.skip(64);
        const uint32_t value_bits = bits.read(4) + 1;
        bits.read(1);
        const uint64_t values = lookup_type == 1 ? lookup1_values(entries, dimensions) : uint64_t(entries) * dimensions;
        bits.skip(values * value_bits);
    }
    return bits.ended() ? kDamaged : nullptr;
}

}  // namespace

VorbisHeaders check_vorbis_headers(const std::vector<Packet>& packets) {
    VorbisHeaders headers;
    // fault stays null for a stream that is not Vorbis, so callers must test vorbis before fault.
    if (packets.empty() || !has_signature(packets[0], kIdentification)) return headers;
    headers.vorbis = true;
    if (packets.size() < 3) {
        headers.fault = "the Vorbis headers are incomplete";
        return headers;
    }
    headers.fault = check_identification(packets[0], headers);
    if (!headers.fault) headers.fault = check_comments(packets[1], headers);
    if (!headers.fault) headers.fault = check_codebooks(packets[2]);
    return headers;
}

}  // namespace bass
