// A music file whose bytes are still arriving: the web page downloads the
// show's music while the program starts, and BASS_StreamCreateFile opens it
// by its name in place of a file on disk. The stream opens as soon as its
// headers and first audio packet are there, and every Ogg page is checked as
// it arrives, before the decoder sees it. While the decoder waits for bytes
// the stream plays silence and keeps its place; when the bytes stop short (a
// failed download, a damaged page) the stream ends where they end.
//
// The executable that downloads calls these; BASS_StreamCreateFile may be
// called from its first call on.
#pragma once

#include <cstdint>

namespace bass {

// BASS_StreamCreateFile(`name`) takes the file that arrives through the calls
// below. While it lacks the bytes it needs to open the stream it calls
// `wait_for_bytes`, which returns once more of them may have come (the web
// page gets a turn). Null: files are read from disk only. Expecting a file
// again starts it anew; no stream may still be reading the one before.
void expect_arriving_file(const char* name, void (*wait_for_bytes)());

// The file has `size` bytes: where they are to be written, in order; null
// when there is no memory for them, or the size was given before.
unsigned char* arriving_file_reserve(uint32_t size);

// `count` more bytes have been written after the ones before.
void arriving_file_add(uint32_t count);

// No more bytes will come: all of them, or fewer when the download failed.
void arriving_file_end();

}  // namespace bass
