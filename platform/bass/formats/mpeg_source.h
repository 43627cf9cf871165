// MPEG audio (MPEG-1, 2 and 2.5, layers I, II and III, as MP1, MP2 and MP3
// files) through libmpg123: ID3v2 tags skipped, gapless (the encoder's delay
// and padding that a LAME/Xing header names are trimmed). The decoder is
// mpg123's "generic" one in every build, so a file decodes to the same
// samples natively, in BASS.dll and in the page.
#pragma once

#include <memory>

#include "platform/bass/files/byte_source.h"
#include "platform/bass/formats/source.h"

namespace bass {

OpenedSource open_mpeg(std::unique_ptr<ByteSource> bytes);

}  // namespace bass
