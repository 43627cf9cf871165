// Samples handed in by the executable (the web page's microphone) through the
// library's calls, on the virtual output: nothing until they come, then the
// spectrum of a tone in its bin at a file's value, silence again after it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/api/bass_api.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/live/listen.h"
#include "platform/bass/live/pushed_samples.h"

namespace {

constexpr size_t kStepFrames = bass::kPushedSampleRate / 100;  // 10 ms a push

class PushedSamples : public ::testing::Test {
protected:
    void SetUp() override {
        bass::select_output(bass::OutputKind::virtual_clock);
        bass::listen_to_pushed_samples();
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        stream_ = BASS_StreamCreateFile(FALSE, "not-read.ogg", 0, 0, 0);
        ASSERT_NE(stream_, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(stream_, FALSE));
    }

    void TearDown() override {
        BASS_Free();
        bass::listen_to(nullptr);
        bass::select_output(bass::OutputKind::automatic);
    }

    // Pushes `steps` of 10 ms of a sine at the centre of `bin` (amplitude
    // 0, silence), the virtual clock following.
    void push(int steps, int bin, float amplitude) {
        std::vector<float> stereo(2 * kStepFrames);
        for (int step = 0; step < steps; ++step) {
            for (size_t i = 0; i < kStepFrames; ++i) {
                const double t = double(pushed_ + i) / bass::kPushedSampleRate;
                stereo[2 * i] = stereo[2 * i + 1] =
                    amplitude * float(std::sin(2.0 * M_PI * bin * bass::kPushedSampleRate / 2048.0 * t));
            }
            bass::push_listened_samples(stereo.data(), kStepFrames);
            pushed_ += kStepFrames;
            ms_ += 10.0;
            bass::virtual_set_time_ms(ms_);
        }
    }

    std::vector<float> spectrum() {
        std::vector<float> bins(1024, -1.0f);
        EXPECT_EQ(BASS_ChannelGetData(stream_, bins.data(), BASS_DATA_FFT2048), 4096u);
        return bins;
    }

    HSTREAM stream_ = 0;
    size_t pushed_ = 0;
    double ms_ = 0.0;
};

TEST_F(PushedSamples, TheSpectrumFollowsWhatIsPushedAsAFilesWould) {
    bass::virtual_set_time_ms(200.0);  // nothing pushed yet: silence
    ms_ = 200.0;
    for (float bin : spectrum()) ASSERT_EQ(bin, 0.0f);

    push(30, 55, 0.5f);
    std::vector<float> bins = spectrum();
    EXPECT_NEAR(bins[55], 0.25f, 0.005f);
    EXPECT_NEAR(bins[54], 0.125f, 0.005f);  // the Hann window's neighbours
    EXPECT_LT(bins[141], 1e-4f);

    push(30, 141, 0.5f);
    bins = spectrum();
    EXPECT_NEAR(bins[141], 0.25f, 0.005f);
    EXPECT_LT(bins[55], 1e-4f);

    push(30, 0, 0.0f);
    for (float bin : spectrum()) ASSERT_LT(bin, 1e-6f);
}

TEST_F(PushedSamples, AStreamThatStopsComingFallsSilent) {
    push(30, 55, 0.5f);
    EXPECT_GT(spectrum()[55], 0.2f);
    ms_ += 500.0;  // the page stops pushing; the clock goes on
    bass::virtual_set_time_ms(ms_);
    for (float bin : spectrum()) ASSERT_EQ(bin, 0.0f);
}

}  // namespace
