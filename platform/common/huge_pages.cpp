/*
 * Rounds the start up and the end down to 2 MB, so neighbouring memory is never advised; a range
 * without a whole page is skipped.
 */
#include "platform/common/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

void advise_huge_pages(const void* start, size_t size)
{
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
}
