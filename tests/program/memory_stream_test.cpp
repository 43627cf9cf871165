/*
 * Checks a stream over a memory block by comparing its results and position with values worked out
 * by hand. Most tests build an OwnedStream over a local twenty-byte block, bring it to a starting
 * position, make one call and look at the position afterwards. The parameterised suites cover
 * seeking and reading, and the single tests cover opening, closing and the end of the block. The
 * stream reads the block it was given, so each test keeps that block alive as long as its stream.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <numeric>

#include "show/images/embedded_images.h"
#include "show/images/memory_stream.h"

namespace {

// A stream the test owns (the program's streams are never destroyed).
class OwnedStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
    ~OwnedStream() = default;
};

// Byte i holds 100 + i, so the values run from 100 to 119. They are all distinct, which exposes a
// copy from the wrong offset, and none equals the 0xEE filler that ReadTest uses.
std::array<uint8_t, 20> block_of_twenty()
{
    std::array<uint8_t, 20> block;
    std::iota(block.begin(), block.end(), uint8_t{100});
    return block;
}

// Origin 1 counts from the position and 2 from the size; the cases expect other values, negative
// ones included, to count from the start. The result is then held between 0 and size - 1.
struct SeekCase {
    const char* name;
    int32_t start;  // position before the seek, reached by reading
    int32_t offset;
    int32_t origin;
    int32_t expected;
};

class SeekTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekTest, ClampsToTheBlock)
{
    const SeekCase& c = GetParam();
    const auto block = block_of_twenty();
    OwnedStream stream(block.data(), static_cast<int32_t>(block.size()));
    uint8_t sink[20];
    // Reading is the way to reach position 20, because a seek stops at 19. A start of 0 reads
    // nothing and leaves the stream at the beginning.
    ASSERT_EQ(stream.read(sink, 1, static_cast<uint32_t>(c.start)), static_cast<uint32_t>(c.start));
    EXPECT_EQ(stream.seek(c.offset, c.origin), c.expected);
    EXPECT_EQ(stream.position(), c.expected);
}

// With a size of 20, offset -2 from the end gives 20 - 2 = 18, while offset 0 gives 20 and is cut
// to 19. From position 10, adding INT32_MAX does not fit in 32 bits, yet the answer must still be
// 19.
INSTANTIATE_TEST_SUITE_P(
    MemoryStream, SeekTest,
    ::testing::Values(SeekCase{"below_start_gives_0", 0, -5, 0, 0},
                      SeekCase{"end_gives_last_byte", 0, 0, 2, 19},
                      SeekCase{"from_the_position", 10, 3, 1, 13},
                      SeekCase{"unknown_origin_counts_from_start", 10, 4, 7, 4},
                      SeekCase{"negative_origin_counts_from_start", 10, 6, -1, 6},
                      SeekCase{"at_size_gives_last_byte", 0, 20, 0, 19},
                      SeekCase{"past_size_gives_last_byte", 0, 500, 0, 19},
                      SeekCase{"last_byte_itself", 0, 19, 0, 19},
                      SeekCase{"one_back_from_the_end_is_the_last_byte", 0, -1, 2, 19},
                      SeekCase{"two_back_from_the_end", 0, -2, 2, 18},
                      SeekCase{"back_past_the_start", 10, -11, 1, 0},
                      SeekCase{"from_a_position_at_size", 20, 0, 1, 19},
                      SeekCase{"huge_forward_does_not_wrap", 10, INT32_MAX, 1, 19},
                      SeekCase{"huge_backward_does_not_wrap", 10, INT32_MIN, 2, 0}),
    [](const ::testing::TestParamInfo<SeekCase>& info) { return std::string(info.param.name); });

// The expected result counts whole elements, not bytes: from position 10 ten bytes are left, so
// three elements of 4 bytes become two, and the position moves by 8 to 18.
struct ReadCase {
    const char* name;
    int32_t start;
    uint32_t element_size;
    uint32_t count;
    uint32_t expected_elements;
};

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, CopiesWholeElementsThatAreLeft)
{
    const ReadCase& c = GetParam();
    const auto block = block_of_twenty();
    OwnedStream stream(block.data(), static_cast<int32_t>(block.size()));
    uint8_t sink[20];
    ASSERT_EQ(stream.read(sink, 1, static_cast<uint32_t>(c.start)), static_cast<uint32_t>(c.start));

    // Larger than any request in the cases, so a copy that runs too far lands in filler bytes
    // where the last loop finds it.
    std::array<uint8_t, 64> destination;
    destination.fill(0xEE);
    EXPECT_EQ(stream.read(destination.data(), c.element_size, c.count), c.expected_elements);
    const uint32_t bytes = c.expected_elements * c.element_size;
    EXPECT_EQ(stream.position(), c.start + static_cast<int32_t>(bytes));
    for (uint32_t i = 0; i < bytes; ++i) {
        EXPECT_EQ(destination[i], block[c.start + i]) << "byte " << i;
    }
    for (uint32_t i = bytes; i < destination.size(); ++i) {
        ASSERT_EQ(destination[i], 0xEE) << "byte " << i << " written past the elements copied";
    }
}

INSTANTIATE_TEST_SUITE_P(
    MemoryStream, ReadTest,
    ::testing::Values(ReadCase{"bytes_in_the_middle", 3, 1, 5, 5},
                      ReadCase{"partial_last_element_is_not_copied", 10, 4, 3, 2},
                      ReadCase{"cut_to_what_is_left", 15, 1, 10, 5},
                      ReadCase{"element_larger_than_what_is_left", 18, 3, 1, 0},
                      ReadCase{"nothing_left", 20, 1, 1, 0},
                      ReadCase{"count_zero", 5, 1, 0, 0},
                      ReadCase{"whole_block", 0, 1, 20, 20},
                      ReadCase{"whole_block_as_pairs", 0, 2, 10, 10}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(MemoryStream, ReadingTheDigitStripHeaderAdvancesBy128)
{
    OwnedStream stream(embedded_digit_strip, embedded_digit_strip_size);
    uint8_t header[128];
    EXPECT_EQ(stream.read(header, 1, 128), 128u);
    EXPECT_EQ(stream.position(), 128);
    EXPECT_EQ(header[0], 10) << "a PCX file starts with the manufacturer byte 10";
}

// The position can equal the size after a read, here 20, and a further read then returns 0. Even a
// seek by 0 from there moves the stream back to 19, so seeking to the current position is not
// always without effect.
TEST(MemoryStream, ReadToTheEndLeavesThePositionAtSizeWhichSeekNeverGives)
{
    const auto block = block_of_twenty();
    OwnedStream stream(block.data(), 20);
    uint8_t sink[32];
    EXPECT_EQ(stream.read(sink, 1, 32), 20u);
    EXPECT_EQ(stream.position(), 20);
    EXPECT_EQ(stream.read(sink, 1, 1), 0u);
    EXPECT_EQ(stream.seek(0, 1), 19);
}

// The stream stays usable after close: the position is still 7 and the next read delivers the byte
// there.
TEST(MemoryStream, CloseReturnsZeroAndChangesNothing)
{
    const auto block = block_of_twenty();
    OwnedStream stream(block.data(), 20);
    stream.seek(7, 0);
    EXPECT_EQ(stream.close(), 0);
    EXPECT_EQ(stream.position(), 7);
    uint8_t byte = 0;
    EXPECT_EQ(stream.read(&byte, 1, 1), 1u);
    EXPECT_EQ(byte, block[7]);
}

TEST(MemoryStream, OpeningRefusesNoDataAndEmptyBlocks)
{
    const auto block = block_of_twenty();
    EXPECT_EQ(open_memory_stream(nullptr, 20), nullptr);
    EXPECT_EQ(open_memory_stream(block.data(), 0), nullptr);
    EXPECT_EQ(open_memory_stream(block.data(), -1), nullptr);
    EXPECT_EQ(open_memory_stream(nullptr, 0), nullptr);
}

TEST(MemoryStream, OpeningGivesAStreamAtTheStartOfTheBlock)
{
    const auto block = block_of_twenty();
    MemoryStream* stream = open_memory_stream(block.data(), 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->position(), 0);
    EXPECT_EQ(stream->size(), 1);
    uint8_t byte = 0;
    // Asking for four bytes of a one-byte block returns 1, which shows that the stream uses the
    // size given at opening.
    EXPECT_EQ(stream->read(&byte, 1, 4), 1u);
    EXPECT_EQ(byte, block[0]);
}

}  // namespace
