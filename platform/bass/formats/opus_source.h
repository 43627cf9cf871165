// Ogg Opus through opusfile, reading our bytes: decoded at 48 kHz (Opus's own
// rate, which is the file's rate here), pre-skip and end trimming as the
// stream says, every channel layout folded to stereo by opusfile.
#pragma once

#include <memory>

#include "platform/bass/files/byte_source.h"
#include "platform/bass/formats/source.h"

namespace bass {

OpenedSource open_opus(std::unique_ptr<ByteSource> bytes);

}  // namespace bass
