// Writes the fuzzers' seed corpus: short Ogg Vorbis files from our encoder,
// short files of every other format from ffmpeg (when it is installed) and
// small PCX pictures from our writer, each whole, cut short and with a few
// bits flipped.
// Usage: make_seed_corpus MUSIC_DIR PICTURE_DIR FORMATS_DIR
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pcx/pcx_writer.h"
#include "tests/bass/ogg_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kFlippedCopies = 4;

// Ends the program with status 1 on any failure. The result of fclose counts too, since buffered
// bytes may reach the disk only then.
void write(const std::filesystem::path& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_seed_corpus: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The file, then cut at a quarter, half and three quarters, then with a few
// bits flipped past `keep` (a header the variants leave alone).
void write_variants(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes, size_t keep,
                    std::mt19937& random) {
    write(folder / (name + ".whole"), bytes);
    for (int quarter = 1; quarter < 4; ++quarter) {
        // Multiplying before dividing keeps the cuts close to the true quarters: 10 bytes are cut
        // to 2, 5 and 7.
        write(folder / (name + ".cut" + std::to_string(quarter)), Bytes(bytes.begin(), bytes.begin() + long(bytes.size() * quarter / 4)));
    }
    // Nothing lies past the kept header, and the modulus below would be zero.
    if (bytes.size() <= keep) return;
    for (int copy = 0; copy < kFlippedCopies; ++copy) {
        Bytes flipped = bytes;
        // The four copies get 1, 3, 5 and 7 flips. Positions are drawn independently, so two flips
        // may hit the same byte, or even undo each other.
        for (int bit = 0; bit < 1 + copy * 2; ++bit) {
            // Lands between keep and the last byte, so the first keep bytes stay as they were.
            const size_t at = keep + random() % (bytes.size() - keep);
            flipped[at] ^= static_cast<unsigned char>(1u << (random() % 8));
        }
        write(folder / (name + ".flip" + std::to_string(copy)), flipped);
    }
}

struct MusicSeed {
    int channels;
    int rate;
    double seconds;
};

// Each channel carries its own multiple of 440 Hz, so the channels differ: the third one of a seed
// sounds at 1320 Hz. The frame count is seconds times rate, 22050 for half a second at 44100.
void write_music(const std::filesystem::path& folder, std::mt19937& random) {
    const MusicSeed seeds[] = {{1, 8000, 0.3}, {2, 22050, 0.25}, {2, 44100, 0.5}, {3, 44100, 0.2}, {2, 48000, 0.2}, {8, 32000, 0.1}};
    for (const MusicSeed& seed : seeds) {
        const double hz = 440.0;
        const Bytes bytes = bass_test::encode_vorbis(seed.channels, seed.rate, size_t(seed.seconds * seed.rate),
                                                    [&](int channel, size_t frame) {
                                                        return float(0.5 * std::sin(2 * M_PI * hz * (channel + 1) * frame / seed.rate));
                                                    });
        const std::string name = "tone-" + std::to_string(seed.channels) + "ch-" + std::to_string(seed.rate);
        // The flips land anywhere: the identification page is 58 bytes.
        write_variants(folder, name, bytes, 0, random);
        // A second set whose flips fall only in the latter half, so the headers at the front stay
        // intact and damage gets as far as the audio packets.
        write_variants(folder, name + "-audio", bytes, bytes.size() / 2, random);
    }
}

// ffmpeg's encoders make the files of the formats our own tools do not write.
struct FormatSeed {
    // Becomes the stem of the seed's file names.
    const char* name;
    const char* options;  // ffmpeg's output options
};

// Without ffmpeg this returns normally, so the run still succeeds with the other seeds. Once
// ffmpeg is found, a single failing encoder ends the program.
void write_formats(const std::filesystem::path& folder, std::mt19937& random) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        std::fputs("make_seed_corpus: no ffmpeg, so no seeds of the formats besides Ogg Vorbis\n", stderr);
        return;
    }
    const FormatSeed seeds[] = {
        {"mp3-44100-stereo", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 64k -f mp3"},
        {"mp3-22050-mono-id3", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 32k -metadata title=seed -f mp3"},
        {"mp3-8000-vbr", "-ar 8000 -ac 1 -c:a libmp3lame -q:a 6 -f mp3"},
        {"mp2-48000", "-ar 48000 -ac 2 -c:a mp2 -b:a 64k -f mp2"},
        {"flac-16", "-ar 44100 -ac 2 -c:a flac -f flac"},
        {"flac-24-mono", "-ar 96000 -ac 1 -c:a flac -sample_fmt s32 -f flac"},
        {"oga-flac", "-ar 22050 -ac 2 -c:a flac -f ogg"},
        {"opus-stereo", "-ar 48000 -ac 2 -c:a libopus -b:a 24k -f ogg"},
        {"opus-6ch", "-ar 48000 -ac 6 -c:a libopus -b:a 64k -f ogg"},
        {"wav-s16", "-ar 8000 -ac 2 -c:a pcm_s16le -f wav"},
        {"wav-s24-ext", "-ar 48000 -ac 1 -c:a pcm_s24le -f wav"},
        {"wav-f64-6ch", "-ar 8000 -ac 6 -c:a pcm_f64le -f wav"},
        {"wav-u8", "-ar 8000 -ac 1 -c:a pcm_u8 -f wav"},
        {"aiff-s16", "-ar 8000 -ac 2 -c:a pcm_s16be -f aiff"},
        {"aifc-sowt", "-ar 8000 -ac 1 -c:a pcm_s16le -f aiff"},
        {"aifc-fl32", "-ar 8000 -ac 2 -c:a pcm_f32be -f aiff"},
    };
    // One file serves every seed in turn, which -y lets ffmpeg overwrite. It has no extension to
    // tell the format by, so each seed's options must name one with -f.
    const std::filesystem::path scratch = folder / "ffmpeg-output";
    for (const FormatSeed& seed : seeds) {
        const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:duration=0.3 " +
                                    std::string(seed.options) + " '" + scratch.string() + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "make_seed_corpus: ffmpeg could not write %s\n", seed.name);
            std::exit(1);
        }
        std::ifstream in(scratch, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        write_variants(folder, seed.name, bytes, 0, random);
    }
    // The scratch file sits in the corpus folder itself and would otherwise be taken for a seed.
    std::filesystem::remove(scratch);
}

