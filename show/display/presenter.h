// The show window, the DirectDraw objects and the presenting of frames.
#pragma once

#include <cstdint>

#include "show/display/pixel_converters.h"
#include "platform/api/directdraw_api.h"

constexpr char kShowWindowClass[] = "ombrix";

struct DisplayContext {
    int32_t fullscreen;
    int32_t width;
    int32_t height;
    HINSTANCE instance;
    HMODULE ddraw_library;
    LPDIRECTDRAW direct_draw;
    HWND window;
    LPDIRECTDRAWSURFACE primary;
    LPDIRECTDRAWSURFACE back;
    LPDIRECTDRAWCLIPPER clipper;
    DDPIXELFORMAT pixel_format;
    PixelConverter converter;
    int32_t active;
};

extern DisplayContext display_context;

int32_t display_open(const char* title, int32_t width, int32_t height, int32_t fullscreen);
void display_present(const uint32_t* frame);
void display_close();
LRESULT CALLBACK show_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Puts the surfaces' content on screen again: a flip in full screen, the
// scaled blit of the back surface windowed.
void show_presented_frame(const DisplayContext& display);
