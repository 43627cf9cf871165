/*
 * Writes a fixed table of embedded pictures to a folder, one file per entry. The folder is made
 * and checked first, then the files go out in table order. The first failure ends the run with its
 * message in error, and files already written stay.
 */
#include "platform/capture/export_images.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "images/embedded_images.h"

namespace capture {

namespace {

struct EmbeddedFile {
    const char* name;
    const unsigned char* bytes;
    const int32_t& size;
};

bool write_file(const std::filesystem::path& path, const unsigned char* bytes, size_t size, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes the buffer, so a full disk may show only here.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool export_embedded_images(const std::string& directory, std::string& error)
{
    const EmbeddedFile files[] = {
        {"image-a.pcx", embedded_image_a, embedded_image_a_size},
        {"image-b.pcx", embedded_image_b, embedded_image_b_size},
        {"digit-strip.pcx", embedded_digit_strip, embedded_digit_strip_size},
    };
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    // An existing folder gives no error, so repeated exports overwrite the files in it.
    if (made || !std::filesystem::is_directory(directory)) {
        error = "cannot make the folder " + directory + ": " +
                (made ? made.message() : std::string("a file of that name is in the way"));
        return false;
    }
    for (const EmbeddedFile& file : files) {
        if (!write_file(std::filesystem::path(directory) / file.name, file.bytes, static_cast<size_t>(file.size),
                        error)) {
            return false;
        }
    }
    return true;
}

}  // namespace capture
