// ombrix-make-music: composes, plays and encodes the show's music track.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>

#include <unistd.h>

#include "make_music/arrangement.h"
#include "make_music/track_mixer.h"
#include "make_music/voices.h"
#include "make_music/vorbis_writer.h"

namespace {

// The defaults quoted here are typed by hand and must be kept in step with the starting values in
// main().
constexpr const char* kUsage =
    "usage: ombrix-make-music [options] OUTPUT.ogg\n"
    "\n"
    "Composes the show's music (a ska-style piece with drums, bass, off-beat\n"
    "guitar, organ and horns), renders it at 44.1 kHz stereo and encodes it as\n"
    "Ogg Vorbis. The output is the same on every run.\n"
    "\n"
    "options:\n"
    "  --seconds S   length of the piece before its final chord (default 1110)\n"
    "  --quality Q   Vorbis quality, -0.1 to 1 (default 0.3)\n"
    "  --threads N   rendering threads (default: the number of cores)\n"
    "  --quiet       no progress output\n"
    "  -h, --help    this text\n"
    "  --version     the version\n";

// A fixed seed, not one taken from the clock, is needed for the promise that the output is the
// same on every run.
constexpr uint64_t kPieceSeed = 121004;

// Accepts the text only if strtod consumes all of it: "12x" and an empty string both fail. value
// is overwritten even when the result is false.
bool parse_number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

// Exit status is 0 for success, help and version, 2 for a bad command line, and 1 for an exception
// caught below.
int main(int argc, char** argv)
{
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1. threads
    // is a double so that it can go through number() like the other options; the later cast drops
    // a fraction, so 2.7 becomes 2.
    double seconds = 1110.0, quality = 0.3, threads = std::max(1u, std::thread::hardware_concurrency());
    bool quiet = false;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Reads the value after the current option and steps i past it, so the loop does not take
        // it for the output name. A missing, malformed or out-of-range value ends the program with
        // status 2.
        auto number = [&](double& value, double low, double high) {
            if (i + 1 >= argc || !parse_number(argv[i + 1], value) || value < low || value > high) {
                std::fprintf(stderr, "ombrix-make-music: %s needs a number from %g to %g\n", argument.c_str(), low,
                             high);
                std::exit(2);
            }
            ++i;
        };
        if (argument == "-h" || argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (argument == "--version") {
            std::printf("ombrix-make-music %s\n", OMBRIX_VERSION);
            return 0;
        } else if (argument == "--seconds") {
            number(seconds, 10.0, 7200.0);
        } else if (argument == "--quality") {
            number(quality, -0.1, 1.0);
        } else if (argument == "--threads") {
            number(threads, 1.0, 64.0);
        } else if (argument == "--quiet") {
            // Also rejects a second output name, and a name that begins with a dash.
            quiet = true;
        } else if (argument.starts_with("-") || !output.empty()) {
            std::fprintf(stderr, "ombrix-make-music: unexpected argument '%s'\n\n%s", argument.c_str(), kUsage);
            return 2;
        } else {
            output = argument;
        }
    }
    if (output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    try {
        const Score score = compose(plan_sections(seconds, kPieceSeed));
        VorbisWriter writer(output, kSampleRate, static_cast<float>(quality), "brumlin121004 (ska remix)");
        int shown = -1;
        const bool terminal = isatty(fileno(stderr)) != 0;
        // mix_score runs this callback on the calling thread, in playing order, so the writer and
        // shown need no lock.
        mix_score(score, static_cast<int>(threads),
                  [&](const std::vector<float>& left, const std::vector<float>& right, double done) {
                      writer.write(left, right);
                      // A line that updates in place on a terminal; a few
                      // plain lines in a build log.
                      const int percent = static_cast<int>(done * 100.0);
                      // Progress is printed only when percent / step changes. With a step of 25,
                      // 30% and 49% both give 1 and print once, while 50% gives 2. Since shown
                      // starts at -1, the first block prints.
                      const int step = terminal ? 1 : 25;
                      if (!quiet && percent / step != shown) {
                          shown = percent / step;
                          std::fprintf(stderr, terminal ? "\rombrix-make-music: %3d%%" : "ombrix-make-music: %3d%%\n",
                                       percent);
                      }
                  });
        writer.finish();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!quiet) {
            std::fprintf(stderr, "%sombrix-make-music: wrote %s, %.1f s of music in %.1f s\n", terminal ? "\r" : "",
                         output.c_str(),
                         score.seconds, took);
        }
    } catch (const std::exception& e) {
        // The leading newline moves the message off a progress line that is still being updated in
        // place.
        std::fprintf(stderr, "\nombrix-make-music: %s\n", e.what());
        return 1;
    }
    return 0;
}
