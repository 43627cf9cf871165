// ombrix-make-icon: draws the application icon and writes it as a .ico file
// with 16, 32 and 48 pixel images, or as a PNG file of one size.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/make_icon/ico_file.h"
#include "tools/make_icon/icon_picture.h"
#include "tools/make_icon/png_file.h"

namespace {

// The usage text and the --size message spell this limit out, so they must change with it.
constexpr int kLargestPng = 1024;

void print_usage(std::FILE* to)
{
    std::fputs(
        "usage: ombrix-make-icon --output FILE.ico\n"
        "       ombrix-make-icon --size N --output FILE.png\n"
        "       ombrix-make-icon --help | --version\n"
        "Draws the ombrix application icon and writes it to FILE.ico (16, 32 and\n"
        "48 pixels, 32-bit with alpha) or to FILE.png (N x N pixels, 8-bit RGBA,\n"
        "N from 16 to 1024).\n",
        to);
}

// The length is compared first, because text.size() - length would wrap around for a shorter text.
// Case matters: a name ending in .ICO does not match .ico.
bool ends_with(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// Returns the exit status for wrong usage, so that main can report and leave in one statement.
// Failures while drawing or writing end with 1 instead.
int bad_usage(const std::string& message)
{
    std::fprintf(stderr, "ombrix-make-icon: %s\n", message.c_str());
    print_usage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output;
    // 0 means that no --size was given; accepted sizes start at 16, so the two cannot be confused.
    int size = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            print_usage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("ombrix-make-icon %s\n", OMBRIX_VERSION);
            return 0;
        }
        // An option that comes last, without its value, fails this test and is reported as an
        // unexpected argument. When an option is repeated, the last value counts.
        if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
            output = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character it cannot use, so "48px" leaves end at the p. An
            // empty argument also leaves end at the terminator and needs its own test. Numbers too
            // large for long come back as the type's limit and fail the range check.
            if (*argv[i] == '\0' || *end != '\0' || value < 16 || value > kLargestPng) {
                return bad_usage(std::string("--size needs a number from 16 to 1024, not '") + argv[i] + "'");
            }
            size = static_cast<int>(value);
            continue;
        }
        return bad_usage(std::string("unexpected argument '") + argv[i] + "'");
    }
    // Without --output the name is still empty and matches neither ending, so a missing option is
    // reported here too.
    const bool png = ends_with(output, ".png");
    if (!png && !ends_with(output, ".ico")) {
        return bad_usage("--output needs a file name ending in .ico or .png");
    }
    // True when just one of the two holds: a PNG without a size, or a size with an icon file.
    if (png != (size != 0)) {
        return bad_usage(png ? "a PNG file needs --size" : "--size is for PNG files only");
    }
    try {
        std::vector<uint8_t> bytes;
        if (png) {
            bytes = icon::encode_png(size, icon::draw_icon(size));
        } else {
            std::vector<icon::IconImage> images;
            for (int ico_size : {16, 32, 48}) images.push_back({ico_size, icon::draw_icon(ico_size)});
            bytes = icon::encode_ico(images);
        }
        // Opened only once all bytes exist, so an exception from drawing or encoding leaves an
        // existing file untouched.
        std::FILE* file = std::fopen(output.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "ombrix-make-icon: cannot create %s: %s\n", output.c_str(), std::strerror(errno));
            return 1;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Closing comes before the removal, since Windows does not normally delete a file that is
        // still open.
        if (std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "ombrix-make-icon: cannot write %s\n", output.c_str());
            std::remove(output.c_str());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ombrix-make-icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
