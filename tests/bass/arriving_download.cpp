/*
 * Plays the part of a download for the library and works out what a test should hear from it.
 * expect() registers one Download, and each wait of the library then comes through serve() to
 * next(), which reserves the space, copies a piece or ends. reserve() has to run before
 * give_up_to() copies anything, because the copy goes through the pointer it obtains.
 */
#include "tests/bass/arriving_download.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bass/files/arriving_file.h"

namespace bass_test {

namespace {

// The callback takes no argument, so serve() finds its object here.
Download* serving = nullptr;

}  // namespace

Download::Download(Bytes bytes, size_t piece, size_t stop_after)
    : bytes_(std::move(bytes)), piece_(piece), stop_after_(stop_after) {}

Download::~Download() {
    // A Download registered later stays in place when an older one is destroyed.
    if (serving == this) serving = nullptr;
}

void Download::expect() {
    serving = this;
    bass::expect_arriving_file(kArrivingName, &Download::serve);
}

void Download::serve() { serving->next(); }

void Download::next() {
    ++waits_;
    // With stop_after_ 0 no size is given: 0 >= 0 ends the download at the first wait.
    if (!target_ && stop_after_ > 0) {
        reserve();
    } else if (given_ >= stop_after_ || given_ == bytes_.size()) {
        end();
    } else {
        // With pieces of 64 and a stop at 100, the waits after the reserve give bytes up to 64,
        // then up to 100, then end.
        give_up_to(std::min(given_ + piece_, stop_after_));
    }
}

void Download::reserve() { target_ = bass::arriving_file_reserve(uint32_t(bytes_.size())); }

void Download::give_up_to(size_t end) {
    end = std::min(end, bytes_.size());
    if (end <= given_) return;
    std::memcpy(target_ + given_, bytes_.data() + given_, end - given_);
    // The bytes are copied before they are announced, since a decoder thread may read them at
    // once.
    bass::arriving_file_add(uint32_t(end - given_));
    given_ = end;
}

void Download::end() { bass::arriving_file_end(); }

const Bytes& arriving_music() {
    static const Bytes bytes = encode_vorbis(2, 44100, 12 * 44100, [](int channel, size_t i) {
        const double t = double(i) / kRate;
        return float((0.3 + 0.2 * std::sin(3.0 * t)) * std::sin(2 * M_PI * 440.0 * t) +
                     0.2 * std::sin(2 * M_PI * (channel ? 660.0 : 550.0) * t + t * t));
    });
    return bytes;
}

void ArrivingFileTest::TearDown() {
    VirtualOutputTest::TearDown();
    bass::expect_arriving_file(nullptr, nullptr);
}

std::vector<int16_t> ArrivingFileTest::heard_from_disk(const Bytes& bytes, double ms) {
    const std::string path = temp_path("arriving-from-disk.ogg");
    write_file(path, bytes);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    EXPECT_NE(stream, 0u);
    play_to(stream, ms);
    // Copied first, because reopen() clears `heard`.
    std::vector<int16_t> from_disk = heard;
    reopen();
    return from_disk;
}

HSTREAM ArrivingFileTest::open(Download& download) {
    download.expect();
    return BASS_StreamCreateFile(FALSE, kArrivingName, 0, 0, 0);
}

void ArrivingFileTest::play_to(HSTREAM stream, double ms) {
    EXPECT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(ms);
}

size_t frames_before(const Bytes& bytes, size_t cut) {
    int64_t granule = 0;
    for (const size_t at : page_offsets(bytes)) {
        // An Ogg page has a 27-byte header, whose last byte counts the segments, then their sizes,
        // then the data. Sizes 255 and 10 make 27 + 2 + 265 = 294 bytes.
        size_t end = at + 27 + bytes[at + 26];
        for (size_t i = 0; i < bytes[at + 26]; ++i) end += bytes[at + 27 + i];
        if (end > cut) break;
        int64_t page_granule = 0;
        for (int i = 7; i >= 0; --i) page_granule = page_granule << 8 | bytes[at + 6 + size_t(i)];
        // Header pages carry 0 and a page on which no packet ends carries -1; both keep the
        // earlier count.
        if (page_granule > 0) granule = page_granule;
    }
    return size_t(granule);
}

size_t first_difference(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected) {
    const size_t common = std::min(heard.size(), expected.size());
    return size_t(std::mismatch(heard.begin(), heard.begin() + long(common), expected.begin()).first - heard.begin());
}

}  // namespace bass_test
