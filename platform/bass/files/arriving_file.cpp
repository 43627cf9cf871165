/*
 * Passes the steps of a download on to the single arriving file held by the library, which must be
 * expected before its size and bytes are given.
 */
#include "platform/bass/files/arriving_file.h"

#include "platform/bass/library.h"

namespace bass {

void expect_arriving_file(const char* name, void (*wait_for_bytes)()) {
    Library::instance().arriving_file().expect(name, wait_for_bytes);
}

unsigned char* arriving_file_reserve(uint32_t size) { return Library::instance().arriving_file().reserve(size); }

void arriving_file_add(uint32_t count) { Library::instance().arriving_file().add(count); }

void arriving_file_end() { Library::instance().arriving_file().end(); }

}  // namespace bass
