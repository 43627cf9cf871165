// The program's own decoder reads the embedded blocks exactly as the strict
// reference reader does, and stops right in front of the trailing palette.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "show/images/embedded_images.h"
#include "show/images/memory_stream.h"
#include "show/images/pcx.h"
#include "reference_pcx.h"

namespace {

// A stream on the stack, so the test owns and ends it.
struct LocalStream : MemoryStream {
    using MemoryStream::MemoryStream;
};

struct Block {
    const char* name;
    const unsigned char* data;
    const int32_t* size;
    int32_t width, height;
};

const std::array kBlocks = {
    Block{"image_a", embedded_image_a, &embedded_image_a_size, 10192, 539},
    Block{"image_b", embedded_image_b, &embedded_image_b_size, 10194, 539},
    Block{"digit_strip", embedded_digit_strip, &embedded_digit_strip_size, 512, 32},
};

class ProgramDecoder : public ::testing::TestWithParam<int> {};

TEST_P(ProgramDecoder, AgreesWithTheReferenceAndStopsAtThePalette)
{
    const Block& b = kBlocks[GetParam()];
    const DecodedPcx reference = decode_reference_pcx({b.data, static_cast<size_t>(*b.size)});
    ASSERT_TRUE(reference.faults.empty());

    // Spare cells past the picture show any overrun.
    const size_t cells = size_t(b.width) * b.height;
    std::vector<uint32_t> store(cells + 64, 0xDEADBEEF);
    LocalStream stream(b.data, *b.size);
    decode_pcx(&stream, b.width, b.height, store.data(), static_cast<uint32_t>(store.size()));

    EXPECT_EQ(stream.position(), *b.size - 769);
    for (size_t i = 0; i < cells; ++i) {
        ASSERT_EQ(store[i], reference.samples[i]) << "cell " << i;
    }
    for (size_t i = cells; i < store.size(); ++i) {
        ASSERT_EQ(store[i], 0xDEADBEEFu) << "cell " << i << " past the picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProgramDecoder, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(kBlocks[info.param].name); });

}  // namespace
