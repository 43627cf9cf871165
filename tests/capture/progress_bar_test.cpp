/*
 * Checks the text of the progress line at chosen frame counts and times: first while frames are
 * skipped, then while they are written, and the singular and plural of counts. The times are
 * passed in as numbers, so no clock is involved.
 */
#include "platform/capture/progress_bar.h"

#include <gtest/gtest.h>

#include <string>

namespace capture {
namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ProgressBar, FastForwardsUpToTheFirstFrameWrittenThenCountsTheWrittenOnes)
{
    // --from 3000 --duration 600: 3,600 presents in all.
    const ProgressBar bar(true, 3600, 3000);

    // 1500 frames in 5 s make the 300 fps expected below.
    const std::string skipping = bar.line(1500, 5.0, 0.0);
    EXPECT_TRUE(contains(skipping, "fast-forward")) << skipping;
    EXPECT_TRUE(contains(skipping, "1500/3000 frames")) << skipping;
    EXPECT_TRUE(contains(skipping, "(300 fps)")) << skipping;

    // 10 s fast-forwarding, then 60 frames written in 6 s: 10 fps, so the 540
    // frames left take 54 s, whatever the fast-forward's speed was.
    const std::string writing = bar.line(3060, 16.0, 6.0);
    EXPECT_FALSE(contains(writing, "fast-forward")) << writing;
    // Both numbers leave out the skipped frames: 3060 - 3000 = 60 done, of 3600 - 3000 = 600.
    EXPECT_TRUE(contains(writing, "60/600 frames")) << writing;
    EXPECT_TRUE(contains(writing, "0:54 left")) << writing;
    EXPECT_TRUE(contains(writing, "(10 fps)")) << writing;
}

TEST(ProgressBar, CountsInTheSingularForOne)
{
    EXPECT_EQ(count_of(1, "frame"), "1 frame");
    EXPECT_EQ(count_of(0, "frame"), "0 frames");
    EXPECT_EQ(count_of(2, "present"), "2 presents");
    const ProgressBar open_ended(true, std::nullopt);
    // The space after "frame" matters: without it "1 frames" would match too.
    EXPECT_TRUE(contains(open_ended.line(1, 1.0, 1.0), "1 frame ")) << open_ended.line(1, 1.0, 1.0);
    const ProgressBar one(true, 1);
    EXPECT_TRUE(contains(one.line(1, 1.0, 1.0), "1/1 frame ")) << one.line(1, 1.0, 1.0);
}

}  // namespace
}  // namespace capture
