// Where the program's own music file is opened from. The program names its
// file without a folder and looks in the current folder; an installed show
// keeps the file elsewhere, so its executables name more folders to look in.
#pragma once

#include <string>
#include <vector>

namespace bass {

// The file BASS_StreamCreateFile opens for `name`: `name` itself when it
// names a folder (absolute, or relative with a folder part), when something of
// that name is in the current folder (even one that cannot be read: the
// current folder comes first) or when none of `folders` holds it; else the
// file of that name in the first of `folders` that holds one.
std::string locate_music(const std::string& name, const std::vector<std::string>& folders);

}  // namespace bass
