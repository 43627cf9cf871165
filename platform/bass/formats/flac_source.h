// FLAC, native or in Ogg, through libFLAC's stream decoder reading our bytes.
#pragma once

#include <memory>

#include "platform/bass/files/byte_source.h"
#include "platform/bass/formats/source.h"

namespace bass {

// `in_ogg`: the FLAC stream is carried in Ogg pages.
OpenedSource open_flac(std::unique_ptr<ByteSource> bytes, bool in_ogg);

}  // namespace bass
