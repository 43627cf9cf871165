#include "platform/sdl/video.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <SDL.h>

void ensure_video()
{
    static bool started = false;
    if (started) {
        return;
    }
    // Ctrl+C and kill end the show at once: SDL would turn them into a quit
    // event, which nothing reads while the show runs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
