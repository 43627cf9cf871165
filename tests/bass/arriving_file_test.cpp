// A music file that is still arriving, opened and played through the BASS
// calls, on either decoder: what arrives plays exactly as the same file from
// disk; a download that stops short ends the stream where its bytes end, and
// a damaged page ends it before the page.
#include <gtest/gtest.h>

#include "platform/bass/files/music_file.h"
#include "tests/bass/arriving_download.h"

namespace bass_test {
namespace {

std::vector<int16_t> tail(const std::vector<int16_t>& samples, size_t from) {
    return std::vector<int16_t>(samples.begin() + long(std::min(from, samples.size())), samples.end());
}

// The stream played the file's frames up to the page that ends before `cut`,
// and nothing after.
void expect_ended_before(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected, const Bytes& bytes,
                         size_t cut) {
    const size_t end = first_difference(heard, expected) / 2;
    const size_t page_end = frames_before(bytes, cut);
    EXPECT_LE(end, page_end);
    EXPECT_GT(end + kPacketFrames, page_end);
    EXPECT_TRUE(all_zero(tail(heard, 2 * end)));
}

TEST_F(ArrivingFileTest, OpensOnceItsHeadersAreThereAndPlaysAsTheFileFromDisk) {
    const std::vector<int16_t> expected = heard_from_disk(arriving_music(), 3500);
    Download download(arriving_music(), 512);
    const HSTREAM stream = open(download);
    ASSERT_NE(stream, 0u);
    EXPECT_LT(download.given(), download.size() / 4) << "the stream waited for most of the file";
    download.finish();
    download.end();
    play_to(stream, 3500);
    EXPECT_EQ(heard, expected);
}

TEST_F(ArrivingFileTest, WithoutItsHeadersThereIsNoStreamAndTheReasonIsSaid) {
    Bytes damaged = arriving_music();
    damaged[40] ^= 0x01;  // inside the identification header's page
    const struct {
        const char* name;
        Bytes bytes;
        size_t stop_after;
        const char* reason;
    } cases[] = {
        {"nothing arrives", arriving_music(), 0, "the download stopped before any of it arrived"},
        {"it stops inside the headers", arriving_music(), 100, "the download stopped before the headers"},
        {"an empty file", Bytes{}, SIZE_MAX, "empty file"},
        {"a damaged first page", damaged, SIZE_MAX, "checksum"},
    };
    bass::report_music_failures("ombrix-web");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Download download(c.bytes, 64, c.stop_after);
        ::testing::internal::CaptureStderr();
        const HSTREAM stream = open(download);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(stream, 0u);
        EXPECT_EQ(said.rfind(std::string("ombrix-web: music file ") + kArrivingName + ": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    bass::report_music_failures(nullptr);
}

TEST_F(ArrivingFileTest, ADownloadThatStopsHalfWayEndsTheStreamWhereItsBytesEnd) {
    const std::vector<int16_t> expected = heard_from_disk(arriving_music(), 3000);
    Download download(arriving_music(), 512);
    const HSTREAM stream = open(download);
    ASSERT_NE(stream, 0u);
    const size_t cut = download.size() / 5;  // about two seconds
    download.give_up_to(cut);
    download.end();
    play_to(stream, 3000);
    expect_ended_before(heard, expected, arriving_music(), cut);
    EXPECT_TRUE(all_zero(fetch(stream)));
}

TEST_F(ArrivingFileTest, ADamagedPageEndsTheStreamBeforeIt) {
    const std::vector<int16_t> expected = heard_from_disk(arriving_music(), 3000);
    Bytes damaged = arriving_music();
    const size_t damage = damaged.size() / 6;  // in the second of two to three seconds
    damaged[damage] ^= 0x10;
    Download download(damaged, 512);
    const HSTREAM stream = open(download);
    ASSERT_NE(stream, 0u);
    download.finish();
    download.end();
    play_to(stream, 3000);
    expect_ended_before(heard, expected, arriving_music(), damage);
}

}  // namespace
}  // namespace bass_test
