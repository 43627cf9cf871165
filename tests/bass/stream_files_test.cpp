// BASS_StreamCreateFile with good and bad files: every bad one gives no
// stream and no crash.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/bass/bass_test_support.h"
#include "tests/bass/ogg_checksums.h"

namespace bass_test {
namespace {

using Bytes = std::vector<unsigned char>;

// One second of a stereo tone: about a dozen Ogg pages.
const Bytes& good_file() {
    // Encoded on the first call and then shared by all tests. The helpers below edit copies,
    // because page() takes its offsets from this unmodified file.
    static const Bytes bytes = encode_vorbis(2, 44100, 44100, tone(55, 0.5));
    return bytes;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes cut(size_t keep) {
    const Bytes& good = good_file();
    // A `keep` beyond the end gives the whole file, so the iterator never runs past it.
    return Bytes(good.begin(), good.begin() + std::min(keep, good.size()));
}

// `change` gets the copy as a vector, so it may insert or remove bytes as well as overwrite them.
Bytes changed(const std::function<void(Bytes&)>& change) {
    Bytes bytes = good_file();
    change(bytes);
    return bytes;
}

Bytes random_bytes(size_t count) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 engine(7);
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<unsigned char>(engine());
    return bytes;
}

// The offset holds for the good file and for a copy up to its first insertion or removal. An index
// past the last page throws from at() instead of reading beyond the list.
size_t page(size_t index) { return page_offsets(good_file()).at(index); }

struct BadFile {
    const char* name;
    // A function, so that the bytes are built only when the test reaches the entry.
    std::function<Bytes()> bytes;
};

const std::vector<BadFile>& bad_files() {
    static const std::vector<BadFile> table = {
        {"empty", [] { return Bytes{}; }},
        {"text", [] { return text("This is not music.\n"); }},
        {"random bytes", [] { return random_bytes(20000); }},
        {"a WAV header", [] { return text("RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0"); }},
        {"only the capture pattern", [] { return text("OggS"); }},
        {"cut inside the first page", [] { return cut(40); }},
        {"cut after the first page", [] { return cut(page(1)); }},
        {"cut inside the setup header", [] { return cut(page(1) + 100); }},
        {"cut in the middle of the music", [] { return cut(good_file().size() / 2); }},
        {"cut at a page boundary before the end", [] { return cut(page(page_offsets(good_file()).size() - 1)); }},
        {"last byte missing", [] { return cut(good_file().size() - 1); }},
        {"identification header damaged", [] { return changed([](Bytes& b) { b[30] ^= 0xFF; }); }},
        {"setup header overwritten",
         [] {
             return changed([](Bytes& b) {
                 // The noise runs from page(1) + 100 to page(2) - 100, leaving 100 bytes untouched
                 // at either end. The page must be longer than 200 bytes, or the unsigned
                 // subtraction wraps to a huge count.
                 const Bytes noise = random_bytes(page(2) - page(1) - 200);
                 std::copy(noise.begin(), noise.end(), b.begin() + long(page(1) + 100));
             });
         }},
        {"a page's capture pattern broken", [] { return changed([](Bytes& b) { b[page(3)] = 'X'; }); }},
        {"garbage between pages",
         [] {
             // Everything from page 3 on moves back by four bytes, so that page no longer starts
             // where page 2 ends. The pages themselves stay intact.
             return changed([](Bytes& b) { b.insert(b.begin() + long(page(3)), {'j', 'u', 'n', 'k'}); });
         }},
        {"end-of-stream flag missing", [] { return changed([](Bytes& b) { b[page(page_offsets(b).size() - 1) + 5] &= ~4; }); }},
        {"Ogg without Vorbis",
         [] { return ogg_stream_of({text("OpusHead\x01\x02\0\0\x44\xAC\0\0\0\0\0"), text("OpusTags"), Bytes(200, 0)}); }},
        {"Vorbis identification only", [] { return ogg_stream_of({Bytes(good_file().begin() + 28, good_file().begin() + 58)}); }},
    };
    return table;
}

class StreamFileTest : public VirtualOutputTest {};

TEST_F(StreamFileTest, BadFilesGiveNoStream) {
    for (const BadFile& bad : bad_files()) {
        SCOPED_TRACE(bad.name);
        const std::string path = temp_path("bad.ogg");
        write_file(path, bad.bytes());
        EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0), 0u);
    }
}

