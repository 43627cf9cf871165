// A window of a registered class whose procedure records what it receives,
// and helpers to inject window-system events.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/directdraw_api.h"
#include "platform/sdl/window_registry.h"

struct ReceivedMessage {
    UINT message;
    WPARAM wparam;
};

// A static inside an inline function is one object for the whole program, so the window procedure
// and the tests share this list. SetUp clears it.
inline std::vector<ReceivedMessage>& received_messages()
{
    static std::vector<ReceivedMessage> messages;
    return messages;
}

inline LRESULT CALLBACK recording_window_proc(HWND, UINT message, WPARAM wparam, LPARAM)
{
    received_messages().push_back({message, wparam});
    return 0;
}

// Both values must match. WM_ACTIVATEAPP with TRUE and with FALSE are therefore counted apart.
inline int count_messages(UINT message, WPARAM wparam)
{
    int count = 0;
    for (const ReceivedMessage& received : received_messages()) {
        count += received.message == message && received.wparam == wparam;
    }
    return count;
}

// Only queues the event. Nothing reaches the window procedure until a platform call reads the
// queue.
inline void push_window_event(HWND window, SDL_WindowEventID event_id)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window->sdl_window);
    event.window.event = static_cast<Uint8>(event_id);
    SDL_PushEvent(&event);
}

inline void push_key(HWND window, SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // SDL window ids start at 1, so 0 marks a key event that belongs to no window.
    event.key.windowID = window != nullptr ? SDL_GetWindowID(window->sdl_window) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    // Replaces an existing value. The destructor removes the variable, so the name must outlive
    // the call and is copied.
    ScopedEnvironment(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnvironment() { unsetenv(name_.c_str()); }

private:
    std::string name_;
};

class PlatformWindowTest : public testing::Test {
protected:
    static constexpr char kClass[] = "platform-test";

    void SetUp() override
    {
        received_messages().clear();
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = recording_window_proc;
        window_class.lpszClassName = kClass;
        ASSERT_NE(RegisterClassA(&window_class), 0);
    }

    void TearDown() override
    {
        // The windows go before their class, since a class with open windows cannot be
        // unregistered. Flushing the queue afterwards keeps leftover events out of the next test.
        for (HWND window : windows_) {
            DestroyWindow(window);
        }
        EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    HWND open_window(DWORD style, int client_width, int client_height)
    {
        RECT frame = {0, 0, client_width, client_height};
        // Grows the frame around the wanted client area. Left and top can turn negative, so the
        // outer size is taken as a difference.
        AdjustWindowRect(&frame, style, FALSE);
        HWND window = CreateWindowExA(0, kClass, "", style, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (window != nullptr) {
            windows_.push_back(window);
        }
        return window;
    }

    void close_window(HWND window)
    {
        DestroyWindow(window);
        // Forgets the window so that TearDown does not destroy it a second time.
        std::erase(windows_, window);
    }

private:
    std::vector<HWND> windows_;
};
