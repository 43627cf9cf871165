// The outputs that run on real time: an SDL audio device (SDL's dummy
// driver, which consumes samples at the device rate without sound), the
// fallback when no device opens, the null output and device 0. Nothing here
// measures time; each test only waits (with a generous limit) for the
// position to move on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/bass/files/music_file.h"
#include "tests/bass/bass_test_support.h"

namespace bass_test {
namespace {

const std::string& music_path() {
    static const std::string path = write_vorbis("device.ogg", 2, 44100, 5.0, tone(16, 0.5));
    return path;
}

// Whether the spectrum of `stream` shows its tone before the limit passes.
bool tone_arrives(HSTREAM stream) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Spectrum spectrum;
    while (std::chrono::steady_clock::now() < limit) {
        if (BASS_ChannelGetData(stream, spectrum.data(), BASS_DATA_FFT2048) != kBins * sizeof(float)) return false;
        if (peak_bin(spectrum) == 16 && spectrum[16] > 0.2f) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

struct RealTimeCase {
    const char* name;
    bass::OutputKind output;
    int device;
    const char* sdl_driver;  // null: leave SDL's choice alone
    bass::OutputKind opened;
};

class RealTimeOutput : public testing::TestWithParam<RealTimeCase> {
protected:
    void TearDown() override { BASS_Free(); }
};

TEST_P(RealTimeOutput, PlaysStopsAndCloses) {
    const RealTimeCase& c = GetParam();
    if (c.sdl_driver) setenv("SDL_AUDIODRIVER", c.sdl_driver, 1);
    bass::select_output(c.output);
    ASSERT_TRUE(BASS_Init(c.device, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(bass::active_output(), c.opened);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    EXPECT_TRUE(tone_arrives(stream));

    ASSERT_TRUE(BASS_ChannelStop(stream));
    Spectrum spectrum;
    ASSERT_EQ(BASS_ChannelGetData(stream, spectrum.data(), BASS_DATA_FFT2048), kBins * sizeof(float));
    EXPECT_TRUE(all_zero(spectrum));

    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
    EXPECT_TRUE(tone_arrives(stream));
    EXPECT_TRUE(BASS_SetVolume(0));
    EXPECT_TRUE(BASS_Stop());
    EXPECT_TRUE(BASS_Free());
    EXPECT_EQ(bass::active_output(), bass::OutputKind::null_clock);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RealTimeOutput,
    testing::Values(RealTimeCase{"SdlDummyDevice", bass::OutputKind::automatic, 1, "dummy", bass::OutputKind::automatic},
                    RealTimeCase{"NoDeviceFallsBackToTheClock", bass::OutputKind::automatic, 1, "no-such-driver",
                                 bass::OutputKind::null_clock},
                    RealTimeCase{"NullOutput", bass::OutputKind::null_clock, 1, "dummy", bass::OutputKind::null_clock},
                    RealTimeCase{"DeviceZeroIsNoSound", bass::OutputKind::automatic, 0, "dummy",
                                 bass::OutputKind::null_clock}),
    [](const testing::TestParamInfo<RealTimeCase>& info) { return std::string(info.param.name); });

// What BASS_Init prints, for an executable that reports, on SDL's `driver`;
// whether a device opened.
std::string init_output(const char* driver, bool& device_opened) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    bass::select_output(bass::OutputKind::automatic);
    bass::report_music_failures("ombrix");
    ::testing::internal::CaptureStderr();
    const bool initialised = BASS_Init(1, 44100, 0, nullptr, nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    device_opened = bass::active_output() == bass::OutputKind::automatic;
    bass::report_music_failures(nullptr);
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(BASS_Free());
    return printed;
}

// Without a sound device the executables say so in one line of their own,
// and nothing else: ALSA's own messages from SDL's search (a machine without
// a sound card) are dropped.
TEST(NoDeviceMessage, OneLineOfOurOwnAndNothingFromTheSoundSystem) {
    const std::string ours = "ombrix: no sound device could be opened; the show plays without sound\n";
    bool opened = false;
    EXPECT_EQ(init_output("no-such-driver", opened), ours);
    EXPECT_FALSE(opened);
    EXPECT_EQ(init_output("dummy", opened), "");
    EXPECT_TRUE(opened);
    const std::string alsa = init_output("alsa", opened);
    EXPECT_EQ(alsa, opened ? "" : ours);
}

// Device 0 means no sound whatever output is chosen: the virtual clock does
// not drive it.
TEST(NoSoundDevice, IgnoresTheVirtualClock) {
    static size_t frames = 0;
    bass::select_output(bass::OutputKind::virtual_clock);
    bass::virtual_set_sink([](const int16_t*, size_t n, void*) { frames += n; }, nullptr);
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(bass::active_output(), bass::OutputKind::null_clock);
    bass::virtual_set_time_ms(1000);
    EXPECT_EQ(frames, 0u);
    EXPECT_TRUE(BASS_Free());
    bass::virtual_set_sink(nullptr, nullptr);
}

}  // namespace
}  // namespace bass_test
