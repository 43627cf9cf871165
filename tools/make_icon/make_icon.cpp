// ombrix-make-icon: draws the application icon and writes it as a .ico file with
// 16, 32 and 48 pixel images.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/make_icon/ico_file.h"
#include "tools/make_icon/icon_picture.h"

namespace {

void print_usage(std::FILE* to)
{
    std::fputs(
        "usage: ombrix-make-icon --output FILE.ico\n"
        "Draws the ombrix application icon (16, 32 and 48 pixels, 32-bit with\n"
        "alpha) and writes it to FILE.ico.\n",
        to);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            print_usage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
            output = argv[++i];
            continue;
        }
        std::fprintf(stderr, "ombrix-make-icon: unexpected argument '%s'\n", argv[i]);
        print_usage(stderr);
        return 2;
    }
    if (output.empty()) {
        print_usage(stderr);
        return 2;
    }
    try {
        std::vector<icon::IconImage> images;
        for (int size : {16, 32, 48}) images.push_back({size, icon::draw_icon(size)});
        const std::vector<uint8_t> bytes = icon::encode_ico(images);
        std::FILE* file = std::fopen(output.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "ombrix-make-icon: cannot create %s: %s\n", output.c_str(), std::strerror(errno));
            return 1;
        }
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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
