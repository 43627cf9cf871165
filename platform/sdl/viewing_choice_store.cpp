/*
 * Keeps one of two fixed words in a small per-user file and turns it back into an enum value. The
 * path comes from the environment, and an empty path tells both the reader and the writer that
 * there is nowhere to keep it. Reading accepts only an exact match, newline included; writing
 * syncs a temporary file and renames it over the target, so a reader meets either the old content
 * or the new.
 */
#include "platform/sdl/viewing_choice_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sdl {

namespace {

constexpr char kGentle[] = "gentle\n";
constexpr char kAsMade[] = "as-made\n";
constexpr size_t kLongest = 64;  // more than either word: a longer file is damaged

// Makes every missing folder of `folder` (mode 0700, as configuration is private).
bool make_folders(const std::string& folder, std::string& error)
{
    // For "/home/a/.config" this makes "/home", "/home/a" and "/home/a/.config" in turn: starting
    // at 1 skips the leading slash, and the step at size() takes the whole path.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') {
            continue;
        }
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot make the folder " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string viewing_choice_path()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/ombrix/viewing-choice";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.config/ombrix/viewing-choice";
    }
    return "";
}

std::optional<ViewingChoice> read_viewing_choice(const std::string& path)
{
    if (path.empty()) {
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    char text[kLongest + 1] = {};
    const size_t length = std::fread(text, 1, kLongest, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A full buffer means the file has at least 64 bytes, so it cannot be either word.
    if (failed || length == kLongest) {
        return std::nullopt;
    }
    const std::string_view read(text, length);
    if (read == kGentle) {
        return ViewingChoice::gentle;
    }
    if (read == kAsMade) {
        return ViewingChoice::as_made;
    }
    return std::nullopt;
}

bool write_viewing_choice(const std::string& path, ViewingChoice choice, std::string& error)
{
    if (path.empty()) {
        error = "neither XDG_CONFIG_HOME nor HOME names a folder";
        return false;
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash), error)) {
        return false;
    }
    // mkstemp fills in the X's in place, so the string must be writable and holds the real name
    // afterwards.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const char* text = choice == ViewingChoice::gentle ? kGentle : kAsMade;
    const size_t length = std::strlen(text);
    // The data is synced before the rename, so that the final name does not come to stand for
    // content still unwritten.
    const bool written = write(fd, text, length) == static_cast<ssize_t>(length) && fsync(fd) == 0;
    // Kept now because close() may overwrite errno before the message is built.
    const int write_errno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written && closed ? errno : write_errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace sdl