TEST_F(StreamFileTest, MissingOrUnreadablePathsGiveNoStream) {
    const std::string folder = temp_path("folder.ogg");
    // On Linux, fopen can open a folder for reading and only the read itself fails, so a
    // successful open is not enough to accept a path.
    mkdir(folder.c_str(), 0700);
    const std::string unreadable = temp_path("unreadable.ogg");
    write_file(unreadable, good_file());
    // Permissions go after the contents are written, since writing the file needs them.
    chmod(unreadable.c_str(), 0);
    // Root may read a file whatever its mode bits say, so the check on the unreadable file would
    // fail when the tests run as root.
    const bool root_reads_anything = getuid() == 0;

    EXPECT_EQ(BASS_StreamCreateFile(FALSE, temp_path("missing.ogg").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, folder.c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, "", 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, nullptr, 0, 0, 0), 0u);
    if (!root_reads_anything) {
        EXPECT_EQ(BASS_StreamCreateFile(FALSE, unreadable.c_str(), 0, 0, 0), 0u);
    }
}

TEST_F(StreamFileTest, GoodFileGivesDistinctHandles) {
    const std::string path = temp_path("good.ogg");
    write_file(path, good_file());
    const HSTREAM first = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    // The first stream is still open here, so the same path must give a second stream of its own
    // and not the existing handle.
    const HSTREAM second = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
}

TEST_F(StreamFileTest, MemoryBlocksAreNotRead) {
    const Bytes& good = good_file();
    // The block holds a complete good file, so the refusal comes from the memory flag and not from
    // the contents.
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, good.data(), 0, DWORD(good.size()), 0), 0u);
}

// A stream stored inside a bigger file, found by offset and length.
TEST_F(StreamFileTest, OffsetAndLengthSelectAStreamInsideAFile) {
    const Bytes& good = good_file();
    Bytes container = text("HEADER--");
    container.insert(container.end(), good.begin(), good.end());
    const Bytes trailer = text("--TRAILER");
    container.insert(container.end(), trailer.begin(), trailer.end());
    const std::string path = temp_path("container.bin");
    write_file(path, container);
    // The offset is the length of "HEADER--" and must change with that text.
    const DWORD offset = 8, length = DWORD(good.size());

    struct Case {
        const char* name;
        DWORD offset, length;
        bool opens;
    };
    // A length of 0 means up to the end of the file. The container is 17 bytes longer than the
    // stream, 8 before and 9 after, so its full size counted from offset 8 ends 8 bytes past the
    // end.
    const Case cases[] = {
        {"the stream exactly", offset, length, true},
        {"from the start of the file", 0, 0, false},
        {"to the end of the file: bytes after the stream are let be", offset, 0, true},
        {"one byte short", offset, length - 1, false},
        {"one byte off", offset + 1, length, false},
        {"past the end of the file", offset, DWORD(container.size()), false},
        {"offset past the end of the file", DWORD(container.size()) + 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), c.offset, c.length, 0);
        EXPECT_EQ(stream != 0, c.opens);
    }

    // The stream in the middle plays its tone.
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), offset, length, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(500);
    // 55 is the bin given to tone() in good_file(); the two must change together.
    EXPECT_EQ(peak_bin(fetch(stream)), 55u);
}

// Damage inside the audio pages fails the pages' checksums. With the
// checksums made right it reaches the decoder; playing it must still end
// without harm, with every bin within 0..1.
TEST_F(StreamFileTest, DamagedAudioPlaysThroughHarmlessly) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        Bytes bytes = good_file();
        std::mt19937 engine(seed);
        const std::vector<size_t> pages = page_offsets(bytes);
        // Pages 0 to 2 stay intact, so the headers survive and the stream can still open once the
        // checksums are right.
        for (size_t p = 3; p < pages.size(); ++p) {
            // An Ogg page starts with 27 fixed bytes, the last of them the number of segments,
            // followed by one length byte per segment. With 17 segments the body starts 44 bytes
            // in. Damage stays behind this point, so the page structure remains readable.
            const size_t body = pages[p] + 27 + bytes[pages[p] + 26];
            const size_t end = p + 1 < pages.size() ? pages[p + 1] : bytes.size();
            // Steps of 1 to 50 bytes scatter the damage over the whole body; the seed fixes both
            // places and values.
            for (size_t i = body; i < end; i += 1 + engine() % 50) bytes[i] = static_cast<unsigned char>(engine());
        }
        const std::string path = temp_path("damaged.ogg");
        write_file(path, bytes);
        // The same damage must be refused while the checksums are still the old ones, which shows
        // that opening verifies them.
        EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0), 0u);
        // Only the bytes in memory are mended here, so the file has to be written again before the
        // next open.
        set_page_checksums(bytes);
        write_file(path, bytes);
        const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
        // The tone lasts one second, so the last half second also covers fetching after the stream
        // has ended.
        for (double ms = 100; ms <= 1500; ms += 100) {
            // The time is absolute and goes on across seeds: seed 1 covers 100 to 1500 ms, seed 2
            // 1600 to 3000 ms. This needs the seeds to count up from 1 without gaps.
            advance_to(1500.0 * (seed - 1) + ms);
            for (float magnitude : fetch(stream)) {
                ASSERT_GE(magnitude, 0.0f);
                ASSERT_LE(magnitude, 1.0f);
            }
        }
    }
}

}  // namespace
}  // namespace bass_test
