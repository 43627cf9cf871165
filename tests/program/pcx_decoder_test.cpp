/*
 * Checks the PCX decoder on small run-length streams built in memory, comparing both the cells it
 * stores and the calls it makes on the stream. pcx_file puts a filler header before the data, and
 * TracingStream logs each call before passing it to the real stream. The expected order is a seek
 * to the start, one read of the 128-byte header, single-byte reads of the data, and a close.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "show/images/memory_stream.h"
#include "show/images/pcx.h"

namespace {

// Samples are single bytes, so a decoded cell is at most 0xFF and can never be mistaken for this
// marker.
constexpr uint32_t kUnwritten = 0xDEADBEEF;
constexpr size_t kHeaderBytes = 128;

// A stream over a header and the given run-length data that records every
// call made on it.
class TracingStream : public MemoryStream {
public:
    explicit TracingStream(const std::vector<uint8_t>& bytes)
        : MemoryStream(bytes.data(), static_cast<int32_t>(bytes.size()))
    {
    }
    ~TracingStream() = default;

    int32_t seek(int32_t offset, int32_t origin) override
    {
        trace.push_back("seek(" + std::to_string(offset) + "," + std::to_string(origin) + ")");
        return MemoryStream::seek(offset, origin);
    }
    uint32_t read(void* destination, uint32_t element_size, uint32_t count) override
    {
        trace.push_back("read(" + std::to_string(element_size) + "," + std::to_string(count) + ")");
        return MemoryStream::read(destination, element_size, count);
    }
    int32_t close() override
    {
        trace.push_back("close");
        return MemoryStream::close();
    }

    std::vector<std::string> trace;
};

// A header whose bytes would all read as runs, to show it is skipped unread.
std::vector<uint8_t> pcx_file(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes(kHeaderBytes, 0xC5);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A data byte with its top two bits set starts a run whose length is the low six bits, so 0xC3
// repeats the next byte three times and 0xFF gives the longest run, 63. Other bytes are samples
// themselves, which is why a sample of 0xC0 or more needs a run of one.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> data;
    int32_t width;
    int32_t height;
    uint32_t capacity;
    std::vector<uint32_t> cells;  // expected store from cell 0; the rest stays unwritten
    // Counts from the end of the header, so the final stream position is 128 more.
    int32_t data_bytes_read;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WritesTheSamplesAndStopsWhereItShould)
{
    const DecodeCase& c = GetParam();
    const std::vector<uint8_t> bytes = pcx_file(c.data);
    TracingStream stream(bytes);
    stream.seek(40, 0);  // the decode starts from the beginning wherever the stream stands
    // Forgets the seek above, so that entry 0 of the trace is the decoder's own first call.
    stream.trace.clear();
    // The 16 extra cells lie beyond the capacity passed to the decoder and show any write past it.
    std::vector<uint32_t> store(c.capacity + 16, kUnwritten);

    decode_pcx(&stream, c.width, c.height, store.data(), c.capacity);

    for (size_t i = 0; i < store.size(); ++i) {
        const uint32_t expected = i < c.cells.size() ? c.cells[i] : kUnwritten;
        ASSERT_EQ(store[i], expected) << "cell " << i;
    }
    EXPECT_EQ(stream.position(), static_cast<int32_t>(kHeaderBytes) + c.data_bytes_read);
    ASSERT_GE(stream.trace.size(), 3u);
    EXPECT_EQ(stream.trace[0], "seek(0,0)");
    EXPECT_EQ(stream.trace[1], "read(1,128)");
    EXPECT_EQ(stream.trace.back(), "close");
    for (size_t i = 2; i + 1 < stream.trace.size(); ++i) {
        EXPECT_EQ(stream.trace[i], "read(1,1)") << "call " << i;
    }
}

std::vector<uint32_t> repeated(uint32_t value, size_t n)
{
    return std::vector<uint32_t>(n, value);
}

std::vector<uint32_t> joined_cells(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The target is width * height samples, checked between runs: with a target of 3, the sample 0x01
// and a run of five fill six cells, and the following 0x02 is not read. Capacity limits the writes
// but not the reading: with room for 2 cells and a target of 4, all four data bytes are consumed.
// A run of length zero uses up its value byte and stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Pcx, DecodeTest,
    ::testing::Values(
        DecodeCase{"single_samples", {0x00, 0x7F, 0xBF}, 3, 1, 64, {0x00, 0x7F, 0xBF}, 3},
        DecodeCase{"run_of_zero_consumes_both_bytes", {0xC0, 0x55, 0x07}, 1, 1, 64, {0x07}, 3},
        DecodeCase{"run_of_one_stores_a_high_value", {0xC1, 0xC5}, 1, 1, 64, {0xC5}, 2},
        DecodeCase{"longest_run", {0xFF, 0x22}, 63, 1, 64, repeated(0x22, 63), 2},
        DecodeCase{"run_value_may_be_any_byte", {0xC2, 0xFF, 0xC2, 0xC0}, 4, 1, 64, {0xFF, 0xFF, 0xC0, 0xC0}, 4},
        DecodeCase{"run_straddling_the_target_is_written_whole", {0x01, 0xC5, 0x09, 0x02}, 3, 1, 64,
                   joined_cells({0x01}, repeated(0x09, 5)), 3},
        DecodeCase{"rows_run_on_without_a_gap", {0xC3, 0x04, 0x05, 0xC2, 0x06}, 3, 2, 64,
                   {0x04, 0x04, 0x04, 0x05, 0x06, 0x06}, 5},
        DecodeCase{"zero_width_reads_only_the_header", {0x01, 0x02}, 0, 5, 64, {}, 0},
        DecodeCase{"zero_height_reads_only_the_header", {0x01, 0x02}, 5, 0, 64, {}, 0},
        DecodeCase{"negative_size_reads_only_the_header", {0x01, 0x02}, -2, 3, 64, {}, 0},
        DecodeCase{"run_past_the_store_is_cut_at_its_capacity", {0xC6, 0x33}, 4, 2, 4, repeated(0x33, 4), 2},
        DecodeCase{"samples_past_the_store_are_dropped", {0x01, 0x02, 0x03, 0x04}, 4, 1, 2, {0x01, 0x02}, 4},
        DecodeCase{"stream_running_out_ends_the_decode", {0x01, 0x02}, 10, 1, 64, {0x01, 0x02}, 2},
        DecodeCase{"stream_ending_inside_a_run_ends_the_decode", {0x01, 0xC3}, 10, 1, 64, {0x01}, 2}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Pcx, NothingToDecodeStillSeeksReadsTheHeaderAndCloses)
{
    const std::vector<uint8_t> bytes = pcx_file({0x01});
    TracingStream stream(bytes);
    uint32_t cell = kUnwritten;
    decode_pcx(&stream, 0, 0, &cell, 1);
    EXPECT_EQ(stream.trace, (std::vector<std::string>{"seek(0,0)", "read(1,128)", "close"}));
    EXPECT_EQ(cell, kUnwritten);
}

TEST(Pcx, OneReadPerByteOfRunLengthData)
{
    // The six bytes give 4 + 1 + 0 + 1 = 6 samples, exactly the target, so every byte is needed.
    // The trace then holds the seek, the header read, six single reads and the close, nine
    // entries.
    const std::vector<uint8_t> bytes = pcx_file({0xC4, 0x10, 0x11, 0xC0, 0x00, 0x12});
    TracingStream stream(bytes);
    std::vector<uint32_t> store(8, kUnwritten);
    decode_pcx(&stream, 6, 1, store.data(), 8);
    EXPECT_EQ(stream.trace.size(), 2u + 6u + 1u);
    EXPECT_EQ(stream.position(), 128 + 6);
}

}  // namespace
