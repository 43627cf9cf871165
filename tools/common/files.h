// Small file helpers for the asset tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a whole file. Throws std::runtime_error naming the file on failure.
std::vector<uint8_t> read_file(const std::string& path);

// Writes data to path through a temporary file and a rename, so an
// interrupted run never leaves a half-written file under the final name.
// Throws std::runtime_error naming the file on failure.
void write_file(const std::string& path, const std::vector<uint8_t>& data);
void write_file(const std::string& path, const std::string& text);
