/*
 * Owns the window records behind the HWND handles and tracks which window is in front and whether
 * the application is active. Creating adds a record, destroying removes it, and the lookups walk
 * the list. Activation and focus changes meet in set_application_active(), which calls the window
 * procedure only when the active state really flips.
 */
#include "platform/sdl/window_registry.h"

#include <memory>
#include <vector>

#include "platform/sdl/direct_draw.h"

namespace {

// Each record is allocated on its own, so the handles given out stay valid when the vector grows.
std::vector<std::unique_ptr<HWND__>>& windows()
{
    static std::vector<std::unique_ptr<HWND__>> all;
    return all;
}

HWND front_window = nullptr;
bool application_active = false;

void set_application_active(HWND window, bool active)
{
    // Moving between two of our windows while active changes front_window but sends no message.
    if (active == application_active) {
        return;
    }
    application_active = active;
    // The surfaces are marked lost before the procedure runs, so its handler already meets them in
    // that state.
    if (!active) {
        lose_exclusive_surfaces(window);
    }
    if (window->procedure != nullptr) {
        window->procedure(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

}  // namespace

HWND create_platform_window(const char* title, int x, int y, int width, int height, Uint32 sdl_flags,
                            WNDPROC procedure, const std::string& class_name)
{
    SDL_Window* sdl_window = SDL_CreateWindow(title != nullptr ? title : "", x, y, width, height, sdl_flags);
    if (sdl_window == nullptr) {
        return nullptr;
    }
    auto window = std::make_unique<HWND__>();
    window->sdl_window = sdl_window;
    window->procedure = procedure;
    window->class_name = class_name;
    windows().push_back(std::move(window));
    return windows().back().get();
}

void destroy_platform_window(HWND window)
{
    // The procedure hears WM_DESTROY while the record and its SDL objects still exist.
    if (window->procedure != nullptr) {
        window->procedure(window, WM_DESTROY, 0, 0);
    }
    // The state is reset directly, so a window being destroyed gets no WM_ACTIVATEAPP.
    if (front_window == window) {
        front_window = nullptr;
        application_active = false;
    }
    // Texture, renderer and window go in this order, as each depends on the next.
    if (window->texture != nullptr) {
        SDL_DestroyTexture(window->texture);
    }
    if (window->renderer != nullptr) {
        SDL_DestroyRenderer(window->renderer);
    }
    SDL_DestroyWindow(window->sdl_window);
    // Frees the record; the handle dangles from here on.
    std::erase_if(windows(), [window](const std::unique_ptr<HWND__>& entry) { return entry.get() == window; });
}

bool is_live_window(HWND window)
{
    if (window == nullptr) {
        return false;
    }
    // Only addresses are compared, so a handle to a destroyed window can be asked about without
    // being read.
    for (const auto& entry : windows()) {
        if (entry.get() == window) {
            return true;
        }
    }
    return false;
}

HWND window_from_sdl_id(Uint32 window_id)
{
    for (const auto& entry : windows()) {
        if (SDL_GetWindowID(entry->sdl_window) == window_id) {
            return entry.get();
        }
    }
    return nullptr;
}

bool any_window_of_class(const std::string& class_name)
{
    for (const auto& entry : windows()) {
        if (entry->class_name == class_name) {
            return true;
        }
    }
    return false;
}

void activate_window(HWND window)
{
    front_window = window;
    set_application_active(window, true);
}

void window_focus_changed(HWND window, bool gained)
{
    if (gained) {
        activate_window(window);
    } else if (window == front_window) {
        // A loss reported for a window that is no longer in front is ignored: when another of our
        // windows gained the focus first, the application stays active. front_window is kept, and
        // foreground_window() returns null meanwhile.
        set_application_active(window, false);
    }
}

HWND foreground_window()
{
    return application_active ? front_window : nullptr;
}