// The picture fuzzer's four parameter bytes: width, height and the share of
// the store's capacity (see picture_fuzzer.cpp).
Bytes picture_input(int width, int height, int capacity_share, const Bytes& pcx) {
    // The fuzzer reads these two bytes as a signed 16-bit number and divides it by 32, so the
    // width is scaled up here and must stay below 1024. Width 100 becomes 3200, stored low byte
    // first as 0x80, 0x0C. The height is read back as a signed byte, so it must not pass 127.
    const uint16_t w = static_cast<uint16_t>(width * 32);
    Bytes input = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(height),
                   static_cast<unsigned char>(capacity_share)};
    input.insert(input.end(), pcx.begin(), pcx.end());
    return input;
}

void write_pictures(const std::filesystem::path& folder, std::mt19937& random) {
    const int sizes[][2] = {{16, 4}, {64, 8}, {100, 3}};
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        std::vector<uint8_t> samples(size_t(width) * height);
        // Four equal samples and then three random ones give the run-length coding both runs and
        // single values. 200 is above 191, where PCX needs a count byte even for a lone sample.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i % 7 < 4 ? 200 : random() % 256);
        PcxLayout layout;
        layout.width = uint16_t(width);
        layout.height = uint16_t(height);
        // Rounds up to an even number, as PCX asks of its line length; the widths above are even
        // already.
        layout.bytes_per_line = uint16_t(width + width % 2);
        layout.resolution = 72;
        const std::vector<uint8_t> pcx = write_pcx(layout, samples);
        const std::string name = "pcx-" + std::to_string(width) + "x" + std::to_string(height);
        // Share 255 gives a store of exactly width times height cells. Keeping 4 bytes shields the
        // parameters from the flips, so those damage only the PCX data.
        write_variants(folder, name, picture_input(width, height, 255, Bytes(pcx.begin(), pcx.end())), 4, random);
        // Share 100 makes the store too small for the picture: 16x4 needs 64 cells and gets 64 *
        // 100 / 255 = 25.
        write(folder / (name + ".small-store"), picture_input(width, height, 100, Bytes(pcx.begin(), pcx.end())));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Usage: make_seed_corpus MUSIC_DIR PICTURE_DIR FORMATS_DIR\n", stderr);
        return 64;
    }
    // The fixed seed gives the same flips on each run. The three writers draw from this one
    // generator in turn, so reordering them or adding a seed changes the variants that follow. The
    // ffmpeg seeds come last, so their absence leaves the others unchanged.
    std::mt19937 random(20261215);
    const std::filesystem::path music = argv[1], picture = argv[2], formats = argv[3];
    std::filesystem::create_directories(music);
    std::filesystem::create_directories(picture);
    std::filesystem::create_directories(formats);
    write_music(music, random);
    write_pictures(picture, random);
    write_formats(formats, random);
    return 0;
}
