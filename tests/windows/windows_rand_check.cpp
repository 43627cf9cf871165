// Run on Windows (here: under Wine): the runtime's own srand and rand give the
// table that the other platforms' replacement is pinned to.
#include <cstdio>
#include <cstdlib>

#include "tests/program/windows_rand_table.h"

int main()
{
    int failures = 0;
    for (const WindowsRandRow& row : kWindowsRandTable) {
        std::srand(row.seed);
        for (size_t i = 0; i < kWindowsRandValues; ++i) {
            const int value = std::rand();
            if (value != row.values[i]) {
                std::printf("seed %u, value %zu: the runtime gives %d, the table %d\n", row.seed, i, value,
                            row.values[i]);
                ++failures;
            }
        }
    }
    std::printf(failures == 0 ? "the runtime's rand matches the table\n" : "FAIL\n");
    return failures == 0 ? 0 : 1;
}
