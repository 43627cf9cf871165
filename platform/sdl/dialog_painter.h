// Paints a dialog in the classic 3D look: modal frame, an empty caption bar,
// push buttons, check boxes and static text, disabled controls greyed.
#pragma once

#include "platform/sdl/canvas.h"
#include "platform/sdl/dialog_model.h"

constexpr int kDialogFrameWidth = 3;
constexpr int kDialogCaptionHeight = 11;

// The dialog window in unscaled pixels, frame and caption included.
int dialog_window_width(const DialogModel& model);
int dialog_window_height(const DialogModel& model);
// Where the client area lies in the window.
PixelRect dialog_client_area(const DialogModel& model);

void paint_dialog(Canvas& canvas, const DialogModel& model);
