/*
 * Makes output folders and writes files so that a reader finds the old content or the complete new
 * one under the final name. The bytes go to a hidden file beside the target, which is renamed over
 * it after a successful close.
 */
#include "platform/capture/whole_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace capture {

bool make_folder(const std::string& directory, std::string& error)
{
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    // A folder that already exists is no error.
    if (made || !std::filesystem::is_directory(directory)) {
        error = "cannot make the folder " + directory + ": " +
                (made ? made.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

bool write_whole_file(const std::string& path, const uint8_t* bytes, size_t size, std::string& error)
{
    const std::filesystem::path target(path);
    std::string hidden_name = ".";
    hidden_name.append(target.filename().string()).append(".partial");
    // In the same folder, since rename cannot cross file systems: "a/b.png" goes through
    // "a/.b.png.partial".
    const std::string partial = (target.parent_path() / hidden_name).string();
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // Saved at once, because fclose may change errno. It runs even after a failed write, to
    // release the file.
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    const int close_errno = errno;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? close_errno : write_errno);
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace capture
