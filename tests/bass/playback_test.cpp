// Playing streams on the virtual output: what the sink receives, and the
// spectrum at the output position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/bass/spectrum/spectrum.h"
#include "tests/bass/bass_test_support.h"

namespace bass_test {
namespace {

// Two tones whose loudness changes over time, so that any two stretches of
// the file differ.
SampleFunction music() {
    return [](int channel, size_t i) {
        const double t = double(i) / kRate;
        return float((0.3 + 0.2 * std::sin(3.0 * t)) * std::sin(2 * M_PI * 440.0 * t) +
                     0.2 * std::sin(2 * M_PI * (channel ? 660.0 : 550.0) * t + t * t));
    };
}

// Vorbis keeps a tone's amplitude to about a percent (the analyser itself is
// checked exactly in spectrum_test.cpp).
constexpr float kCodecTolerance = 0.025f;

class PlaybackTest : public VirtualOutputTest {
protected:
    HSTREAM open_stream(const std::string& path) {
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
        EXPECT_NE(stream, 0u) << path;
        return stream;
    }
    HSTREAM open_music() {
        static const std::string path = write_vorbis("music.ogg", 2, 44100, 3.0, music());
        return open_stream(path);
    }
};

TEST_F(PlaybackTest, SinkReceivesEveryFrameUpToTheClock) {
    for (double step : {1000.0 / 60.0, 1000.0 / 24.0, 1.0, 333.3}) {
        SCOPED_TRACE(step);
        reopen();
        double now = 0.0;
        while (now + step <= 1500.0) {
            now += step;
            advance_to(now);
            ASSERT_EQ(heard.size(), 2 * frame_at(now));
        }
    }
    // Nothing plays: all of it is silence.
    EXPECT_TRUE(all_zero(heard));
}

TEST_F(PlaybackTest, ClockNeverGoesBack) {
    advance_to(500);
    const size_t frames = heard.size();
    for (double ms : {400.0, 0.0, -5.0, std::nan("")}) {
        advance_to(ms);
        EXPECT_EQ(heard.size(), frames) << ms;
    }
    advance_to(500.5);
    EXPECT_EQ(heard.size(), 2 * frame_at(500.5));
}

TEST_F(PlaybackTest, StoppedStreamIsSilentAndRestartPlaysTheStartAgain) {
    const HSTREAM stream = open_music();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(500);
    ASSERT_TRUE(BASS_ChannelStop(stream));
    advance_to(1000);
    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
    advance_to(1500);

    const std::vector<int16_t> first = heard_between(0, 500);
    EXPECT_FALSE(all_zero(first));
    EXPECT_TRUE(all_zero(heard_between(500, 1000)));
    EXPECT_EQ(heard_between(1000, 1500), first);
}

TEST_F(PlaybackTest, PlayWithoutRestartGoesOnWhereItStopped) {
    HSTREAM stream = open_music();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(1000);
    const std::vector<int16_t> second_half = heard_between(500, 1000);

    reopen();
    stream = open_music();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(500);
    ASSERT_TRUE(BASS_ChannelStop(stream));
    advance_to(800);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));  // already playing: no change
    advance_to(1300);
    EXPECT_EQ(heard_between(800, 1300), second_half);
}

TEST_F(PlaybackTest, SpectrumIsZeroUntilPlayAndAfterStop) {
    const HSTREAM stream = open_music();
    advance_to(300);
    EXPECT_TRUE(all_zero(fetch(stream)));
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(600);
    EXPECT_FALSE(all_zero(fetch(stream)));
    ASSERT_TRUE(BASS_ChannelStop(stream));
    EXPECT_TRUE(all_zero(fetch(stream)));  // at once, with the last samples still in the window
    advance_to(700);
    EXPECT_TRUE(all_zero(fetch(stream)));
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(800);
    EXPECT_FALSE(all_zero(fetch(stream)));
}

