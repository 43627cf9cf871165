/*
 * Keeps the first failure's message and status; later ones change neither.
 */
#include "platform/capture/frame_output.h"

namespace capture {

bool FrameOutput::fail(const std::string& message, int status)
{
    if (error_.empty()) {
        error_ = message;
        error_status_ = status;
    }
    return false;
}

}  // namespace capture
