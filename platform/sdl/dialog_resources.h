// The dialog templates of the program's resource script, read once.
#pragma once

#include "platform/sdl/resource_script.h"

// The template a DialogBoxParamA name stands for (a MAKEINTRESOURCE number
// or a name), or null; a script that cannot be read is reported on stderr.
const DialogTemplate* find_dialog_template(LPCSTR template_name);
