// Every build of the row loops this processor runs (SSE2, AVX2, AVX-512)
// against the plain scalar converters and row writers the show has always
// had: the same bytes for random pixels, every length and tail, unaligned
// rows and samples starting anywhere in a cache line, every sample with every
// gain, and not one byte written past the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "show/rows/row_kernels.h"

namespace {

// The scalar definitions (the oracle).
void reference_pack24(void* destination, const uint32_t* source, uint32_t count)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        out[3 * i] = static_cast<uint8_t>(source[i]);
        out[3 * i + 1] = static_cast<uint8_t>(source[i] >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(source[i] >> 16);
    }
}

void reference_rgb565(void* destination, const uint32_t* source, uint32_t count)
{
    uint16_t* out = static_cast<uint16_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        out[i] = static_cast<uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
    }
}

void reference_rgb555(void* destination, const uint32_t* source, uint32_t count)
{
    uint16_t* out = static_cast<uint16_t*>(destination);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        out[i] = static_cast<uint16_t>(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
    }
}

void reference_grey(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain)
{
    for (int32_t j = 0; j < count; ++j) {
        const uint32_t v = (samples[j] * gain) >> 15;
        destination[j] = v | (v << 8) | (v << 16);
    }
}

void reference_red(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain)
{
    for (int32_t j = 0; j < count; ++j) {
        destination[j] = ((samples[j] * gain) >> 15) << 16;
    }
}

typedef void (*Converter)(void*, const uint32_t*, uint32_t);
typedef void (*Writer)(uint32_t*, const uint32_t*, int32_t, uint32_t);

constexpr uint8_t kUntouched = 0xA5;
constexpr size_t kSlack = 80;

// Lengths with every remainder modulo 64 (the widest group a loop takes)
// after none, one, two and twenty whole groups: a frame row and its tails.
std::vector<uint32_t> lengths()
{
    std::vector<uint32_t> result;
    for (uint32_t n = 0; n < 3 * 64; ++n) {
        result.push_back(n);
    }
    for (uint32_t n = 1280; n < 1280 + 64; ++n) {
        result.push_back(n);
    }
    result.push_back(800);
    return result;
}

std::vector<uint32_t> random_words(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> words(count);
    for (uint32_t& w : words) {
        w = static_cast<uint32_t>(random());
    }
    return words;
}

std::vector<const RowKernels*> kernel_sets()
{
    std::vector<const RowKernels*> sets;
    for (const RowKernels* const* set = runnable_row_kernels(); *set != nullptr; ++set) {
        sets.push_back(*set);
    }
    return sets;
}

std::string set_name(const ::testing::TestParamInfo<const RowKernels*>& info)
{
    return info.param->instruction_set;
}

class RowKernelsTest : public ::testing::TestWithParam<const RowKernels*> {};

TEST_P(RowKernelsTest, ConvertersWriteTheReferenceBytesAndNothingPastTheRow)
{
    struct Case {
        const char* name;
        Converter fast;
        Converter reference;
        size_t bytes_per_pixel;
    };
    const RowKernels& k = *GetParam();
    const Case cases[] = {{"pack24", k.pack24, reference_pack24, 3},
                          {"rgb565", k.rgb565, reference_rgb565, 2},
                          {"rgb555", k.rgb555, reference_rgb555, 2}};
    const std::vector<uint32_t> pixels = random_words(1400, 7);
    for (const Case& c : cases) {
        for (const uint32_t n : lengths()) {
            for (size_t shift = 0; shift < 3; ++shift) {  // rows shifted by whole pixels off vector alignment
                const size_t start = shift * c.bytes_per_pixel;
                std::vector<uint8_t> expected(n * c.bytes_per_pixel + kSlack, kUntouched);
                std::vector<uint8_t> actual(expected.size(), kUntouched);
                c.reference(expected.data() + start, pixels.data() + shift, n);
                c.fast(actual.data() + start, pixels.data() + shift, n);
                ASSERT_EQ(actual, expected) << c.name << ", " << n << " pixels, shifted by " << shift;
            }
        }
    }
}

TEST_P(RowKernelsTest, RowWritersMatchTheReferenceAtEveryLengthAndPlaceInALine)
{
    const RowKernels& k = *GetParam();
    std::vector<uint32_t> samples = random_words(1400, 11);
    for (uint32_t& s : samples) {
        s &= 0xFF;  // the pictures' samples are bytes
    }
    const uint32_t gains[] = {0, 1, 32767, 32768, 40000, 65535};
    for (const uint32_t gain : gains) {
        for (const uint32_t n : lengths()) {
            // The writers start at the samples' next cache line: every place in
            // a line the samples can start at, so every head before it.
            for (size_t start = 0; start < 16; ++start) {
                for (const bool grey : {true, false}) {
                    std::vector<uint32_t> expected(n + kSlack, 0x5EEDF00D);
                    std::vector<uint32_t> actual(expected);
                    const int32_t count = static_cast<int32_t>(n);
                    const uint32_t* row = samples.data() + start;
                    (grey ? reference_grey : reference_red)(expected.data() + 1, row, count, gain);
                    (grey ? k.grey : k.red)(actual.data() + 1, row, count, gain);
                    ASSERT_EQ(actual, expected)
                        << (grey ? "grey" : "red") << ", gain " << gain << ", " << n << " from cell " << start;
                }
            }
        }
    }
}

// The writers' arithmetic is exact only within the show's range (bytes times
// gains up to 65535): every sample with every gain.
TEST_P(RowKernelsTest, RowWritersMatchTheReferenceForEverySampleAndGain)
{
    const RowKernels& k = *GetParam();
    alignas(64) uint32_t every_byte[256];
    for (uint32_t s = 0; s < 256; ++s) {
        every_byte[s] = s;
    }
    uint32_t expected[256];
    uint32_t actual[256];
    for (uint32_t gain = 0; gain <= 65535; ++gain) {
        for (const bool grey : {true, false}) {
            (grey ? reference_grey : reference_red)(expected, every_byte, 256, gain);
            (grey ? k.grey : k.red)(actual, every_byte, 256, gain);
            ASSERT_EQ(0, std::memcmp(actual, expected, sizeof expected)) << (grey ? "grey" : "red") << ", gain " << gain;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, RowKernelsTest, ::testing::ValuesIn(kernel_sets()), set_name);

TEST(RowKernels, TheProgramRunsTheLastSetThisProcessorRunsUnlessAnotherIsChosen)
{
    const std::vector<const RowKernels*> sets = kernel_sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), &baseline_row_kernels);
    EXPECT_EQ(&row_kernels(), sets.back());

    for (const RowKernels* set : sets) {
        EXPECT_TRUE(choose_row_kernels(set->instruction_set)) << set->instruction_set;
        EXPECT_EQ(&row_kernels(), set);
    }
    // Refused, changing nothing: a name no set has, and a set built but not
    // runnable here (when there is one).
    EXPECT_FALSE(choose_row_kernels("mmx"));
    EXPECT_FALSE(choose_row_kernels(""));
    for (const RowKernels* const* built = built_row_kernels(); *built != nullptr; ++built) {
        if (std::find(sets.begin(), sets.end(), *built) == sets.end()) {
            EXPECT_FALSE(choose_row_kernels((*built)->instruction_set)) << (*built)->instruction_set;
        }
    }
    EXPECT_EQ(&row_kernels(), sets.back());
}

}  // namespace
