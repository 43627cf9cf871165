#include "platform/sdl/video.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>

namespace {

// Drivers that open no window anyone can see. SDL falls back to them when no
// display answers; the show uses them only when SDL_VIDEODRIVER names them.
bool shows_nothing(const char* driver)
{
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// Unless the user chose drivers with SDL_VIDEODRIVER, SDL may try every
// driver it has but those that show nothing.
void choose_video_drivers()
{
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (driver && !shows_nothing(driver)) {
            if (!drivers.empty()) {
                drivers += ',';
            }
            drivers += driver;
        }
    }
    // An empty list would let SDL choose freely again.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
}

}  // namespace

void ensure_video()
{
    static bool started = false;
    if (started) {
        return;
    }
    // Ctrl+C and kill end the show at once: SDL would turn them into a quit
    // event, which nothing reads while the show runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    choose_video_drivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr,
                     "ombrix: no display is available (%s).\n"
                     "The show needs a graphical desktop. To render it without one, use ombrix-capture,\n"
                     "which writes the show's frames to images or a video file.\n",
                     SDL_GetError());
        std::fflush(stderr);
        std::_Exit(kNoDisplayExitStatus);
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    SDL_DisableScreenSaver();
    started = true;
}
