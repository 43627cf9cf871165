// The Windows entry point: the show gets the module instance and its result
// becomes the exit status.
#include "platform/api/win32_api.h"
#include "show/run/show_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return run_show(instance);
}
