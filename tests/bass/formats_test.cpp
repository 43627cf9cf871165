// Every format the library reads, told by its content: a sine at the centre
// of spectrum bin 55 of the file's own rate is the loudest bin the program
// reads; each decodes to its exact length (MP3's encoder delay and padding
// trimmed, Opus's pre-skip); damaged copies give no stream and their reason;
// a file still arriving plays as from disk.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/bass/files/arriving_bytes.h"
#include "platform/bass/formats/format_detection.h"
#include "platform/bass/formats/open_music.h"
#include "tests/bass/arriving_download.h"
#include "tests/bass/format_fixtures.h"

namespace bass_test {
namespace {

// The bins the show reads.
constexpr size_t kProgramBins[] = {5, 10, 16, 20, 55, 123, 141, 161};

size_t loudest_program_bin(const Spectrum& spectrum) {
    size_t loudest = kProgramBins[0];
    for (size_t bin : kProgramBins) {
        // The strict comparison keeps the earlier bin on a tie, so a silent spectrum gives bin 5
        // and cannot pass for the expected 55.
        if (spectrum[bin] > spectrum[loudest]) loudest = bin;
    }
    return loudest;
}

class FormatTest : public VirtualOutputTest {};

TEST_F(FormatTest, ASineAtBin55IsTheLoudestBinInEveryFormat) {
    for (const FormatFixture& fixture : format_fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::string path = make_fixture(fixture, 3.0);
        // Starts each format with the clock back at zero and no earlier stream playing, so the
        // times below count from this file's own start.
        reopen();
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
        // The zero handle carries no reason, so the file is opened a second time, on failure only,
        // to print one.
        ASSERT_NE(stream, 0u) << bass::open_music(path.c_str(), 0, 0).failure;
        ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
        for (double ms : {500.0, 1500.0, 2500.0}) {
            advance_to(ms);
            const Spectrum spectrum = fetch(stream);
            // Bin 55 holds only if the spectrum is taken at the file's own rate. A 48 kHz file's
            // tone lies at 55 * 48000 / 2048 = 1289 Hz, which would fall near bin 60 of a 44.1 kHz
            // spectrum.
            EXPECT_EQ(peak_bin(spectrum), 55u) << "at " << ms << " ms";
            EXPECT_EQ(loudest_program_bin(spectrum), 55u) << "at " << ms << " ms";
            // Being the loudest bin is not enough, since a nearly silent stream has one too; the
            // floor asks for a real tone.
            EXPECT_GT(spectrum[55], 0.01f);
        }
    }
}

// Counts the frames from the source's present position by reading until a read gives 0. The source
// is left at its end, so a caller must rewind it before counting again. The buffer holds two
// floats for each of the 4096 frames asked for.
size_t decoded_frames(bass::Source& source) {
    std::vector<float> stereo(2 * 4096);
    size_t total = 0;
    for (size_t got; (got = source.read(stereo.data(), 4096)) > 0;) total += got;
    return total;
}

// 2.000 s give 2 × the rate frames, and the same again after a rewind.
TEST(FormatLengthTest, EveryFormatDecodesToItsExactLength) {
    for (const FormatFixture& fixture : format_fixtures()) {
        SCOPED_TRACE(fixture.name);
        if (std::strcmp(fixture.extension, "mp2") == 0) continue;  // no encoder delay is recorded in MP2
        const bass::OpenedSource opened = bass::open_music(make_fixture(fixture, 2.0).c_str(), 0, 0);
        ASSERT_NE(opened.source, nullptr) << opened.failure;
        const size_t expected = size_t(2 * fixture.rate);
        EXPECT_EQ(decoded_frames(*opened.source), expected);
        // ffmpeg's FLAC in Ogg leaves the length out of its stream information.
        EXPECT_DOUBLE_EQ(opened.seconds, std::strcmp(fixture.extension, "oga") == 0 ? 0.0 : 2.0);
        // The first count left the source at its end. Counting again also shows that trimming at
        // the start and end works the same after a rewind.
        opened.source->rewind();
        EXPECT_EQ(decoded_frames(*opened.source), expected);
        EXPECT_EQ(opened.source->source_rate(), unsigned(fixture.rate));
    }
}

// Relies on the first fixture being the 44.1 kHz MP3: 2 * 44100 = 88200 frames. MP3 frames of 1152
// cannot add up to that (88200 / 1152 is about 76.6), so the exact count is reached only when the
// surplus is trimmed.
TEST(FormatLengthTest, Mp3IsGapless) {
    const bass::OpenedSource opened = bass::open_music(make_fixture(format_fixtures()[0], 2.0).c_str(), 0, 0);
    ASSERT_NE(opened.source, nullptr);
    EXPECT_EQ(decoded_frames(*opened.source), 88200u);
}

// The MP2 file: within one frame (1152) and the decoder's delay of its length.
TEST(FormatLengthTest, Mp2DecodesToAboutItsLength) {
    for (const FormatFixture& fixture : format_fixtures()) {
        if (std::strcmp(fixture.extension, "mp2") != 0) continue;
        const bass::OpenedSource opened = bass::open_music(make_fixture(fixture, 2.0).c_str(), 0, 0);
        ASSERT_NE(opened.source, nullptr);
        // The margin is 1681 frames either way, so a 48 kHz file may give between 94319 and 97681
        // frames around its nominal 96000.
        EXPECT_NEAR(double(decoded_frames(*opened.source)), 2.0 * fixture.rate, 1152 + 529);
    }
}

// Looks a fixture up by its exact name. An unknown name records a failure without stopping the
// test, and the first fixture is returned so that the reference stays valid.
const FormatFixture& fixture_named(const char* name) {
    for (const FormatFixture& fixture : format_fixtures()) {
        if (std::strcmp(fixture.name, name) == 0) return fixture;
    }
    ADD_FAILURE() << "no fixture " << name;
    return format_fixtures()[0];
}

using Bytes = std::vector<unsigned char>;

// Gives the offset of the first match, or 0 with a recorded failure. The bound adds to i instead
// of subtracting from the size, which would wrap around for a file shorter than the text.
size_t find(const Bytes& bytes, const char* text, size_t from = 0) {
    const size_t length = std::strlen(text);
    for (size_t i = from; i + length <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, text, length) == 0) return i;
    }
    ADD_FAILURE() << "no " << text;
    return 0;
}

