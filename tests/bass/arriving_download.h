// A music file handed to the audio library as the web page hands over its
// download (platform/bass/files/arriving_file.h): its size first, then its bytes
// piece by piece, each time the library waits for more.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/bass/bass_test_support.h"

namespace bass_test {

using Bytes = std::vector<unsigned char>;

// The name the tests' arriving file goes by.
constexpr const char* kArrivingName = "arriving.ogg";

class Download {
public:
    // `piece`: bytes handed over at each wait. After `stop_after` bytes the
    // download fails: the next wait ends it.
    Download(Bytes bytes, size_t piece, size_t stop_after = SIZE_MAX);
    ~Download();

    // Makes this the file that BASS_StreamCreateFile(kArrivingName) takes.
    void expect();

    // What the library's wait does: the size comes first (unless the
    // download fails before it), then the next piece; the download ends
    // once all of it is there, or fails once `stop_after` bytes are.
    void next();

    void reserve();
    // Hands over bytes up to byte `end`.
    void give_up_to(size_t end);
    void finish() { give_up_to(bytes_.size()); }
    void end();

    size_t given() const { return given_; }
    size_t size() const { return bytes_.size(); }
    int waits() const { return waits_; }

private:
    static void serve();

    Bytes bytes_;
    size_t piece_;
    size_t stop_after_;
    unsigned char* target_ = nullptr;
    size_t given_ = 0;
    int waits_ = 0;
};

// Twelve seconds of two tones whose loudness changes, so that any two
// stretches of the file differ (at 44.1 kHz stereo).
const Bytes& arriving_music();

// The library on the virtual output, with an arriving file expected.
class ArrivingFileTest : public VirtualOutputTest {
protected:
    void TearDown() override;

    // What the music sounds like from disk, played from the start to `ms`
    // (the library is opened anew afterwards).
    std::vector<int16_t> heard_from_disk(const Bytes& bytes, double ms);

    HSTREAM open(Download& download);
    // Plays the stream to `ms`.
    void play_to(HSTREAM stream, double ms);
};

// The frames of the stream up to the end of the last page that lies wholly
// in the first `cut` bytes (its granule position).
size_t frames_before(const Bytes& bytes, size_t cut);

// A decoder gives a packet's frames once the next packet is there: a stream
// cut at a page ends this many frames before the page's granule at most.
constexpr size_t kPacketFrames = 2048;

// The first interleaved sample at which `heard` and `expected` differ (the
// shorter size when one is the start of the other).
size_t first_difference(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected);

}  // namespace bass_test
