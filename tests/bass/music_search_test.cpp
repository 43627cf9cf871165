// Where the program's own music file is opened from: the current folder
// first, then the folders the executables name (beside the executable and
// ../share/ombrix/ from there); names with a folder and files chosen with
// --music are opened as given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bass/files/music_file.h"
#include "platform/bass/files/music_search.h"
#include "tests/bass/bass_test_support.h"

namespace bass_test {
namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "the-programs-own.ogg";

// A scratch tree: work/ (the current folder during the test), first/ and
// second/ (searched in that order). Every file made is a one-second tone of
// its own bin, so the spectrum tells which file played.
class MusicSearchTest : public VirtualOutputTest {
protected:
    // The base class sets up first. Anything left under search/ by an earlier run is wiped, since
    // a stray file there could win a search and change a result.
    void SetUp() override {
        VirtualOutputTest::SetUp();
        root_ = fs::path(temp_path("search"));
        fs::remove_all(root_);
        for (const char* folder : {"work", "first", "second"}) fs::create_directories(root_ / folder);
        // The current folder belongs to the whole process, so it is remembered here and given back
        // in TearDown.
        previous_ = fs::current_path();
        fs::current_path(root_ / "work");
    }

    // Steps out of work/ before deleting the tree that holds it. The folders, the chosen file and
    // the report name are set by free functions rather than per stream, so they are cleared for
    // the tests that follow.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(root_);
        bass::search_music_in({});
        bass::use_music_file(nullptr, 0.0);
        bass::report_music_failures(nullptr);
        VirtualOutputTest::TearDown();
    }

    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    // Encodes to tone.ogg and then moves that file into place, so the source name is free for the
    // next call. A rename replaces a file already at the target, but works only within one
    // filesystem.
    void put_tone(const std::string& relative, double bin) {
        const std::string made = write_vorbis("tone.ogg", 2, 44100, 1.0, tone(bin, 0.5));
        fs::create_directories(fs::path(at(relative)).parent_path());
        fs::rename(made, at(relative));
    }

    std::vector<std::string> searched() const { return {at("first"), at("second")}; }

    fs::path root_;
    fs::path previous_;
};

TEST_F(MusicSearchTest, TheCurrentFolderFirstThenEachFolderInTurn) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // under the scratch tree
        std::string asked;
        std::string opened;  // under the scratch tree, or as asked when it starts with '='
    };
    // Nothing creates elsewhere/, so this path does not exist. Its case puts a file of the same
    // name in first/, which would be found if absolute names were searched by their last part.
    const std::string absolute_missing = at("elsewhere/" + std::string(kName));
    // Files are made together with their parent folders, so "work/x.ogg/inside" turns x.ogg itself
    // into a folder.
    const Case cases[] = {
        {"in the current folder and in both", {"work/x.ogg", "first/x.ogg", "second/x.ogg"}, "x.ogg", "=x.ogg"},
        {"in both folders: the first", {"first/x.ogg", "second/x.ogg"}, "x.ogg", "first/x.ogg"},
        {"in the second folder only", {"second/x.ogg"}, "x.ogg", "second/x.ogg"},
        {"nowhere: the name as asked", {}, "x.ogg", "=x.ogg"},
        {"a folder of that name in the current folder still comes first", {"work/x.ogg/inside", "first/x.ogg"},
         "x.ogg", "=x.ogg"},
        {"a relative name with a folder is not searched", {"first/sub/x.ogg"}, "sub/x.ogg", "=sub/x.ogg"},
        {"an absolute name is not searched", {"first/" + std::string(kName)}, absolute_missing,
         "=" + absolute_missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the contents go: work/ has to stay because it is the current folder.
        for (const char* folder : {"work", "first", "second"}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(root_ / folder)) fs::remove_all(entry);
        }
        for (const std::string& file : c.files) {
            fs::create_directories(fs::path(at(file)).parent_path());
            // One letter is enough, as only names are compared here and nothing is decoded. The
            // temporary stream closes at the end of the statement, so the file is complete before
            // the lookup.
            std::ofstream(at(file)) << "x";
        }
        // "=x.ogg" expects the bare "x.ogg", while "first/x.ogg" expects the full path under
        // root_.
        const std::string expected = c.opened[0] == '=' ? c.opened.substr(1) : at(c.opened);
        EXPECT_EQ(bass::locate_music(c.asked, searched()), expected);
    }
    // With no folders to search, a name found nowhere comes back unchanged.
    EXPECT_EQ(bass::locate_music("x.ogg", {}), "x.ogg");
}

TEST_F(MusicSearchTest, TheProgramsFileOpensFromAFolderAndTheCurrentFolderStillWins) {
    put_tone("second/" + std::string(kName), 40);
    bass::search_music_in(searched());
    HSTREAM stream = BASS_StreamCreateFile(FALSE, kName, 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    // Half a second into a one-second tone, the 2048-frame window (about 46 ms) holds nothing but
    // that tone.
    advance_to(500);
    EXPECT_EQ(peak_bin(fetch(stream)), 40u);

    // The file in second/ stays and search_music_in is not called again, so the new file can win
    // only if the search is made at each open.
    put_tone("work/" + std::string(kName), 24);
    stream = BASS_StreamCreateFile(FALSE, kName, 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    // The second stream began at 500 ms, so this too reads it half a second in.
    advance_to(1000);
    EXPECT_EQ(peak_bin(fetch(stream)), 24u);
}

TEST_F(MusicSearchTest, AChosenFileIsOpenedAsGivenAndAMissingOneIsReportedByItsOwnName) {
    // Both names exist in first/. Searching for the chosen file, or falling back to the program's
    // own, would open a stream and fail the checks below.
    put_tone("first/" + std::string(kName), 40);
    put_tone("first/chosen.ogg", 40);
    bass::search_music_in(searched());
    bass::report_music_failures("ombrix");
    bass::use_music_file("chosen.ogg", 1.0);
    ::testing::internal::CaptureStderr();
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, kName, 0, 0, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ombrix: music file chosen.ogg: " + std::string(std::strerror(ENOENT)) + "; the show runs without music\n");
    EXPECT_EQ(stream, 0u);
}

TEST_F(MusicSearchTest, WithoutFoldersOnlyTheCurrentFolderCounts) {
    // The file is there, but this test names no folders, so the open has to fail.
    put_tone("first/" + std::string(kName), 40);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, kName, 0, 0, 0), 0u);
}

// Vectors compare in order, so the executable's own folder must come first. The second path is
// expected with its ".." resolved: /opt/ombrix/ombrix gives /opt/share/ombrix, whatever the
// executable's folder is called.
TEST(MusicFoldersBeside, TheExecutablesFolderAndShareOmbrixBesideIt) {
    using Folders = std::vector<std::string>;
    EXPECT_EQ(bass::music_folders_beside("/usr/bin/ombrix"), (Folders{"/usr/bin", "/usr/share/ombrix"}));
    EXPECT_EQ(bass::music_folders_beside("/tmp/unpacked/usr/bin/ombrix-capture"),
              (Folders{"/tmp/unpacked/usr/bin", "/tmp/unpacked/usr/share/ombrix"}));
    EXPECT_EQ(bass::music_folders_beside("/opt/ombrix/ombrix"), (Folders{"/opt/ombrix", "/opt/share/ombrix"}));
}

}  // namespace
}  // namespace bass_test
