// For the executables: the program's music stream made of what a sound
// source captures now instead of a file (`--listen`). The program still
// opens its music file by name; the file is not read.
#pragma once

#include <string>

namespace bass {

// From now on BASS_StreamCreateFile gives the program a stream of what
// `source` captures: "" what the desktop plays (the monitor of the default
// output), "mic" the default input, any other value a source by its name;
// null: files again. While listening, BASS_Init opens no sound device:
// nothing is played back. The stream's spectrum is taken at the capture's
// rate (44.1 kHz) with the same window and bins as a file's. When no capture
// can be opened, BASS_StreamCreateFile fails (said in one line with
// report_music_failures) and the show runs without music; when the capture
// stops half-way, the stream ends there.
void listen_to(const char* source);

// The sound server's sources, one a line, for `--listen=help`; false with
// `error` set when there is no server to ask.
bool list_sound_sources(std::string& listing, std::string& error);

}  // namespace bass
