// Paints a dialog in the classic 3D look: modal frame, an empty caption bar,
// push buttons, check boxes and static text, disabled controls greyed.
#pragma once

#include "platform/emulated/dialog_model.h"
#include <SDL.h>

namespace sdl {

// The whole window into a canvas of DialogModel::window_width() x
// window_height() pixels 0x00RRGGBB (SDL_PIXELFORMAT_RGB888).
void paint_dialog(SDL_Surface* canvas, const emulated::DialogModel& model);

}  // namespace sdl
