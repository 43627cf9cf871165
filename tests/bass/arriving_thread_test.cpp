// The decoder on its own thread waits for bytes that another thread hands
// over; the virtual output waits for its decoder, so nothing is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/bass/arriving_download.h"

namespace bass_test {
namespace {

TEST_F(ArrivingFileTest, TheDecoderThreadWaitsForBytesHandedOverByAnotherThread) {
    const std::vector<int16_t> expected = heard_from_disk(arriving_music(), 3000);
    Download download(arriving_music(), 512);
    const HSTREAM stream = open(download);
    ASSERT_NE(stream, 0u);
    std::thread feeder([&download] {
        while (download.given() < download.size()) {
            download.give_up_to(download.given() + 2048);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        download.end();
    });
    play_to(stream, 3000);
    feeder.join();
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace bass_test
