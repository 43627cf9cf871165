// A music file's bytes as the formats read them: a section of a file on disk,
// or of a file still arriving (arriving_file.h). Positions count from the
// section's start.
//
// An arriving file's reads never block while the stream plays: a format asks
// ready() before it decodes and waits (plays silence) while it is not. While
// the stream opens, reads may wait (set_waiting): BASS_StreamCreateFile lets
// the bytes come through the executable's wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace bass {

class ArrivingFile;

// The size of the open file `file`, checked for reading bytes [offset,
// offset + length) of it (length 0: to the end): -1, with the reason in
// `failure`, when it cannot be read (a folder, say), is empty, is larger
// than 4 GB (offsets are 32-bit) or the section lies beyond its end.
int64_t checked_section_size(FILE* file, uint32_t offset, uint32_t length, std::string& failure);

class ByteSource {
public:
    // Bytes [offset, offset + length) of the file at `path` (length 0: to the
    // end). Null, with the reason in `failure`, when the file is missing,
    // unreadable, empty, larger than 4 GB or the section lies beyond its end.
    static std::unique_ptr<ByteSource> open_file(const char* path, uint32_t offset, uint32_t length,
                                                 std::string& failure);
    // The same section of an arriving file; waits (file.wait()) for its size.
    static std::unique_ptr<ByteSource> open_arriving(ArrivingFile& file, uint32_t offset, uint32_t length,
                                                     std::string& failure);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    uint32_t size() const { return size_; }
    uint32_t position() const { return position_; }

    // Up to `count` bytes from the position on; fewer at the section's end
    // and, for an arriving file, where the bytes that have arrived end
    // (while waiting, once no more will come).
    size_t read(void* into, size_t count);
    // False (the position kept) beyond the section's end.
    bool seek(uint64_t position);
    // Whether a read can find no more bytes: the section's end, or the end
    // of an arriving file's bytes once no more will come.
    bool at_end() const;

    // An arriving file of which some bytes are still to come.
    bool still_arriving() const;
    // Whether the `count` bytes from the position on (to the section's end)
    // are there, or no more will come.
    bool ready(size_t count) const;
    // While set, reads of an arriving file wait for the bytes they ask for.
    void set_waiting(bool waiting) { waiting_ = waiting; }

private:
    ByteSource() = default;
    size_t arrived_from(uint32_t position, size_t count) const;

    FILE* file_ = nullptr;  // a file on disk, or
    ArrivingFile* arriving_ = nullptr;  // a file still arriving
    uint32_t offset_ = 0;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
    uint32_t file_position_ = 0;  // where the FILE stands, from the section's start
    bool waiting_ = false;
};

}  // namespace bass
