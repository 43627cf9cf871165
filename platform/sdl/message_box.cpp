// Message boxes: an SDL message box with a single OK button, and the same
// text on stderr, where it stays readable when no box can be shown.
#include <cstdio>

#include <SDL.h>

#include "platform/sdl/window_registry.h"

extern "C" int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT)
{
    const char* shown_text = text != nullptr ? text : "";
    const char* shown_caption = caption != nullptr ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shown_caption, shown_text);
    std::fflush(stderr);
    SDL_Window* parent = is_live_window(owner) ? owner->sdl_window : nullptr;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, shown_caption, shown_text, parent) != 0) {
        return 0;
    }
    return IDOK;
}
