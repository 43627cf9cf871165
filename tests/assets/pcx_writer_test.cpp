// The PCX writer: header, run-length rules, padding and its errors.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/random.h"
#include "expected_header.h"
#include "pcx/pcx_writer.h"
#include "reference_pcx.h"

namespace {

using Bytes = std::vector<uint8_t>;

// xmax and ymax are the inclusive last column and row, so each is one less than the layout's width
// and height: 10191 by 539 gives 10190 and 538.
struct HeaderCase {
    const char* name;
    PcxLayout layout;
    uint16_t xmax, ymax;
};

class PcxHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PcxHeader, MatchesTheFormatByteForByte)
{
    const HeaderCase& c = GetParam();
    const Bytes header = pcx_header(c.layout);
    const auto expected = expected_header(c.xmax, c.ymax, c.layout.bytes_per_line, c.layout.resolution);
    // The size must match before the loop, which indexes `header` up to the expected size.
    ASSERT_EQ(header.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(header[i], expected[i]) << "header byte " << i;
    }
}

// Layouts read width, height, bytes per line, resolution. The image lines and one_sample carry one
// padding byte past the width, which must not leak into xmax; digit_strip has none.
INSTANTIATE_TEST_SUITE_P(ShowLayouts, PcxHeader,
                         ::testing::Values(HeaderCase{"image_a", {10191, 539, 10192, 96}, 10190, 538},
                                           HeaderCase{"image_b", {10193, 539, 10194, 96}, 10192, 538},
                                           HeaderCase{"digit_strip", {512, 32, 512, 72}, 511, 31},
                                           HeaderCase{"one_sample", {1, 1, 2, 300}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RowCase {
    const char* name;
    Bytes row;
    Bytes encoded;
};

Bytes repeat(size_t n, uint8_t v) { return Bytes(n, v); }

// Concatenates the parts in order, so that a row or its encoding can mix literal lists with
// repeat().
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class PcxRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(PcxRow, EncodesWithTheRunRules)
{
    Bytes out;
    encode_pcx_row(GetParam().row, out);
    EXPECT_EQ(out, GetParam().encoded);
}

// A run is a marker of 0xC0 plus the count, then the value. The count has six bits, so 63 is the
// longest run and 130 zeros split into 63 + 63 + 4: 0xFF 0, 0xFF 0, 0xC4 0. A lone value of 192 or
// more would read as a marker, so it takes two bytes; a lone lower value stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Runs, PcxRow,
    ::testing::Values(RowCase{"single_low_value_is_literal", {5}, {5}},
                      RowCase{"single_191_is_literal", {191}, {191}},
                      RowCase{"single_192_is_a_run_of_one", {192}, {0xC1, 192}},
                      RowCase{"single_255_is_a_run_of_one", {255}, {0xC1, 255}},
                      RowCase{"pair_is_a_run", {7, 7}, {0xC2, 7}},
                      RowCase{"distinct_values_stay_literal", {1, 2, 3, 0}, {1, 2, 3, 0}},
                      RowCase{"longest_run_is_63", repeat(63, 9), {0xFF, 9}},
                      RowCase{"64_splits_into_63_and_a_literal", repeat(64, 9), {0xFF, 9, 9}},
                      RowCase{"64_high_splits_into_two_runs", repeat(64, 200), {0xFF, 200, 0xC1, 200}},
                      RowCase{"130_zeros", repeat(130, 0), {0xFF, 0, 0xFF, 0, 0xC4, 0}},
                      RowCase{"mixed", join({{3}, repeat(3, 250), {4, 4}, {192}}),
                              {3, 0xC3, 250, 0xC2, 4, 0xC1, 192}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PcxFile, RunsStopAtRowEndsAndTheExtraColumnHoldsZero)
{
    // Two rows of one value: without the row rule they would form one run.
    const PcxLayout layout{4, 2, 5, 72};
    // Four samples for each of two rows, without padding: the writer adds the fifth column itself.
    const Bytes samples(8, 200);
    const Bytes file = write_pcx(layout, samples);
    // Each row gives a run of four and a literal 0 for the padding, three bytes a row. With the
    // 128-byte header and the 769-byte palette the file has 903 bytes.
    const Bytes expected_data = {0xC4, 200, 0, 0xC4, 200, 0};
    ASSERT_EQ(file.size(), 128 + expected_data.size() + 769);
    EXPECT_EQ(Bytes(file.begin() + 128, file.end() - 769), expected_data);

    const DecodedPcx decoded = decode_reference_pcx(file);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(decoded.faults.empty()) << decoded.faults.front();
    EXPECT_EQ(decoded.samples, (Bytes{200, 200, 200, 200, 0, 200, 200, 200, 200, 0}));
}

TEST(PcxFile, EndsWithTheGreyPalette)
{
    // Three different values below 192 stay literal and fill bytes 128 to 130. The palette marker
    // 12 therefore sits at 131 and the colour triples start at 132.
    const Bytes file = write_pcx({3, 1, 3, 72}, Bytes{1, 2, 3});
    ASSERT_EQ(file.size(), 128 + 3 + 769);
    EXPECT_EQ(file[131], 12);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(file[132 + 3 * i], i);
        EXPECT_EQ(file[133 + 3 * i], i);
        EXPECT_EQ(file[134 + 3 * i], i);
    }
}

TEST(PcxFile, RandomPicturesSurviveARoundTrip)
{
    // Mixtures of noise, plateaus and bright values, across several widths.
    Random random(42);
    // The widths lie around the run limit of 63 and well above it; the first layout has no padding
    // column, the others have one.
    for (const PcxLayout layout : {PcxLayout{1, 3, 1, 72}, PcxLayout{63, 4, 64, 72}, PcxLayout{200, 7, 201, 96},
                                   PcxLayout{517, 5, 518, 96}}) {
        Bytes samples(size_t(layout.width) * layout.height);
        uint8_t value = 0;
        // The value changes only on a draw of 0 and carries over row ends, so equal samples often
        // meet there and the writer has to break the run.
        for (uint8_t& s : samples) {
            if (random.below(4) == 0) {
                value = static_cast<uint8_t>(random.below(256));
            }
            s = value;
        }
        const DecodedPcx decoded = decode_reference_pcx(write_pcx(layout, samples));
        // An empty fault list also means that the decoded size agrees with the header, which the
        // indexing below relies on.
        ASSERT_TRUE(decoded.faults.empty()) << decoded.faults.front();
        for (int y = 0; y < layout.height; ++y) {
            for (int x = 0; x < layout.bytes_per_line; ++x) {
                // The two buffers have different strides: at width 200 and 201 bytes per line, row
                // 1 starts at 200 in `samples` and at 201 in the decoded picture. Columns from the
                // width on are padding and must be 0.
                const uint8_t want = x < layout.width ? samples[size_t(y) * layout.width + x] : 0;
                ASSERT_EQ(decoded.samples[size_t(y) * layout.bytes_per_line + x], want) << x << "," << y;
            }
        }
    }
}

struct BadCase {
    const char* name;
    PcxLayout layout;
    size_t samples;
};

class PcxRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(PcxRefuses, SizesThatDoNotFitTheLayout)
{
    EXPECT_THROW(write_pcx(GetParam().layout, Bytes(GetParam().samples)), std::invalid_argument);
}

// A 4 by 2 picture needs 8 samples, so 7 and 9 miss by one on either side. The other cases pass
// exactly width times height samples, which leaves the layout itself as the only ground for
// refusal.
INSTANTIATE_TEST_SUITE_P(Errors, PcxRefuses,
                         ::testing::Values(BadCase{"too_few_samples", {4, 2, 4, 72}, 7},
                                           BadCase{"too_many_samples", {4, 2, 4, 72}, 9},
                                           BadCase{"line_shorter_than_width", {4, 2, 3, 72}, 8},
                                           BadCase{"no_width", {0, 2, 0, 72}, 0},
                                           BadCase{"no_height", {4, 0, 4, 72}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
