// Writes byte blocks as C++ array definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EmbeddedBlock {
    std::string name;
    std::vector<uint8_t> bytes;
};

bool is_identifier(const std::string& name);

// A C++ source that includes `include` and defines, for every block,
// `extern const unsigned char NAME[]` (the bytes, followed by one spare 0
// byte) and `extern const int32_t NAME_size` (the number of bytes). The bytes
// are written as string literals, which compilers read far faster than lists
// of numbers. Throws std::invalid_argument for a block of 2 GiB or more.
std::string embed_source(const std::string& include, const std::vector<EmbeddedBlock>& blocks);
