// The viewer's answer to the photosensitivity warning, remembered per user
// so that later starts go straight to the settings dialog: one word in
// $XDG_CONFIG_HOME/ombrix/viewing-choice (~/.config/ombrix/ without
// XDG_CONFIG_HOME), "gentle" or "as-made". Deleting the file forgets it.
#pragma once

#include <optional>
#include <string>

namespace sdl {

enum class ViewingChoice { gentle, as_made };

// Where the choice is kept, from the environment: empty when neither an
// absolute XDG_CONFIG_HOME nor HOME is set (then nothing is remembered).
std::string viewing_choice_path();

// The remembered choice; none when there is no file or it cannot be read
// or holds anything but one of the two words (then the warning asks again).
std::optional<ViewingChoice> read_viewing_choice(const std::string& path);

// Writes the choice whole or not at all (a temporary file in the same
// folder renamed over the old one), making the folder when needed; false
// with `error` set when it cannot.
bool write_viewing_choice(const std::string& path, ViewingChoice choice, std::string& error);

}  // namespace sdl
