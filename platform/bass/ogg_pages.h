// A cheap check of an Ogg file's framing before it is decoded.
#pragma once

#include <cstdint>
#include <cstdio>

namespace bass {

// Whether the bytes [begin, end) of `file` start with an unbroken chain of
// complete Ogg pages that reaches a page closing its stream: a file cut
// short, or with foreign bytes between pages, fails; bytes after the closing
// page (a tag, padding) are let be.
bool ogg_pages_complete(FILE* file, uint32_t begin, uint32_t end);

}  // namespace bass
