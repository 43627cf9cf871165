// A copy of the library built to report another version word, as the
// program's version check needs: it reports that word and works as usual.
#include <gtest/gtest.h>

#include "tests/bass/bass_test_support.h"

namespace bass_test {
namespace {

TEST(ReportedVersion, IsTheOneTheCopyWasBuiltWith) { EXPECT_EQ(BASS_GetVersion(), DWORD(BASS_TEST_EXPECTED_VERSION)); }

class ReportedVersionCopy : public VirtualOutputTest {};

TEST_F(ReportedVersionCopy, PlaysAsUsual) {
    const std::string path = write_vorbis("version.ogg", 2, 44100, 0.5, tone(16, 0.5));
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(300);
    EXPECT_EQ(peak_bin(fetch(stream)), 16u);
}

}  // namespace
}  // namespace bass_test
