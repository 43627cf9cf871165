/*
 * Chooses the path to open by asking the file system whether something exists there, in folder
 * order, with the bare name as fallback.
 */
#include "platform/bass/files/music_search.h"

#include <sys/stat.h>

#include <cerrno>

namespace bass {

namespace {

bool names_a_folder(const std::string& name)
{
    return name.find_first_of("/\\:") != std::string::npos;
}

bool nothing_there(const std::string& path)
{
    struct stat info;
    // Only ENOENT counts as absent; after another stat error the path is still chosen.
    return stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

std::string locate_music(const std::string& name, const std::vector<std::string>& folders)
{
    if (name.empty() || names_a_folder(name) || !nothing_there(name)) return name;
    for (const std::string& folder : folders) {
        const std::string candidate = folder + "/" + name;
        if (!nothing_there(candidate)) return candidate;
    }
    return name;
}

}  // namespace bass
