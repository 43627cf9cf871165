// Why a music file cannot be played, in one stderr line; the checks of the
// Vorbis headers made before the decoder reads them; the executables' music
// file in place of the program's.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/bass/files/arriving_bytes.h"
#include "platform/bass/files/music_file.h"
#include "platform/bass/formats/vorbis_source.h"
#include "tests/bass/bass_test_support.h"
#include "tests/bass/ogg_checksums.h"

namespace bass_test {
namespace {

using Bytes = std::vector<unsigned char>;

// One second of a stereo tone.
const Bytes& good_file() {
    static const Bytes bytes = encode_vorbis(2, 44100, 44100, tone(55, 0.5));
    return bytes;
}

// The packets of an Ogg stream, in order (one logical stream).
std::vector<Bytes> packets_of(const Bytes& file) {
    std::vector<Bytes> packets;
    bool open = false;
    for (const size_t at : page_offsets(file)) {
        const size_t segments = file[at + 26];
        size_t body = at + 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            const size_t size = file[at + 27 + i];
            if (!open) packets.emplace_back();
            packets.back().insert(packets.back().end(), file.begin() + long(body), file.begin() + long(body + size));
            body += size;
            open = size == 255;
        }
    }
    return packets;
}

void put_le32(Bytes& packet, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) packet[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

// The good file with its headers changed; the pages are made anew, so their
// checksums are right and only the decoder's checks can refuse the file.
Bytes with_headers(const std::function<void(std::vector<Bytes>&)>& change) {
    std::vector<Bytes> packets = packets_of(good_file());
    change(packets);
    return ogg_stream_of(packets);
}

// Writes Vorbis setup bits, least significant first.
class BitWriter {
public:
    BitWriter& put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++count_) {
            if (count_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<unsigned char>(((value >> i) & 1) << (count_ % 8));
        }
        return *this;
    }
    Bytes bytes() const { return bytes_; }

private:
    Bytes bytes_;
    size_t count_ = 0;
};

// A setup header whose one codebook has these dimensions and entries, all
// entries five bits long, with a lookup table of the given type; the rest of
// the header is left out (the decoder would stop there).
Bytes setup_with_codebook(uint32_t dimensions, uint32_t entries, int lookup_type) {
    BitWriter bits;
    bits.put(0x05, 8);
    for (char c : std::string("vorbis")) bits.put(uint32_t(c), 8);
    bits.put(0, 8).put(0x564342, 24).put(dimensions, 16).put(entries, 24).put(0, 1).put(0, 1);
    for (uint32_t i = 0; i < entries; ++i) bits.put(4, 5);
    bits.put(uint32_t(lookup_type), 4).put(0, 32).put(0x3F800000u, 32).put(0, 4).put(0, 1).put(0, 1);
    return bits.bytes();
}

struct FailureCase {
    const char* name;
    std::function<Bytes()> bytes;
    const char* reason;  // part of the reason given
};

const std::vector<FailureCase>& failure_cases() {
    static const std::vector<FailureCase> table = {
        {"empty", [] { return Bytes{}; }, "empty file"},
        {"text", [] { return Bytes{'m', 'u', 's', 'i', 'c', '\n'}; }, "not an Ogg file"},
        {"Ogg without Vorbis",
         [] { return ogg_stream_of({Bytes{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'}, Bytes(40, 1), Bytes(40, 2)}); },
         "not Ogg Vorbis"},
        {"cut in the middle", [] { return Bytes(good_file().begin(), good_file().begin() + long(good_file().size() / 2)); },
         "cut short"},
        {"a byte changed in the music",
         [] {
             Bytes b = good_file();
             b[b.size() - 100] ^= 0x10;
             return b;
         },
         "checksum"},
        {"six channels", [] { return encode_vorbis(6, 44100, 4410, tone(55, 0.5)); }, "5.1 (6 channels)"},
        {"a sample rate of 1.36 GHz", [] { return with_headers([](std::vector<Bytes>& p) { put_le32(p[0], 12, 1358998596); }); },
         "sample rate of 1358998596 Hz"},
        {"no channels", [] { return with_headers([](std::vector<Bytes>& p) { p[0][11] = 0; }); },
         "damaged identification header"},
        {"block size beyond 8192", [] { return with_headers([](std::vector<Bytes>& p) { p[0][28] = 0xE8; }); },
         "damaged identification header"},
        {"vendor length beyond the packet",
         [] { return with_headers([](std::vector<Bytes>& p) { put_le32(p[1], 7, 0x7FFFFFF0); }); },
         "damaged comment header"},
        {"two comments announced, none there",
         [] {
             return with_headers([](std::vector<Bytes>& p) {
                 const uint32_t vendor = uint32_t(p[1][7] | p[1][8] << 8);
                 put_le32(p[1], 11 + vendor, 2);
             });
         },
         "damaged comment header"},
        {"comment header without its framing bit",
         [] { return with_headers([](std::vector<Bytes>& p) { p[1].back() = 0; }); }, "damaged comment header"},
        {"setup header missing",
         [] { return with_headers([](std::vector<Bytes>& p) { p.erase(p.begin() + 2, p.end()); }); },
         "incomplete"},
        {"setup header cut inside the first codebook",
         [] { return with_headers([](std::vector<Bytes>& p) { p[2].resize(20); }); }, "damaged setup header"},
        // 2^20 entries of 4096 dimensions: 16 GiB of tables, refused before
        // the decoder computes their size in an int.
        {"codebook too large for the decoder's memory",
         [] { return with_headers([](std::vector<Bytes>& p) { p[2] = setup_with_codebook(4096, 1u << 20, 1); }); },
         "damaged setup header"},
        // The decoder would raise 2 to the 1024th power and make an int of
        // the infinity (undefined behaviour).
        {"lookup table of 1024 dimensions",
         [] { return with_headers([](std::vector<Bytes>& p) { p[2] = setup_with_codebook(1024, 1, 1); }); },
         "damaged setup header"},
        {"unknown lookup type",
         [] { return with_headers([](std::vector<Bytes>& p) { p[2] = setup_with_codebook(1, 4, 3); }); },
         "damaged setup header"},
    };
    return table;
}

// From disk, and the same bytes downloaded whole (arriving_file.h).
TEST(MusicFileTest, EachRefusedFileHasItsReason) {
    for (const FailureCase& c : failure_cases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.bytes();
        const std::string path = temp_path("refused.ogg");
        write_file(path, bytes);
        const bass::OpenedSource opened = bass::VorbisSource::open(path.c_str(), 0, 0);
        EXPECT_EQ(opened.source, nullptr);
        EXPECT_NE(opened.failure.find(c.reason), std::string::npos) << opened.failure;

        bass::ArrivingFile downloaded;
        downloaded.expect("refused.ogg", nullptr);
        std::copy(bytes.begin(), bytes.end(), downloaded.reserve(uint32_t(bytes.size())));
        downloaded.add(uint32_t(bytes.size()));
        downloaded.end();
        EXPECT_EQ(bass::VorbisSource::open_arriving(downloaded, 0, 0).failure, opened.failure);
    }
}

TEST(MusicFileTest, MissingFilesAndFoldersHaveTheSystemsReason) {
    const std::string folder = temp_path("folder.ogg");
    mkdir(folder.c_str(), 0700);
    EXPECT_EQ(bass::VorbisSource::open(temp_path("missing.ogg").c_str(), 0, 0).failure, std::strerror(ENOENT));
    EXPECT_EQ(bass::VorbisSource::open(folder.c_str(), 0, 0).failure, std::strerror(EISDIR));
}

// The header checks let every file of our encoder through, whatever its
// codebooks (they differ with the channels and the rate).
TEST(MusicFileTest, EncodedFilesOfEveryLayoutPassTheChecks) {
    for (const int channels : {1, 2, 3, 4, 5, 7, 8}) {
        for (const int rate : {8000, 22050, 48000, 96000}) {
            SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
            const std::string path = temp_path("layout.ogg");
            write_file(path, encode_vorbis(channels, rate, size_t(rate / 10), tone(55, 0.5, rate)));
            const bass::OpenedSource opened = bass::VorbisSource::open(path.c_str(), 0, 0);
            EXPECT_NE(opened.source, nullptr) << opened.failure;
            EXPECT_NEAR(opened.seconds, 0.1, 0.001);
        }
    }
}

// Through the BASS calls, as the executables set the library up.
class MusicFileReportTest : public VirtualOutputTest {
protected:
    void TearDown() override {
        bass::use_music_file(nullptr, 0.0);
        bass::report_music_failures(nullptr);
        VirtualOutputTest::TearDown();
    }

    // What BASS_StreamCreateFile(name) printed, and its handle.
    std::string open_quietly(const std::string& name, HSTREAM& stream) {
        ::testing::internal::CaptureStderr();
        stream = BASS_StreamCreateFile(FALSE, name.c_str(), 0, 0, 0);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(MusicFileReportTest, AFileThatCannotBePlayedIsOneLine) {
    const std::string path = temp_path("text.ogg");
    write_file(path, Bytes{'n', 'o', 't', 'e', 's'});
    HSTREAM stream = 0;
    EXPECT_EQ(open_quietly(path, stream), "");  // quiet unless asked
    bass::report_music_failures("ombrix");
    EXPECT_EQ(open_quietly(path, stream),
              "ombrix: music file " + path + ": not an Ogg file; the show runs without music\n");
    EXPECT_EQ(stream, 0u);
}

TEST_F(MusicFileReportTest, TheChosenFileIsOpenedInPlaceOfTheProgramsOwn) {
    const std::string path = temp_path("chosen.ogg");
    write_file(path, good_file());
    bass::report_music_failures("ombrix");
    bass::use_music_file(path.c_str(), 1095.0);
    HSTREAM stream = 0;
    EXPECT_EQ(open_quietly("the-programs-own.ogg", stream),
              "ombrix: music file " + path + " lasts 1 s, the show 1095 s: the picture goes dark when the music ends\n");
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(500);
    EXPECT_EQ(peak_bin(fetch(stream)), 55u);

    bass::use_music_file(path.c_str(), 1.0);  // as long as the show: nothing to say
    EXPECT_EQ(open_quietly("the-programs-own.ogg", stream), "");
    EXPECT_NE(stream, 0u);
}

TEST_F(MusicFileReportTest, AMissingChosenFileIsOneLineAndNoMusic) {
    const std::string path = temp_path("missing.ogg");
    bass::report_music_failures("ombrix-capture");
    bass::use_music_file(path.c_str(), 1095.0);
    HSTREAM stream = 0;
    EXPECT_EQ(open_quietly("the-programs-own.ogg", stream), "ombrix-capture: music file " + path + ": " +
                                                               std::strerror(ENOENT) + "; the show runs without music\n");
    EXPECT_EQ(stream, 0u);
}

}  // namespace
}  // namespace bass_test
