// Large static stores backed by 2 MB pages on Linux, so that writing them for
// the first time takes a few page faults instead of thousands.
#pragma once

#include <cstddef>

// Asks the kernel to back the whole 2 MB pages inside [start, start + size)
// with huge pages. Call it before the memory is first written; where the
// kernel declines, nothing changes but the speed.
void advise_huge_pages(const void* start, size_t size);
