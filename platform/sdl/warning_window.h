// The photosensitivity warning of the native show, before the settings
// dialog: a window of its own in the dialog's look, titled "ombrix —
// photosensitivity warning", with the web page's text and its two choices.
// "Watch gently" has the focus, so Enter picks it; Tab and the arrow keys
// move between the two, Space and a click pick too. Escape or closing the
// window picks nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/emulated/dialog_model.h"
#include "platform/sdl/viewing_choice_store.h"

namespace sdl {

constexpr char kWarningTitle[] = "ombrix \xE2\x80\x94 photosensitivity warning";  // an em dash

// The warning's controls: its text in lines of the bitmap font, then the two
// buttons, "Watch gently" first. The template points into `lines`.
struct WarningLayout {
    std::vector<std::string> lines;
    std::vector<emulated::ControlTemplate> controls;
    emulated::DialogTemplate dialog;
};
void lay_out_warning(WarningLayout& layout);

// The button ids.
constexpr int kWatchGentlyId = 1;
constexpr int kWatchAsMadeId = 3;

// Shows the warning (SDL's video must be started) and waits for the
// viewer's choice; none for Escape, a closed window, or a window that cannot
// be made (then said on stderr).
std::optional<ViewingChoice> ask_viewing_choice();

}  // namespace sdl
