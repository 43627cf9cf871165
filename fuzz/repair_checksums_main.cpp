// Copies an Ogg file with every page's checksum made right, as the music
// fuzzer does with its inputs (for playing the corpus through the show).
// Usage: ombrix_ogg_repair_checksums INPUT OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ogg_repair.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: ombrix_ogg_repair_checksums INPUT OUTPUT\n", stderr);
        return 64;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "ombrix_ogg_repair_checksums: cannot read %s\n", argv[1]);
        return 66;
    }
    fuzz::repair_page_checksums(bytes);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "ombrix_ogg_repair_checksums: cannot write %s\n", argv[2]);
        return 73;
    }
    return 0;
}
