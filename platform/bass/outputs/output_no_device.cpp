// For builds without a sound device: the automatic choice always falls back
// to the null output.
#include "platform/bass/outputs/output.h"

namespace bass {

std::unique_ptr<Output> open_device_output(Mixer&) { return nullptr; }

}  // namespace bass
