// Opens a music stream in whichever format its bytes are (format_detection.h):
// Ogg Vorbis, Ogg Opus, FLAC (native or in Ogg), MPEG audio (MP1, MP2,
// MP3), WAV or AIFF. The one way in for BASS_StreamCreateFile.
#pragma once

#include <cstdint>

#include "platform/bass/formats/source.h"

namespace bass {

class ArrivingFile;

// The stream in bytes [offset, offset + length) of the file at `path`
// (length 0: to the end of the file); no source, with the reason, when it
// cannot be played.
OpenedSource open_music(const char* path, uint32_t offset, uint32_t length);

// The same for a file that is still arriving (arriving_file.h): waits
// (file.wait()) for the bytes that tell its format and open its stream.
OpenedSource open_arriving_music(ArrivingFile& file, uint32_t offset, uint32_t length);

}  // namespace bass
