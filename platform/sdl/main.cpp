// The entry point of the native show: the command line, then the show, which
// gets the module instance and whose result becomes the exit status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/api/win32_api.h"
#include "platform/bass/files/music_file.h"
#include "platform/bass/live/listen.h"
#include "platform/common/huge_pages.h"
#include "platform/emulated/gentle_presentation.h"
#include "platform/emulated/hooks.h"
#include "platform/emulated/row_loops_choice.h"
#include "platform/sdl/video.h"
#include "platform/sdl/viewing_choice_store.h"
#include "platform/sdl/warning_window.h"
#include "show/images/sample_stores.h"
#include "show/resources/resource_ids.h"
#include "show/run/show_state.h"

namespace {

// Returned by usage_error for a bad command line, and directly when the row loops asked for in the
// environment are refused.
constexpr int kStatusUsage = 64;
constexpr int kStatusNoChoice = 1;  // as for a dialog left without OK

// Only --listen=help ends with this; with any other source, a missing sound server does not stop
// the show.
constexpr int kStatusNoSoundServer = 69;

// The raw string needs its own delimiter: the text contains a closing parenthesis followed by a
// quote (after "flashing"), which would end a plain R"(...)" literal there. The exit statuses
// listed at its end repeat the constants above and kNoDisplayExitStatus, so a change to one has to
// be made in both places.
constexpr char kUsage[] = R"usage(Usage: ombrix [--gentle | --as-made] [--music FILE | --listen[=SOURCE]]
  or:  ombrix --listen=help | --help | --version

Runs the show: the settings dialog, then the show full screen or in a window.
It plays the music file (brumlin121004-skavremix.ogg) of the current folder,
or else the one beside the executable or in ../share/ombrix/ from there (where
a package installs it).

PHOTOSENSITIVITY WARNING: as made, the show flashes. Every frame flips between
a grey and a red picture and the brightness jumps with the music: measured at
60 frames a second, up to 20 general and 22 red flashes in a second (11 and 14
in a typical second), where three is the safe limit.
It can trigger seizures in people with photosensitive epilepsy. Watch it with
--gentle unless you know it is safe for you.

Before its first start the show says so in a window of its own and asks how
to watch it: "Watch gently" or "Watch as made (flashing)" (Escape or closing
the window leaves, status 1). The answer is remembered in
$XDG_CONFIG_HOME/ombrix/viewing-choice (~/.config/ombrix/viewing-choice
without XDG_CONFIG_HOME), and later starts go straight to the settings
dialog. To be asked again, delete that file.

  --gentle      watch gently this time, without the warning: every pixel
                follows the show's pictures smoothed over about half a second,
                so the flicker shows as a rose tint and the brightness
                breathes instead of jumping, and no point is shown as a
                saturated red (the reddest moments paler): over the whole
                show at 30, 60, 75 and 144 fps, at most one flash of
                brightness a second and no red flash, red read the
                strictest way. The show is the same.
  --as-made     watch as made (flashing) this time, without the warning
  --music FILE  play this music file instead of the show's own; the picture
                follows it. Its format is told from its content, whatever
                its name: MP3, MP2, MP1, Ogg Vorbis, Ogg Opus, FLAC (also in
                Ogg), WAV (8/16/24/32-bit, float) or AIFF/AIFF-C. A file that
                cannot be played is reported on stderr and the show runs
                without music; one shorter than the show (1,095 s) leaves the
                picture dark once it ends.
  --listen[=SOURCE]
                the picture follows what a sound source hears now instead of
                the music file, through PulseAudio (or PipeWire): without
                SOURCE what the desktop plays (the monitor of the default
                output), with "mic" the default input, else the source of
                that name. Nothing is played back; the picture follows the
                sound some 50 ms late. Any music drives the flicker: the
                warning above holds for it too. Without a sound server or
                such a source one line says so and the show runs without
                music; the show's length and loop are the same.
  --listen=help list the sound server's sources and exit (69 without one)
  --help        print this and exit
  --version     print the version and exit

Diagnostic: OMBRIX_ROW_LOOPS=sse2, avx2, avx512 or avx512vbmi runs the row
loops (pixel conversion, composition, gentle smoothing) built for that
instruction set instead of the fastest this processor has; one it lacks is
refused (status 64).

Keys: Enter starts the show from the dialog, Escape leaves it; in the show
Pause toggles the frame counter and Escape ends the show.

Exit status: 0 after Escape or the show's end, 1 when the dialog or the
warning was left without a choice, 2 when the audio library has another version, 3 when there is no
display (the video drivers that show nothing, offscreen and dummy, are only
used when named in SDL_VIDEODRIVER), 64 for a bad command line, 69 for
--listen=help without a sound server.
)usage";

// Prints one line on stderr and hands back the status, so that main can report and leave in a
// single return statement.
int usage_error(const std::string& message)
{
    std::fprintf(stderr, "ombrix: %s (see --help)\n", message.c_str());
    return kStatusUsage;
}

// The remembered answer to the warning, or the warning itself (whose answer
// is then remembered); none when the viewer left it.
std::optional<sdl::ViewingChoice> viewing_choice()
{
    // The path is empty when the environment names no folder to keep the choice in. Nothing is
    // remembered then, and the warning is asked on each start that does not name a choice.
    const std::string path = sdl::viewing_choice_path();
    if (const std::optional<sdl::ViewingChoice> remembered = sdl::read_viewing_choice(path)) {
        return remembered;
    }
    // Leaving the warning gives no value and writes nothing, so the next start asks again.
    const std::optional<sdl::ViewingChoice> chosen = sdl::ask_viewing_choice();
    if (chosen) {
        std::string error;
        // A failed write costs only the memory of the answer: it is reported, and the choice still
        // holds for this start.
        if (!sdl::write_viewing_choice(path, *chosen, error)) {
            std::fprintf(stderr, "ombrix: the choice is not remembered, the warning comes again next time: %s\n",
                         error.c_str());
        }
    }
    return chosen;
}

}  // namespace

