// The run-length decoder for 8-bit PCX pictures.
#pragma once

#include <cstdint>

class MemoryStream;

// Decodes width x height samples from the stream into store (capacity cells),
// then closes the stream. Runs past the end of the store are cut there; a
// stream that runs out ends the decode.
void decode_pcx(MemoryStream* stream, int32_t width, int32_t height, uint32_t* store, uint32_t capacity);
