// The multimedia millisecond clock: milliseconds of the monotonic clock,
// wrapping at 2^32 like the Windows clock does.
#include <chrono>

#include "platform/api/win32_api.h"

extern "C" DWORD WINAPI timeGetTime(void)
{
    const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}
