// Paints a dialog in the classic 3D look: modal frame, a caption bar (empty
// for the settings dialog), push buttons, check boxes and static text,
// disabled controls greyed.
#pragma once

#include <string_view>

#include "platform/emulated/dialog_model.h"
#include <SDL.h>

namespace sdl {

// The whole window into a canvas of DialogModel::window_width() x
// window_height() pixels 0x00RRGGBB (SDL_PIXELFORMAT_RGB888); the caption
// in the bitmap font's characters.
void paint_dialog(SDL_Surface* canvas, const emulated::DialogModel& model, std::string_view caption = {});

}  // namespace sdl
