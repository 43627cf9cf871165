// The decoder without a thread (the web page's): a stream whose next bytes
// are still to come plays silence in their time and goes on from where it
// was once they are there.
#include <gtest/gtest.h>

#include "tests/bass/arriving_download.h"

namespace bass_test {
namespace {

TEST_F(ArrivingFileTest, WhileBytesAreStillToComeTheStreamIsSilentAndKeepsItsPlace) {
    const std::vector<int16_t> expected = heard_from_disk(arriving_music(), 6000);
    Download download(arriving_music(), 512);
    const HSTREAM stream = open(download);
    ASSERT_NE(stream, 0u);
    const size_t cut = download.size() / 4;  // about two and a half seconds
    download.give_up_to(cut);
    play_to(stream, 4500);
    const size_t gap = first_difference(heard, expected) & ~size_t(1);  // a whole frame
    EXPECT_LE(gap / 2, frames_before(arriving_music(), cut));
    EXPECT_GT(gap / 2 + kPacketFrames, frames_before(arriving_music(), cut));
    EXPECT_TRUE(all_zero(std::vector<int16_t>(heard.begin() + long(gap), heard.end())));
    EXPECT_TRUE(all_zero(fetch(stream)));

    download.finish();
    download.end();
    const size_t resumed = heard.size();
    advance_to(6000);
    const std::vector<int16_t> after(heard.begin() + long(resumed), heard.end());
    ASSERT_LE(gap + after.size(), expected.size());
    EXPECT_EQ(after, std::vector<int16_t>(expected.begin() + long(gap), expected.begin() + long(gap + after.size())));
}

}  // namespace
}  // namespace bass_test
