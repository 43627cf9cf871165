// srand and rand as every variant but Windows provides them: the Windows C
// runtime's sequence, so the show flickers the same on every platform for the
// same first clock reading. The same table is checked against the Windows
// runtime itself under Wine (tests/windows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "windows_rand_table.h"

namespace {

std::vector<int> first_values(unsigned seed, size_t count)
{
    std::srand(seed);
    std::vector<int> values;
    for (size_t i = 0; i < count; ++i) {
        values.push_back(std::rand());
    }
    return values;
}

TEST(CRuntimeRandom, FollowsTheWindowsRuntimesSequenceForEachSeed)
{
    for (const WindowsRandRow& row : kWindowsRandTable) {
        const std::vector<int> expected(row.values, row.values + kWindowsRandValues);
        EXPECT_EQ(first_values(row.seed, kWindowsRandValues), expected) << "seed " << row.seed;
    }
}

TEST(CRuntimeRandom, ReseedingStartsTheSequenceAgain)
{
    const std::vector<int> first = first_values(20261215, 5);
    std::rand();
    EXPECT_EQ(first_values(20261215, 5), first);
}

TEST(CRuntimeRandom, EachThreadStartsAsIfSeededWithOne)
{
    std::srand(777);
    std::vector<int> values;
    std::thread other([&] {
        for (size_t i = 0; i < kWindowsRandValues; ++i) {
            values.push_back(std::rand());
        }
    });
    other.join();
    const WindowsRandRow& seed_one = kWindowsRandTable[0];
    ASSERT_EQ(seed_one.seed, 1u);
    EXPECT_EQ(values, std::vector<int>(seed_one.values, seed_one.values + kWindowsRandValues));
}

}  // namespace