// The window ends at the output position: just before a change it holds
// only the old tone, and one window length after, only the new one.
TEST_F(PlaybackTest, SpectrumFollowsThePositionAcrossAToneChange) {
    const auto first = tone(20, 0.8), second = tone(60, 0.8);
    const std::string path = write_vorbis("change.ogg", 2, 44100, 2.0, [&](int c, size_t i) {
        return i < 44100 ? first(c, i) : second(c, i);
    });
    const HSTREAM stream = open_stream(path);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));

    struct Moment {
        double ms;
        size_t loud, quiet;
    };
    const double window_ms = 2048 * 1000.0 / kRate;
    for (const Moment& m : {Moment{500, 20, 60}, Moment{990, 20, 60}, Moment{1000 + window_ms + 3, 60, 20},
                            Moment{1500, 60, 20}}) {
        SCOPED_TRACE(m.ms);
        advance_to(m.ms);
        const Spectrum spectrum = fetch(stream);
        EXPECT_EQ(peak_bin(spectrum), m.loud);
        EXPECT_NEAR(spectrum[m.loud], 0.4f, 0.4f * kCodecTolerance);
        EXPECT_LT(spectrum[m.quiet], 0.01f);
    }
}

TEST_F(PlaybackTest, VolumeScalesTheSoundButNotTheSpectrum) {
    HSTREAM stream = open_music();
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(700);
    const std::vector<int16_t> full = heard;
    const Spectrum full_spectrum = fetch(stream);

    for (DWORD volume : {0u, 50u, 100u}) {
        SCOPED_TRACE(volume);
        reopen();
        ASSERT_TRUE(BASS_SetVolume(volume));
        EXPECT_FALSE(BASS_SetVolume(101));  // refused, the volume stays
        stream = open_music();
        ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
        advance_to(700);
        ASSERT_EQ(heard.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i) {
            ASSERT_NEAR(heard[i], full[i] * (volume / 100.0), 1.0) << "sample " << i;
        }
        EXPECT_EQ(fetch(stream), full_spectrum);
    }
}

TEST_F(PlaybackTest, AfterTheEndTheSpectrumIsZeroUntilRestart) {
    const std::string path = write_vorbis("short.ogg", 2, 44100, 0.5, tone(100, 0.5));
    const HSTREAM stream = open_stream(path);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(400);
    EXPECT_EQ(peak_bin(fetch(stream)), 100u);
    advance_to(600);
    EXPECT_TRUE(all_zero(fetch(stream)));
    EXPECT_TRUE(all_zero(heard_between(510, 600)));
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));  // at the end it stays there
    advance_to(700);
    EXPECT_TRUE(all_zero(fetch(stream)));
    ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
    advance_to(800);
    EXPECT_EQ(peak_bin(fetch(stream)), 100u);
}

// The magnitudes of the last 2048 frames heard before `ms`, analysed as the
// library analyses (mono mix, Hann window, the same scale), at the output rate.
Spectrum heard_spectrum(const std::vector<int16_t>& heard) {
    std::vector<float> mono(2048);
    const size_t first = heard.size() / 2 - 2048;
    for (size_t i = 0; i < 2048; ++i) {
        mono[i] = float(heard[2 * (first + i)] + heard[2 * (first + i) + 1]) / 65536.0f;
    }
    Spectrum spectrum;
    bass::SpectrumAnalyser().analyse(mono.data(), spectrum.data());
    return spectrum;
}

