/*
 * Reads whole files into memory and writes files by way of a temporary sibling. Both write_file
 * overloads hand their buffer to write_bytes, and every failure ends in fail, which turns errno
 * into an exception.
 */
#include "common/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error("cannot " + what + " " + path + ": " + std::strerror(errno));
}

void write_bytes(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        fail("create", temporary);
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    // fclose flushes the last buffered bytes, so a full disk may show up only here. It stands
    // first in the condition so that the file is closed even after a short write.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        fail("write", temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        fail("rename to", path);
    }
}

}  // namespace

std::vector<uint8_t> read_file(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        fail("open", path);
    }
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    // fread returns 0 at the end of the file as well as on an error. Only ferror tells them apart,
    // and it must be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        fail("read", path);
    }
    return data;
}

void write_file(const std::string& path, const std::vector<uint8_t>& data)
{
    write_bytes(path, data.data(), data.size());
}

void write_file(const std::string& path, const std::string& text)
{
    write_bytes(path, text.data(), text.size());
}
