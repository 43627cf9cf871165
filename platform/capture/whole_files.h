// Folders and files that the capture writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace capture {

// Makes the folder, and any above it, when missing; false with a message in `error`.
bool make_folder(const std::string& directory, std::string& error);

// Writes the whole file under a hidden name beside it, then renames it into
// place: a file that cannot be written completely leaves nothing behind.
// False with a message in `error`.
bool write_whole_file(const std::string& path, const uint8_t* bytes, size_t size, std::string& error);

}  // namespace capture
