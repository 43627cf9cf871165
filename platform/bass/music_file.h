// For the executables that link the audio library: which file the program's
// music stream reads, and word on stderr when it cannot be played. The
// program itself only calls BASS_StreamCreateFile with its own file name.
#pragma once

namespace bass {

// BASS_StreamCreateFile opens `path` in place of the file the program names
// (null: the program's own again). When the file plays for less than
// `show_seconds`, one line on stderr says that the picture goes dark when the
// music ends.
void use_music_file(const char* path, double show_seconds);

// From now on each file that BASS_StreamCreateFile cannot open is reported
// with one line on stderr: "<program>: music file NAME: REASON; the show runs
// without music". Null: quiet again (the default).
void report_music_failures(const char* program_name);

}  // namespace bass
