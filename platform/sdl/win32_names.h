// The Win32 constant names a dialog script may use, with their values.
#pragma once

#include "platform/sdl/resource_script.h"

const NameTable& win32_constant_names();