// Mono, other rates and surround layouts all play at the output rate: the
// sound's tone keeps its pitch and the file lasts as long as it should.
TEST_F(PlaybackTest, EveryFormatPlaysAtTheOutputRate) {
    struct Format {
        int channels;
        int rate;
    };
    for (const Format& f : {Format{1, 44100}, Format{2, 44100}, Format{1, 22050}, Format{2, 48000},
                            Format{2, 32000}, Format{1, 8000}, Format{3, 44100}, Format{4, 48000},
                            Format{5, 44100}, Format{7, 44100}, Format{8, 22050}, Format{2, 96000}}) {
        SCOPED_TRACE(testing::Message() << f.channels << " channels at " << f.rate << " Hz");
        reopen();
        const size_t bin = 16;  // of the output rate; low, where linear interpolation keeps the amplitude
        const std::string path = write_vorbis("format.ogg", f.channels, f.rate, 1.0, tone(bin, 0.6, f.rate));
        const HSTREAM stream = open_stream(path);
        ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
        advance_to(600);
        const Spectrum sound = heard_spectrum(heard);
        EXPECT_EQ(peak_bin(sound), bin);
        EXPECT_NEAR(sound[bin], 0.3f, 0.3f * kCodecTolerance);
        advance_to(1200);
        size_t last_sound = heard.size() / 2;
        while (last_sound > 0 && heard[2 * last_sound - 2] == 0 && heard[2 * last_sound - 1] == 0) --last_sound;
        EXPECT_NEAR(double(last_sound), kRate, kRate * 0.002);
    }
}

// The spectrum is that of the file's own samples: bin k is k / 2048 of the
// file's sample rate, whatever rate the output plays at.
TEST_F(PlaybackTest, SpectrumBinsAreFractionsOfTheFilesOwnRate) {
    for (const int rate : {22050, 44100, 48000, 96000}) {
        for (const double hz : {100.0, 440.0, 1234.5, 5000.0}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz in a file at " << rate << " Hz");
            reopen();
            const double step = 2.0 * M_PI * hz / rate;
            const HSTREAM stream = open_stream(write_vorbis("rate.ogg", 2, rate, 1.0, [=](int, size_t frame) {
                return float(0.6 * std::sin(step * double(frame)));
            }));
            ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
            advance_to(500);
            EXPECT_EQ(peak_bin(fetch(stream)), size_t(std::lround(hz * 2048.0 / rate)));
        }
        // At a bin centre of the file's rate the scale is the same as ever.
        SCOPED_TRACE(testing::Message() << "bin 55 of " << rate << " Hz");
        reopen();
        const HSTREAM stream = open_stream(write_vorbis("centre.ogg", 1, rate, 1.0, tone(55 * double(rate) / kRate, 0.6, rate)));
        ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
        advance_to(500);
        const Spectrum spectrum = fetch(stream);
        EXPECT_EQ(peak_bin(spectrum), 55u);
        EXPECT_NEAR(spectrum[55], 0.3f, 0.3f * kCodecTolerance);
    }
}

// The same music in a 44.1 kHz and a 48 kHz file gives the same spectrum at
// the same moments, stopped and played on included. Its three tones sit at
// bin centres of both rates (bins 160, 320, 480 of 44.1 kHz are bins 147,
// 294, 441 of 48 kHz), each with its own loudness over time.
TEST_F(PlaybackTest, TheSameMusicAtAnotherRateGivesTheSameSpectrumAtItsOwnBins) {
    constexpr double kHz[3] = {160 * 44100 / 2048.0, 320 * 44100 / 2048.0, 480 * 44100 / 2048.0};
    constexpr size_t kBins44[3] = {160, 320, 480};
    constexpr size_t kBins48[3] = {147, 294, 441};
    const auto music_at = [&](int rate) {
        return [rate, &kHz](int, size_t frame) {
            const double t = double(frame) / rate;
            return float((0.3 + 0.2 * std::sin(3.0 * t)) * std::sin(2 * M_PI * kHz[0] * t) +
                         (0.2 + 0.15 * std::sin(5.0 * t + 1.0)) * std::sin(2 * M_PI * kHz[1] * t) +
                         (0.15 + 0.1 * std::sin(2.0 * t + 2.0)) * std::sin(2 * M_PI * kHz[2] * t));
        };
    };
    std::vector<Spectrum> spectra[2];
    const int rates[2] = {44100, 48000};
    for (int r = 0; r < 2; ++r) {
        reopen();
        const HSTREAM stream = open_stream(write_vorbis("same.ogg", 2, rates[r], 3.0, music_at(rates[r])));
        ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
        for (int frame = 6; frame < 150; ++frame) {
            if (frame == 70) {
                ASSERT_TRUE(BASS_ChannelStop(stream));
            }
            if (frame == 90) {
                ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
            }
            advance_to(frame * 1000.0 / 60.0);
            spectra[r].push_back(fetch(stream));
        }
    }
    for (size_t i = 0; i < spectra[0].size(); ++i) {
        // Just after playing on, the blocks (46 ms and 43 ms long) hold
        // different shares of silence and music.
        if (i + 6 >= 90 && i + 6 < 93) continue;
        for (size_t tone = 0; tone < 3; ++tone) {
            const float a = spectra[0][i][kBins44[tone]], b = spectra[1][i][kBins48[tone]];
            EXPECT_NEAR(a, b, 0.005f + 0.05f * std::max(a, b)) << "reading " << i << ", " << kHz[tone] << " Hz";
        }
    }
}

