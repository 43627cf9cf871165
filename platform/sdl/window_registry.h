// The platform's windows: each HWND is an SDL window with the Win32 state the
// program expects of it. Also the application's activation: which of our
// windows is in front, and the WM_ACTIVATEAPP it causes.
#pragma once

#include <functional>
#include <string>

#include <SDL.h>

#include "platform/api/win32_api.h"

struct HWND__ {
    SDL_Window* sdl_window = nullptr;
    WNDPROC procedure = nullptr;  // null for dialogs, which route input themselves
    std::string class_name;
    // Dialogs: receives the key, mouse and close events of the window.
    std::function<void(const SDL_Event&)> input;
    // Presenting: made on the first frame shown in this window.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 texture_format = 0;
    int texture_width = 0;
    int texture_height = 0;
};

// A new window registered with the platform; null when SDL cannot make it.
HWND create_platform_window(const char* title, int x, int y, int width, int height, Uint32 sdl_flags,
                            WNDPROC procedure, const std::string& class_name);
// Sends WM_DESTROY to a window with a procedure, then closes it.
void destroy_platform_window(HWND window);

bool is_live_window(HWND window);
HWND window_from_sdl_id(Uint32 window_id);
bool any_window_of_class(const std::string& class_name);

// Our window comes to the front: the application becomes active when it was not.
void activate_window(HWND window);
// The window system's word that one of our windows gained or lost the focus.
void window_focus_changed(HWND window, bool gained);
// The window in front while the application is active, else null.
HWND foreground_window();
