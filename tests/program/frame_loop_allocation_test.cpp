// Counts every allocation through the global allocation functions while the
// show's frame loop runs: after start-up nothing may be allocated.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "program_test.h"
#include "show/run/show_state.h"

namespace {

std::atomic<uint64_t> allocations{0};

void* allocate(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using FrameLoopAllocationTest = ProgramTest;

TEST_F(FrameLoopAllocationTest, ManyFramesAPauseAndTheCounterAllocateNothing)
{
    fake::set_recording(false);
    // Ten seconds per reading: the slot hands over, the show ends and repeats
    // after the pause, and goes on into its second run.
    fake::set_clock(3, 10000);
    fake::set_spectrum([](uint64_t fetch, float* bins) {
        for (int k = 0; k < 1024; ++k) {
            bins[k] = static_cast<float>((fetch + static_cast<uint64_t>(k)) % 7) / 64.0f;
        }
    });
    fake::set_key(VK_PAUSE, [](uint64_t poll) { return poll % 5 == 0 ? fake::kKeyDown : SHORT{0}; });

    constexpr uint64_t kFirstCountedPass = 3;
    constexpr uint64_t kLastPass = 150;
    uint64_t at_start = 0;
    uint64_t at_end = 0;
    bool repeated = false;
    fake::set_key(VK_ESCAPE, [&](uint64_t poll) {
        if (poll == kFirstCountedPass) {
            at_start = allocations.load();
        }
        repeated = repeated || (show_state.show_time < 20000 && poll > 10);
        if (poll == kLastPass) {
            at_end = allocations.load();
            return fake::kKeyDown;
        }
        return SHORT{0};
    });

    EXPECT_EQ(run_show(fake::instance()), 0);

    EXPECT_TRUE(repeated) << "the run went through a repetition";
    EXPECT_GT(at_start, 0u);
    EXPECT_EQ(at_end - at_start, 0u) << "allocations during " << kLastPass - kFirstCountedPass << " passes";
}

}  // namespace
