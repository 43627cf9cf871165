// The folders beside the running executable, for the builds whose system
// names it in /proc (Linux).
#include <filesystem>
#include <system_error>

#include "platform/bass/files/music_file.h"

namespace bass {

std::vector<std::string> music_folders_beside(const std::string& executable)
{
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    return {folder.string(), (folder / ".." / "share" / "ombrix").lexically_normal().string()};
}

void search_music_beside_executable()
{
    // The link names the executable itself, with every link on the way
    // resolved, however it was started (a link in PATH, a relative path).
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute()) return;
    search_music_in(music_folders_beside(executable.string()));
}

}  // namespace bass
