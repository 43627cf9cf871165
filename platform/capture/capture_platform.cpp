/*
 * Keeps the process's single platform record, built on first call.
 */
#include "platform/capture/capture_platform.h"

namespace capture {

CapturePlatform& capture_platform()
{
    static CapturePlatform instance;
    return instance;
}

}  // namespace capture
