// Playing streams on the virtual output: what the sink receives, and the
// spectrum at the output position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/bass/bass_test_support.h"

namespace bass_test {
namespace {

class PlaybackTest : public VirtualOutputTest {};

TEST_F(PlaybackTest, SpectrumFollowsThePositionAcrossAToneChange) {
    // Bin 20 for the first second, bin 60 after it.
    const auto first = tone(20, 0.8), second = tone(60, 0.8);
    const std::string path = write_vorbis("change.ogg", 2, 44100, 2.0, [&](int c, size_t i) {
        return i < 44100 ? first(c, i) : second(c, i);
    });
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));

    advance_to(900);
    Spectrum before = fetch(stream);
    EXPECT_EQ(peak_bin(before), 20u);
    EXPECT_NEAR(before[20], 0.4f, 0.01f);
    EXPECT_LT(before[60], 0.01f);

    advance_to(1100);
    Spectrum after = fetch(stream);
    EXPECT_EQ(peak_bin(after), 60u);
    EXPECT_NEAR(after[60], 0.4f, 0.01f);
    EXPECT_LT(after[20], 0.01f);
}

}  // namespace
}  // namespace bass_test