// The decoder turns 5.1 streams into noise: they are refused.
TEST_F(PlaybackTest, FiveOneStreamsAreRefused) {
    const std::string path = write_vorbis("surround.ogg", 6, 44100, 0.5, tone(16, 0.5));
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0), 0u);
}

TEST_F(PlaybackTest, StreamsMixButKeepTheirOwnSpectrum) {
    const HSTREAM low = open_stream(write_vorbis("low.ogg", 2, 44100, 1.0, tone(20, 0.4)));
    const HSTREAM high = open_stream(write_vorbis("high.ogg", 1, 44100, 1.0, tone(60, 0.4)));
    ASSERT_TRUE(BASS_ChannelPlay(low, FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(high, FALSE));
    advance_to(500);
    const Spectrum low_spectrum = fetch(low), high_spectrum = fetch(high);
    EXPECT_EQ(peak_bin(low_spectrum), 20u);
    EXPECT_LT(low_spectrum[60], 0.005f);
    EXPECT_EQ(peak_bin(high_spectrum), 60u);
    EXPECT_LT(high_spectrum[20], 0.005f);

    // The sink hears both: its own spectrum has the two peaks.
    const std::vector<int16_t> last = heard_between(500 - 2048 * 1000.0 / kRate, 500);
    ASSERT_EQ(last.size(), 2 * 2048u);
    std::vector<float> mono(2048);
    for (size_t i = 0; i < 2048; ++i) mono[i] = float(last[2 * i] + last[2 * i + 1]) / 65536.0f;
    Spectrum mixed;
    bass::SpectrumAnalyser().analyse(mono.data(), mixed.data());
    EXPECT_NEAR(mixed[20], 0.2f, 0.2f * kCodecTolerance);
    EXPECT_NEAR(mixed[60], 0.2f, 0.2f * kCodecTolerance);

    ASSERT_TRUE(BASS_ChannelStop(high));
    advance_to(600);
    EXPECT_TRUE(all_zero(fetch(high)));
    EXPECT_FALSE(all_zero(fetch(low)));
    EXPECT_FALSE(all_zero(heard_between(510, 600)));
}

// The sink runs inside virtual_set_time_ms: calls into the library from
// there fail instead of waiting for themselves.
TEST_F(PlaybackTest, CallsFromInsideTheSinkFailHarmlessly) {
    struct Attempts {
        BOOL freed = TRUE;
        DWORD fetched = 0;
        HSTREAM stream = 0;
    } attempts;
    const HSTREAM stream = open_music();
    attempts.stream = stream;
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    bass::virtual_set_sink(
        [](const int16_t*, size_t, void* user) {
            auto* a = static_cast<Attempts*>(user);
            Spectrum spectrum;
            a->freed = BASS_Free();
            a->fetched = BASS_ChannelGetData(a->stream, spectrum.data(), BASS_DATA_FFT2048);
            bass::virtual_set_time_ms(5000);
        },
        &attempts);
    advance_to(100);
    EXPECT_FALSE(attempts.freed);
    EXPECT_EQ(attempts.fetched, 0xFFFFFFFFu);
    EXPECT_FALSE(all_zero(fetch(stream)));  // still open and playing
}

}  // namespace
}  // namespace bass_test
