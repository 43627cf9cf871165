// The platform's DirectDraw: the entry point "DirectDrawCreate" of the
// "ddraw.dll" that LoadLibraryA answers, and the link to window focus.
#pragma once

#include "platform/api/directdraw_api.h"

extern "C" HRESULT WINAPI direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer);

// The window of an exclusive full-screen DirectDraw object lost the focus:
// its surfaces are lost until restored.
void lose_exclusive_surfaces(HWND window);
