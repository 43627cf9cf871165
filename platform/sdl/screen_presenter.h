// Showing surface pixels in a window through an SDL renderer, in whatever
// layout the surface has (only the low 24 bits of a 32-bit pixel count).
// Presenting waits for the vertical blank where the driver offers it.
#pragma once

#include <SDL.h>

#include "platform/sdl/surface_memory.h"
#include "platform/sdl/window_registry.h"

// The whole surface, scaled to fit the window with its aspect kept, black
// bars around it: a full-screen flip.
void present_fitted(HWND window, const SurfaceMemory& memory);
// Part of the surface into a rectangle of the window's client area, black
// elsewhere: a blit to the desktop.
void present_into(HWND window, const SurfaceMemory& memory, const SDL_Rect& source, const SDL_Rect& destination);

// With OMBRIX_SDL_STATS set: the number of frames presented since the first
// and their rate, on stderr.
void report_present_statistics();
