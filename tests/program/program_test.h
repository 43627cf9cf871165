// The fixture every program test starts from: a fresh fake platform and the
// program's state zeroed; at the end, no misuse of the platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_platform.h"

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The catalogue's widths, slot by slot.
extern const int32_t kSlideWidths[18];

// The coins a run seeded with seed draws, one per pass, as rand() % 2.
std::vector<int> predicted_coins(uint32_t seed, size_t passes);

// FNV-1a over the panorama window of the frame buffer.
uint64_t window_hash();
// FNV-1a over bytes.
uint64_t hash_bytes(const void* data, size_t size);

// Log entries joined by newlines, for readable comparisons.
std::string joined(const std::vector<std::string>& entries);
