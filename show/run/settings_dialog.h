// The procedure of the settings dialog (resource 101).
#pragma once

#include "platform/api/win32_api.h"

INT_PTR CALLBACK settings_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
