// Rewrites the checksum of every Ogg page (with libogg), so that a test's
// deliberate damage inside the pages reaches the decoder.
#pragma once

#include <vector>

namespace bass_test {

void set_page_checksums(std::vector<unsigned char>& bytes);

}  // namespace bass_test
