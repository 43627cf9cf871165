// The platform's tests run on SDL's dummy video driver: real SDL windows and
// renderers, no display needed, and events are injected with SDL_PushEvent.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Message boxes would reach for a real display and wait for a click.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("OMBRIX_SDL_DEPTH");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
