// Linear resampling to the output rate, fed in pieces as the decoder does.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/bass/mixing/linear_resampler.h"

namespace {

// A stereo ramp: left i, right -i / 2.
std::vector<float> ramp(size_t frames) {
    std::vector<float> stereo(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = float(i);
        stereo[2 * i + 1] = -0.5f * float(i);
    }
    return stereo;
}

// Runs `in` through a resampler in pieces of `piece` input frames, with an
// output buffer of `room` frames per call.
std::vector<float> resample(unsigned from, const std::vector<float>& in, size_t piece, size_t room) {
    bass::LinearResampler resampler(from, 44100);
    std::vector<float> out;
    std::vector<float> buffer(2 * room);
    const size_t frames = in.size() / 2;
    for (size_t start = 0; start < frames; start += piece) {
        size_t offered = std::min(piece, frames - start);
        const float* at = in.data() + 2 * start;
        while (offered > 0) {
            size_t consumed = 0;
            const size_t written = resampler.process(at, offered, &consumed, buffer.data(), room);
            out.insert(out.end(), buffer.begin(), buffer.begin() + 2 * written);
            at += 2 * consumed;
            offered -= consumed;
            if (written == 0 && consumed == 0) ADD_FAILURE() << "no progress";
        }
    }
    return out;
}


class LinearResamplerTest : public testing::TestWithParam<unsigned> {};

TEST_P(LinearResamplerTest, InterpolatesARampAtTheOutputTimes) {
    const unsigned from = GetParam();
    const size_t frames = 5000;
    const std::vector<float> out = resample(from, ramp(frames), frames, 100000);
    const double step = double(from) / 44100.0;
    // Every output frame up to the last input frame, no more.
    EXPECT_NEAR(double(out.size() / 2), std::floor(double(frames - 1) / step) + 1.0, 1.0);
    for (size_t j = 0; j < out.size() / 2; ++j) {
        ASSERT_NEAR(out[2 * j], j * step, 1e-3 * (1.0 + j * step)) << "frame " << j;
        ASSERT_NEAR(out[2 * j + 1], -0.5 * j * step, 1e-3 * (1.0 + j * step)) << "frame " << j;
    }
}

TEST_P(LinearResamplerTest, PiecesGiveTheSameFramesAsOneBlock) {
    const unsigned from = GetParam();
    const std::vector<float> in = ramp(3001);
    const std::vector<float> whole = resample(from, in, in.size(), 100000);
    for (size_t piece : {1u, 7u, 512u}) {
        for (size_t room : {1u, 3u, 1000u}) {
            EXPECT_EQ(resample(from, in, piece, room), whole) << "pieces of " << piece << ", room " << room;
        }
    }
}

// Each output frame lies between the last input frame used up by then and
// the next one: the position the spectrum's history follows.
TEST_P(LinearResamplerTest, ReportsTheInputFrameEachOutputFrameStartsFrom) {
    bass::LinearResampler resampler(GetParam(), 44100);
    const std::vector<float> in = ramp(2000);
    std::vector<float> out(2 * 500);
    std::vector<size_t> consumed_at(500);
    size_t offered = 0, total = 0;
    for (size_t piece : {300u, 700u, 1000u}) {
        size_t consumed = 0;
        const size_t written = resampler.process(in.data() + 2 * offered, piece, &consumed, out.data(), 500,
                                                 consumed_at.data());
        for (size_t j = 0; j < written; ++j) {
            const double from = double(offered + consumed_at[j]) - 1.0;  // the ramp's value is its frame
            ASSERT_GE(out[2 * j], from - 1e-3) << "frame " << total + j;
            ASSERT_LT(out[2 * j], from + 1.0) << "frame " << total + j;
        }
        offered += consumed;
        total += written;
        if (consumed < piece) break;  // the output buffer was full
    }
    EXPECT_GT(total, 0u);
}

INSTANTIATE_TEST_SUITE_P(SourceRates, LinearResamplerTest, testing::Values(8000u, 22050u, 44100u, 48000u, 96000u));

TEST(LinearResampler, ResetStartsOverAsNew) {
    bass::LinearResampler resampler(22050, 44100);
    const std::vector<float> in = ramp(100);
    std::vector<float> first(400), second(400);
    size_t consumed = 0;
    const size_t written = resampler.process(in.data(), 100, &consumed, first.data(), 200);
    resampler.process(in.data() + 20, 30, &consumed, second.data(), 200);  // some state in between
    resampler.reset();
    EXPECT_EQ(resampler.process(in.data(), 100, &consumed, second.data(), 200), written);
    EXPECT_EQ(first, second);
}

}  // namespace
