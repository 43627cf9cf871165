// Everything the program logic calls outside itself.
#pragma once

#include "platform/api/win32_api.h"
#include "platform/api/directdraw_api.h"
#include "platform/api/bass_api.h"