// Overwrites four bytes in place, lowest first, as WAV stores its sizes: 0xFFFFFFF0 becomes F0 FF
// FF FF. The vector does not grow, so at + 3 must lie inside it.
void put_le32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// The same for AIFF, which stores the highest byte first: 0xFFFFFFF0 becomes FF FF FF F0.
void put_be32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// One way to spoil a good file. The fixture's name must match an entry of format_fixtures()
// exactly, while the reason is looked for anywhere in the message.
struct Damage {
    const char* fixture;
    const char* name;
    // Edits a private copy of the file's bytes and may change its length.
    std::function<void(Bytes&)> change;
    const char* reason;  // part of the reason given
};

// Offsets count from a chunk's four-letter tag: its size is at +4 and its body starts at +8. In a
// WAV format chunk the format code is at +8, the channels at +10 and the rate at +12; in an AIFF
// COMM chunk the channels end at +9 and the rate starts at +16. A FLAC file's 20-bit rate fills
// bytes 18 and 19 and the upper half of byte 20, hence the mask that keeps the lower half.
const std::vector<Damage>& damages() {
    static const std::vector<Damage> table = {
        {"MP3 44.1 kHz stereo", "an ID3 tag that claims 256 MB",
         [](Bytes& b) { b.insert(b.begin(), {'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}); }, "ID3 tag claims"},
        {"MP3 44.1 kHz stereo", "cut inside its first frame", [](Bytes& b) { b.resize(200); }, "not a format"},
        {"MP3 44.1 kHz stereo", "only an ID3 tag",
         [](Bytes& b) { b.assign({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 4, 'T', 'E', 'S', 'T'}); }, "no sound"},
        {"MP2 48 kHz", "every frame header broken",
         [](Bytes& b) {
             for (size_t i = 0; i + 1 < b.size(); ++i) {
                 // An MPEG frame header starts with eleven set bits: 0xFF and the top three bits
                 // of the next byte. Clearing that next byte breaks the pair and cannot start a
                 // new one, so none is left after one pass.
                 if (b[i] == 0xFF && (b[i + 1] & 0xE0) == 0xE0) b[i + 1] = 0;
             }
         },
         "not a format"},
        {"WAV s16", "a data chunk of 2^32 - 16 bytes", [](Bytes& b) { put_le32(b, find(b, "data") + 4, 0xFFFFFFF0u); },
         "data chunk runs past the end"},
        {"WAV s16", "cut short", [](Bytes& b) { b.resize(b.size() / 2); }, "data chunk runs past the end"},
        {"WAV s16", "a format chunk past the end", [](Bytes& b) { put_le32(b, find(b, "fmt ") + 4, 0xFFFFFFF0u); },
         "a chunk runs past the end"},
        {"WAV s16", "zero channels", [](Bytes& b) { b[find(b, "fmt ") + 10] = 0; }, "no channels"},
        {"WAV s16", "a rate of 0", [](Bytes& b) { put_le32(b, find(b, "fmt ") + 12, 0); }, "0 Hz"},
        {"WAV s16", "a rate of 10^9", [](Bytes& b) { put_le32(b, find(b, "fmt ") + 12, 1000000000u); },
         "1000000000 Hz is not supported"},
        {"WAV s16", "9 channels", [](Bytes& b) { b[find(b, "fmt ") + 10] = 9; }, "9 channels are not supported"},
        {"WAV s16", "compressed (format 0x0055)", [](Bytes& b) { b[find(b, "fmt ") + 8] = 0x55; }, "0x0055"},
        {"WAV s16", "no format chunk", [](Bytes& b) { std::memcpy(&b[find(b, "fmt ")], "junk", 4); }, "no format chunk"},
        {"AIFF s16", "a sound chunk of 2^32 - 16 bytes", [](Bytes& b) { put_be32(b, find(b, "SSND") + 4, 0xFFFFFFF0u); },
         "sound chunk runs past the end"},
        {"AIFF s16", "zero channels", [](Bytes& b) { b[find(b, "COMM") + 9] = 0; }, "no channels"},
        {"AIFF s16", "a rate of 0", [](Bytes& b) { std::memset(&b[find(b, "COMM") + 16], 0, 10); }, "0 Hz"},
        {"AIFF s16", "a rate of 10^9",
         [](Bytes& b) {
             const size_t rate = find(b, "COMM") + 16;
             // AIFF keeps its rate as a ten-byte extended float, so put_be32 cannot write it.
             const unsigned char billion[10] = {0x40, 0x1C, 0xEE, 0x6B, 0x28, 0x00, 0, 0, 0, 0};
             std::memcpy(&b[rate], billion, sizeof billion);
         },
         "1000000000 Hz is not supported"},
        {"AIFF-C sowt", "compressed (ima4)", [](Bytes& b) { std::memcpy(&b[find(b, "sowt")], "ima4", 4); },
         "'ima4' is not supported"},
        {"FLAC 16-bit", "cut inside its stream information", [](Bytes& b) { b.resize(20); }, "no FLAC stream information"},
        {"FLAC 16-bit", "a metadata block past the end",
         [](Bytes& b) {
             // The top bit of a block's header marks the last block; while it is set, a reader has
             // no cause to look at the block added below.
             b[4] &= 0x7F;  // the stream information is not the last block
             // Keeps the 4-byte marker, the 4-byte block header and the 34 bytes of stream
             // information: 42 in all.
             b.resize(42);
             // A bare block header whose 24-bit length claims 0xFFFFF0 = 16777200 bytes, with
             // nothing after it.
             b.insert(b.end(), {0x81, 0xFF, 0xFF, 0xF0});
         },
         "FLAC"},
        {"FLAC 16-bit", "a rate of 0", [](Bytes& b) { b[18] = b[19] = 0, b[20] &= 0x0F; }, "0 Hz"},
        {"Ogg Opus", "cut inside its headers", [](Bytes& b) { b.resize(60); }, "Opus"},
        {"Ogg Opus", "zero channels", [](Bytes& b) { b[find(b, "OpusHead") + 9] = 0; }, "Opus"},
        {"FLAC in Ogg", "cut inside its headers", [](Bytes& b) { b.resize(70); }, "FLAC"},
    };
    return table;
}

// Each gives no stream, and the reason says what is wrong; the same bytes
// arriving give the same reason.
TEST_F(FormatTest, DamagedFilesGiveNoStreamAndTheirReason) {
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(std::string(damage.fixture) + ": " + damage.name);
        // Read afresh for each entry, because the fixture file is kept for the whole process and
        // must stay undamaged.
        Bytes bytes = read_bytes(make_fixture(fixture_named(damage.fixture), 1.0));
        damage.change(bytes);
        const std::string path = temp_path("damaged.bin");
        write_file(path, bytes);
        EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0), 0u);
        const bass::OpenedSource opened = bass::open_music(path.c_str(), 0, 0);
        EXPECT_EQ(opened.source, nullptr);
        EXPECT_NE(opened.failure.find(damage.reason), std::string::npos) << opened.failure;

        bass::ArrivingFile downloaded;
        downloaded.expect("damaged.bin", nullptr);
        // The bytes go into the reserved space first and are then counted as arrived by add().
        // With end() called before opening, the opener has nothing left to wait for.
        std::copy(bytes.begin(), bytes.end(), downloaded.reserve(uint32_t(bytes.size())));
        downloaded.add(uint32_t(bytes.size()));
        downloaded.end();
        // Compares the whole message, not just the part named in the table.
        EXPECT_EQ(bass::open_arriving_music(downloaded, 0, 0).failure, opened.failure);
    }
}

// Arriving in small pieces, each format opens before most of it is there
// and plays as from disk.
TEST_F(ArrivingFileTest, EveryFormatArrivingPlaysAsFromDisk) {
    for (const FormatFixture& fixture : format_fixtures()) {
        SCOPED_TRACE(fixture.name);
        const Bytes bytes = read_bytes(make_fixture(fixture, 3.0));
        // Must come before the download is opened, since it plays on the same library and opens it
        // anew afterwards.
        const std::vector<int16_t> expected = heard_from_disk(bytes, 2500);
        Download download(bytes, 1024);
        const HSTREAM stream = open(download);
        ASSERT_NE(stream, 0u);
        // Telling MPEG audio takes its first 16 KB; every other format opens on less.
        if (bytes.size() > 4 * bass::kDetectionBytes) {
            EXPECT_LT(download.given(), download.size() / 2) << "the stream waited for most of the file";
        }
        download.finish();
        download.end();
        play_to(stream, 2500);
        // Equal to the full expected size only when everything expected was heard; a mismatch
        // shows the sample where it begins, and a short result shows its own length.
        EXPECT_EQ(first_difference(heard, expected), expected.size());
        // Frees the stream while its Download still exists, and empties what was heard for the
        // next format.
        reopen();
    }
}

}  // namespace
}  // namespace bass_test
