// Asks Linux to back the picture stores with 2 MB pages. The start-up decode
// writes about 44 MB into them for the first time; in 4 KB pages that is some
// eleven thousand page faults, most of the start-up time. Runs before main,
// so the program itself is unchanged; where the kernel declines, nothing
// changes but the speed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "show/images/sample_stores.h"

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The whole huge pages inside [start, start + size).
void advise_huge_pages(const void* start, size_t size)
{
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
}

const bool advised = [] {
    advise_huge_pages(&image_a, sizeof image_a);
    advise_huge_pages(&image_b, sizeof image_b);
    return true;
}();

}  // namespace
