// Paints a dialog in the classic 3D look: modal frame, an empty caption bar,
// push buttons, check boxes and static text, disabled controls greyed.
#pragma once

#include "platform/emulated/dialog_model.h"
#include "platform/sdl/canvas.h"

namespace sdl {

// The whole window, DialogModel::window_width() x window_height() pixels.
void paint_dialog(Canvas& canvas, const emulated::DialogModel& model);

}  // namespace sdl
