// Uncompressed samples (WAV, AIFF) read straight from the file's bytes.
#pragma once

#include <memory>

#include "platform/bass/files/byte_source.h"
#include "platform/bass/formats/pcm_layout.h"
#include "platform/bass/formats/source.h"

namespace bass {

// The samples `layout` finds (its failure empty).
OpenedSource open_pcm(std::unique_ptr<ByteSource> bytes, const PcmLayout& layout);

}  // namespace bass
