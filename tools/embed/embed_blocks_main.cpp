// ombrix-embed-blocks: turns files into a C++ source that defines them as
// byte arrays, for compiling data into a program.
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files.h"
#include "embed/embed_source.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrix-embed-blocks OUTPUT.cpp INCLUDE NAME=FILE...\n"
    "       ombrix-embed-blocks --help | --version\n"
    "\n"
    "Writes OUTPUT.cpp, which includes the header INCLUDE and defines for each\n"
    "NAME=FILE\n"
    "  extern const unsigned char NAME[];        the bytes of FILE\n"
    "  extern const int32_t NAME_size;           their number\n"
    "NAME must be a C identifier.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("ombrix-embed-blocks %s\n", OMBRIX_VERSION);
        return 0;
    }
    // The least is the program name, OUTPUT.cpp, INCLUDE and one NAME=FILE. Wrong usage ends with
    // 2, a failure during the work with 1.
    if (argc < 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        std::vector<EmbeddedBlock> blocks;
        for (int i = 3; i < argc; ++i) {
            const std::string argument = argv[i];
            // Splits at the first '=', so the file name may contain more of them: data=a=b.bin
            // gives the name data and the file a=b.bin. A missing '=' needs its own test, because
            // substr(0, npos) would take the whole argument as the name.
            const size_t equals = argument.find('=');
            if (equals == std::string::npos || !is_identifier(argument.substr(0, equals))) {
                throw std::runtime_error("expected NAME=FILE with a C identifier as NAME, got '" + argument + "'");
            }
            blocks.push_back({argument.substr(0, equals), read_file(argument.substr(equals + 1))});
        }
        // The output is written only after every input has been read and the source text is
        // complete, so a bad argument or an unreadable file leaves an existing output as it was.
        write_file(argv[1], embed_source(argv[2], blocks));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrix-embed-blocks: %s\n", e.what());
        return 1;
    }
    return 0;
}
