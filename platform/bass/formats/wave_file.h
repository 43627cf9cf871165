// The RIFF WAVE container: PCM of 8, 16, 24 and 32 bits and float of 32 and
// 64 bits, plain or as WAVE_FORMAT_EXTENSIBLE, read by our own parser.
#pragma once

#include "platform/bass/formats/pcm_layout.h"

namespace bass {

PcmLayout parse_wave(ByteSource& bytes);

}  // namespace bass
