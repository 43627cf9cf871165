/*
 * Resets the fake platform and the program state before each test, reports platform misuse after
 * it, and supplies the hashes, coin predictions and text joining that tests use for comparisons.
 */
#include "program_test.h"

#include <cstdlib>

#include "show/compose/compose_frame.h"
#include "show/compose/frame_buffer.h"
#include "program_state.h"

const int32_t kSlideWidths[18] = {10192, 10194, 10180, 10188, 10926, 10156, 10162, 10148, 10874,
                                  10916, 10910, 10892, 10910, 10916, 10154, 10154, 10172, 10154};

void ProgramTest::SetUp()
{
    fake::reset();
    reset_program_state();
}

void ProgramTest::TearDown()
{
    const std::vector<std::string> faults = fake::misuses();
    EXPECT_TRUE(faults.empty()) << "platform misused:\n" << joined(faults);
}

std::vector<int> predicted_coins(uint32_t seed, size_t passes)
{
    // Reseeds the process-wide generator and then advances it, so code that relies on a particular
    // rand() sequence must be seeded again after this call.
    std::srand(seed);
    std::vector<int> coins;
    for (size_t i = 0; i < passes; ++i) {
        coins.push_back(std::rand() % 2);
    }
    return coins;
}

uint64_t hash_bytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

uint64_t window_hash()
{
    uint64_t hash = 0;
    for (int32_t r = 0; r < kWindowHeight; ++r) {
        const uint32_t* row = frame_buffer.pixels + (kWindowTop + r) * kFrameWidth + kWindowLeft;
        // Multiplying by 31 before adding makes row order count, so two different rows that trade
        // places normally change the result. Pixels outside the window columns are not read.
        hash = hash * 31 + hash_bytes(row, kWindowWidth * sizeof(uint32_t));
    }
    return hash;
}

std::string joined(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries) {
        text += entry;
        text += '\n';
    }
    return text;
}
