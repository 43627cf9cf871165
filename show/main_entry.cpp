// The entry point of the native show: the show gets the module instance and
// its result becomes the exit status.
#include "platform/api/win32_api.h"
#include "show/show_state.h"

int main()
{
    return run_show(GetModuleHandleA(nullptr));
}
