/*
 * Hands the settings an executable makes for its music to the one shared Library object, so a
 * later call acts on the same object.
 */
#include "platform/bass/files/music_file.h"

#include <utility>

#include "platform/bass/library.h"

namespace bass {

void use_music_file(const char* path, double show_seconds) {
    Library::instance().use_music_file(path, show_seconds);
}

void report_music_failures(const char* program_name) { Library::instance().report_music_failures(program_name); }

void search_music_in(std::vector<std::string> folders) { Library::instance().search_music_in(std::move(folders)); }

}  // namespace bass
