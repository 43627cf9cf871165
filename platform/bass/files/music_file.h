// For the executables that link the audio library: which file the program's
// music stream reads, and word on stderr when it cannot be played. The
// program itself only calls BASS_StreamCreateFile with its own file name.
#pragma once

#include <string>
#include <vector>

namespace bass {

// BASS_StreamCreateFile opens `path` in place of the file the program names
// (null: the program's own again). When the file plays for less than
// `show_seconds`, one line on stderr says that the picture goes dark when the
// music ends.
void use_music_file(const char* path, double show_seconds);

// From now on each file that BASS_StreamCreateFile cannot open is reported
// with one line on stderr: "<program>: music file NAME: REASON; the show runs
// without music", and so is a sound device that BASS_Init cannot open: "<program>:
// no sound device could be opened; the show plays without sound". Null: quiet
// again (the default).
void report_music_failures(const char* program_name);

// When the program's file, named without a folder, is not in the current
// folder, BASS_StreamCreateFile opens it from the first of these folders that
// holds it (see locate_music). Empty: the current folder only (the default).
// A file given to use_music_file is opened as given.
void search_music_in(std::vector<std::string> folders);

// The folders an executable's music lies in when installed or unpacked from
// a package: the executable's own folder and ../share/ombrix from there.
// `executable` is an absolute path.
std::vector<std::string> music_folders_beside(const std::string& executable);

// search_music_in the folders beside the running executable (Linux: as
// /proc/self/exe names it, links resolved); nothing when it cannot be told.
void search_music_beside_executable();

}  // namespace bass
