/*
 * Walks the pages that page_offsets finds and has libogg recompute each checksum in place, in the
 * caller's buffer.
 */
#include "tests/bass/ogg_checksums.h"

#include <ogg/ogg.h>

#include "tests/bass/ogg_writer.h"

namespace bass_test {

void set_page_checksums(std::vector<unsigned char>& bytes) {
    for (const size_t at : page_offsets(bytes)) {
        const long header = 27 + bytes[at + 26];
        long body = 0;
        for (long i = 27; i < header; ++i) body += bytes[at + size_t(i)];
        // A last page whose body is cut off keeps its old checksum.
        if (at + size_t(header + body) > bytes.size()) return;
        ogg_page page{&bytes[at], header, &bytes[at] + header, body};
        ogg_page_checksum_set(&page);
    }
}

}  // namespace bass_test
