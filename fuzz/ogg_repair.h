// Gives every Ogg page of a fuzzer's input its right checksum, so that
// changed bytes reach the decoder instead of failing the page check.
#pragma once

#include <vector>

namespace fuzz {

void repair_page_checksums(std::vector<unsigned char>& bytes);

}  // namespace fuzz
