// AIFF and AIFF-C: uncompressed big-endian PCM, and AIFF-C's `sowt`
// (little-endian), `fl32` and `fl64`, read by our own parser.
#pragma once

#include "platform/bass/formats/pcm_layout.h"

namespace bass {

PcmLayout parse_aiff(ByteSource& bytes);

}  // namespace bass
