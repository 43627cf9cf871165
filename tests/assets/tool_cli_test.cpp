// The asset tools' command lines: help, refused arguments and failures are
// reported with the right exit status and a message.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// A status of -1 means that the command could not be started or did not exit normally; no case
// expects it.
struct ToolRun {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// The shell runs the command, so arguments are split at spaces. popen passes on only standard
// output, and the added 2>&1 brings the error messages into the same pipe.
ToolRun run_tool(const std::string& command)
{
    ToolRun result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    size_t got = 0;
    // Reads until the tool closes its end. Waiting in pclose first could hang a tool that is
    // blocked on a full pipe.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself, so the code has to be extracted; a
    // tool ended by a signal has none and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// `arguments` is pasted after the tool's path as one string, and `says` need only occur somewhere
// in the combined output.
struct CliCase {
    const char* name;
    const char* tool;
    const char* arguments;
    int status;
    const char* says;
};

class ToolCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(ToolCommandLine, ExitsAndExplains)
{
    const CliCase& c = GetParam();
    const ToolRun r = run_tool(std::string(c.tool) + " " + c.arguments);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
}

// Help exits with 0, a refused command line with 2, and a failure in the work itself with 1. The
// bad block name in embed_bad_name counts among the failures with 1. The paths under /nonexistent
// make opening or creating a file fail without any preparation on disk.
INSTANTIATE_TEST_SUITE_P(
    Tools, ToolCommandLine,
    ::testing::Values(
        CliCase{"images_help", MAKE_IMAGES, "--help", 0, "usage: ombrix-make-images"},
        CliCase{"images_no_arguments", MAKE_IMAGES, "", 2, "usage:"},
        CliCase{"images_unknown_option", MAKE_IMAGES, "--fast", 2, "usage:"},
        CliCase{"images_missing_directory", MAKE_IMAGES, "/nonexistent/ombrix/dir", 1,
                "cannot create /nonexistent/ombrix/dir/image-a.pcx.part"},
        CliCase{"music_help", MAKE_MUSIC, "-h", 0, "usage: ombrix-make-music"},
        CliCase{"music_no_output", MAKE_MUSIC, "--seconds 20", 2, "usage:"},
        CliCase{"music_bad_number", MAKE_MUSIC, "--seconds soon out.ogg", 2, "--seconds needs a number"},
        CliCase{"music_number_out_of_range", MAKE_MUSIC, "--quality 3 out.ogg", 2, "--quality needs a number"},
        CliCase{"music_two_outputs", MAKE_MUSIC, "a.ogg b.ogg", 2, "unexpected argument 'b.ogg'"},
        CliCase{"music_unwritable", MAKE_MUSIC, "--seconds 10 /nonexistent/ombrix/m.ogg", 1,
                "cannot create /nonexistent/ombrix/m.ogg.part"},
        CliCase{"embed_help", EMBED_BLOCKS, "--help", 0, "usage: ombrix-embed-blocks"},
        CliCase{"embed_too_few", EMBED_BLOCKS, "out.cpp x.h", 2, "usage:"},
        CliCase{"embed_bad_name", EMBED_BLOCKS, "out.cpp x.h 9x=/dev/null", 1, "C identifier"},
        CliCase{"embed_missing_file", EMBED_BLOCKS, "out.cpp x.h x=/nonexistent/ombrix/file", 1,
                "cannot open /nonexistent/ombrix/file"},
        CliCase{"icon_help", MAKE_ICON, "--help", 0, "usage: ombrix-make-icon"},
        CliCase{"icon_no_output", MAKE_ICON, "", 2, "ending in .ico or .png"},
        CliCase{"icon_other_format", MAKE_ICON, "--output icon.bmp", 2, "ending in .ico or .png"},
        CliCase{"icon_png_without_size", MAKE_ICON, "--output icon.png", 2, "a PNG file needs --size"},
        CliCase{"icon_size_for_ico", MAKE_ICON, "--size 32 --output icon.ico", 2, "--size is for PNG files only"},
        CliCase{"icon_size_too_small", MAKE_ICON, "--size 8 --output icon.png", 2, "--size needs a number from 16"},
        CliCase{"icon_size_not_a_number", MAKE_ICON, "--size 48px --output icon.png", 2, "not '48px'"},
        CliCase{"icon_unwritable", MAKE_ICON, "--size 48 --output /nonexistent/ombrix/icon.png", 1,
                "cannot create /nonexistent/ombrix/icon.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, the
// same as an empty file, so callers must check the size themselves.
std::string contents(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string data;
    if (file != nullptr) {
        std::array<char, 65536> buffer{};
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
            data.append(buffer.data(), got);
        }
        std::fclose(file);
    }
    return data;
}

// Both runs differ only in the thread count and the output name, and write to the working
// directory under separate names so that neither replaces the other's file.
TEST(MusicGenerator, WritesTheSameFileWhateverTheNumberOfThreads)
{
    // Blocks are rendered in parallel; the result must not depend on which
    // worker finished first.
    const ToolRun one = run_tool(std::string(MAKE_MUSIC) + " --quiet --seconds 20 --threads 1 one-thread.ogg");
    const ToolRun three = run_tool(std::string(MAKE_MUSIC) + " --quiet --seconds 20 --threads 3 three-threads.ogg");
    // A failed run stops the test here with the tool's own message, before its file is compared.
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(three.status, 0) << three.output;
    const std::string a = contents("one-thread.ogg"), b = contents("three-threads.ogg");
    // Without this floor two missing files would both read as empty strings and pass as equal.
    EXPECT_GT(a.size(), 100000u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a mismatch.
    EXPECT_TRUE(a == b) << "the two files differ";
    std::remove("one-thread.ogg");
    std::remove("three-threads.ogg");
}

}  // namespace