int main(int argc, char** argv)
{
    // Null means the option was not given. For listen this differs from an empty string, which
    // stands for --listen without a source. Both pointers lead into argv, which lives as long as
    // the process, so nothing has to be copied or freed.
    const char* music = nullptr;
    const char* listen = nullptr;
    std::optional<sdl::ViewingChoice> choice;  // from the command line, for this start only
    // Arguments are handled strictly from left to right, and the first one that ends the program
    // decides the status: "--help --bogus" prints the help and returns 0, while "--bogus --help"
    // returns 64.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("ombrix %s\n", OMBRIX_VERSION);
            return 0;
        }
        if (argument == "--gentle" || argument == "--as-made") {
            const sdl::ViewingChoice named =
                argument == "--gentle" ? sdl::ViewingChoice::gentle : sdl::ViewingChoice::as_made;
            // Naming the same choice twice is accepted; only two different ones are refused.
            if (choice && *choice != named) {
                return usage_error("--gentle and --as-made exclude each other");
            }
            choice = named;
            continue;
        }
        // rfind with position 0 tests for a prefix: "--listen=mic" matches, "--listening" does not
        // and ends as an unknown argument. The source is taken from argv[i] and not from argument,
        // because that string is destroyed at the end of each turn of the loop.
        if (argument == "--listen" || argument.rfind("--listen=", 0) == 0) {
            listen = argument == "--listen" ? "" : argv[i] + std::strlen("--listen=");
            continue;
        }
        // Everything but --music has been dealt with above, so whatever does not match here is
        // unknown.
        if (argument != "--music" && argument.rfind("--music=", 0) != 0) {
            return usage_error("unknown argument " + argument);
        }
        // "--music FILE" or "--music=FILE"
        music = argument == "--music" ? (i + 1 < argc ? argv[++i] : "") : argv[i] + std::strlen("--music=");
        // Both spellings meet here: "--music" as the last argument and "--music=" each give an
        // empty string. In the two-word form ++i has already consumed the next argument, whatever
        // it looks like, so "--music --gentle" takes "--gentle" as the file name.
        if (*music == '\0') {
            return usage_error("--music needs a file");
        }
    }
    // An empty string means that the choice was accepted. The check follows the parsing, so --help
    // and --version work whatever the variable holds, but --listen=help is refused along with the
    // show.
    if (const std::string refused = emulated::choose_row_loops_from_environment(); !refused.empty()) {
        std::fprintf(stderr, "ombrix: %s\n", refused.c_str());
        return kStatusUsage;
    }
    // Tested after the loop, so the order of the two options does not matter. An option given
    // twice does not conflict with itself; its last value counts.
    if (music && listen) {
        return usage_error("--music and --listen exclude each other");
    }
    // Handled before ensure_video, which ends the process when there is no display, so the sources
    // can be listed from a plain terminal as well. The listing goes to stdout and the error to
    // stderr, which keeps piped output free of messages.
    if (listen && std::strcmp(listen, "help") == 0) {
        std::string listing;
        std::string error;
        if (!bass::list_sound_sources(listing, error)) {
            std::fprintf(stderr, "ombrix: no sound server to list the sources of: %s\n", error.c_str());
            return kStatusNoSoundServer;
        }
        std::fputs(listing.c_str(), stdout);
        return 0;
    }
    // Without a display, say so before the show spends time on its pictures.
    ensure_video();
    // A choice from the command line skips viewing_choice altogether: the remembered answer is
    // neither read nor replaced. Otherwise the warning may open a window here, which is why video
    // has to be running by now.
    if (!choice) {
        choice = viewing_choice();
        if (!choice) {
            return kStatusNoChoice;
        }
    }
    // choice holds a value on every path that gets here, so it can be dereferenced. This and the
    // settings below have to be made before run_show, which does not return until the show is
    // over.
    emulated::set_gentle_presentation(*choice == sdl::ViewingChoice::gentle);
    bass::report_music_failures("ombrix");
    bass::search_music_beside_executable();
    if (music) {
        // The length is passed in seconds; dividing by 1000.0 instead of 1000 keeps the fraction
        // of a second.
        bass::use_music_file(music, kShowLengthMs / 1000.0);
    }
    // Tests the pointer and not the text: an empty source is a valid request, for what the desktop
    // plays.
    if (listen) {
        bass::listen_to(listen);
    }
    // Test switch: the settings dialog offers its fullscreen box, which the
    // dialog keeps disabled, so a test can untick it and run the show windowed.
    if (const char* enable = std::getenv("OMBRIX_SDL_ENABLE_FULLSCREEN_BOX"); enable != nullptr &&
                                                                            std::strcmp(enable, "1") == 0) {
        emulated::enable_dialog_control(IDC_FULLSCREEN);
    }
    // The start-up decode writes some 44 MB into the picture stores for the
    // first time: in 2 MB pages that takes a few page faults, not thousands.
    advise_huge_pages(&image_a, sizeof image_a);
    advise_huge_pages(&image_b, sizeof image_b);
    return run_show(GetModuleHandleA(nullptr));
}
