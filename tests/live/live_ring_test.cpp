// The ring between a live capture and its channel: the lead gathered before
// the first take and after running dry, the backlog dropped down to the lead,
// a full ring losing its oldest frames, the end of the capture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bass/live/live_ring.h"

namespace {

constexpr size_t kCapacity = 64;
constexpr size_t kLead = 8;
constexpr size_t kMostLead = 16;

// Writes frames numbered first, first + 1, ... (both channels alike).
void write_numbered(bass::LiveRing& ring, int first, size_t frames) {
    std::vector<float> stereo;
    for (size_t i = 0; i < frames; ++i) {
        stereo.push_back(float(first + int(i)));
        stereo.push_back(float(first + int(i)));
    }
    ring.write(stereo.data(), frames);
}

// The numbers of the frames one take gives.
std::vector<int> take(bass::LiveRing& ring, size_t frames) {
    std::vector<float> stereo(2 * frames, -1.0f);
    const size_t got = ring.read(stereo.data(), frames);
    std::vector<int> numbers;
    for (size_t i = 0; i < got; ++i) numbers.push_back(int(stereo[2 * i]));
    return numbers;
}

std::vector<int> numbers(int first, int last) {
    std::vector<int> all;
    for (int n = first; n <= last; ++n) all.push_back(n);
    return all;
}

TEST(LiveRing, GathersTheLeadBeforeTheFirstTake) {
    bass::LiveRing ring(kCapacity, kLead, kMostLead);
    write_numbered(ring, 0, kLead - 1);
    EXPECT_TRUE(take(ring, 100).empty());
    write_numbered(ring, int(kLead) - 1, 1);
    EXPECT_EQ(take(ring, 100), numbers(0, int(kLead) - 1));
}

TEST(LiveRing, TakesWhatComesInBurstsWithoutGaps) {
    bass::LiveRing ring(kCapacity, kLead, kMostLead);
    write_numbered(ring, 0, 10);
    EXPECT_EQ(take(ring, 4), numbers(0, 3));
    write_numbered(ring, 10, 5);
    EXPECT_EQ(take(ring, 100), numbers(4, 14));
    write_numbered(ring, 15, 3);  // fewer than the lead: taken, the ring has not run dry
    EXPECT_EQ(take(ring, 100), numbers(15, 17));
}

TEST(LiveRing, RunningDryGathersTheLeadAgain) {
    bass::LiveRing ring(kCapacity, kLead, kMostLead);
    write_numbered(ring, 0, kLead);
    EXPECT_EQ(take(ring, 100).size(), kLead);
    EXPECT_TRUE(take(ring, 100).empty());  // dry
    write_numbered(ring, 100, kLead - 1);
    EXPECT_TRUE(take(ring, 100).empty());
    write_numbered(ring, 107, 1);
    EXPECT_EQ(take(ring, 100), numbers(100, 107));
}

TEST(LiveRing, DropsTheOldestDownToTheLeadWhenTooFarBehind) {
    struct Case {
        size_t held;
        int first_taken;
    };
    // At most kMostLead held: all of it is taken; more: only the newest kLead.
    for (const Case c : {Case{kMostLead, 0}, Case{kMostLead + 1, int(kMostLead + 1 - kLead)},
                         Case{40, int(40 - kLead)}}) {
        bass::LiveRing ring(kCapacity, kLead, kMostLead);
        write_numbered(ring, 0, c.held);
        const std::vector<int> taken = take(ring, 100);
        ASSERT_FALSE(taken.empty()) << c.held;
        EXPECT_EQ(taken.front(), c.first_taken) << c.held;
        EXPECT_EQ(taken.back(), int(c.held) - 1) << c.held;
        EXPECT_EQ(ring.dropped(), size_t(c.first_taken)) << c.held;
    }
}

TEST(LiveRing, AFullRingLosesItsOldestFrames) {
    bass::LiveRing ring(kCapacity, kLead, kCapacity - 1);
    write_numbered(ring, 0, kCapacity + 10);
    // The ring holds the newest kCapacity frames, more than most_lead: the newest kLead are taken.
    EXPECT_EQ(take(ring, 100), numbers(int(kCapacity + 10 - kLead), int(kCapacity + 9)));
}

TEST(LiveRing, EndsAfterTheLastFrameIsTaken) {
    bass::LiveRing ring(kCapacity, kLead, kMostLead);
    write_numbered(ring, 0, 3);  // fewer than the lead
    ring.end();
    EXPECT_FALSE(ring.drained());
    EXPECT_EQ(take(ring, 100), numbers(0, 2));
    EXPECT_TRUE(ring.drained());
    EXPECT_TRUE(take(ring, 100).empty());
}

TEST(LiveRing, RestartDropsWhatIsThereAndGathersAgain) {
    bass::LiveRing ring(kCapacity, kLead, kMostLead);
    write_numbered(ring, 0, 12);
    ring.restart();
    write_numbered(ring, 50, kLead - 1);
    EXPECT_TRUE(take(ring, 100).empty());
    write_numbered(ring, 57, 1);
    EXPECT_EQ(take(ring, 100), numbers(50, 57));
}

}  // namespace
