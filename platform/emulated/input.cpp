// Input from the backend: the asynchronous key state GetAsyncKeyState
// reports (the high bit while a key is down, the low bit when it went down
// since the previous query of that key), focus and exposure for the windows,
// and the open dialog's input.
#include <array>

#include "platform/emulated/emulator.h"

namespace emulated {

namespace {

// Bit of an entry of Input::keys: set by a key going down and cleared by its release.
constexpr uint8_t kDown = 1;
// Bit of an entry of Input::keys: it outlives the release and is cleared only by a query of that
// key or by reset_input.
constexpr uint8_t kPressed = 2;

struct Input final : InputSink {
    std::array<uint8_t, 256> keys = {};
    // Above zero while the backend's pump runs, so that pump_input can tell a nested call.
    int pump_depth = 0;

    void key(Key key, bool down, bool shift) override
    {
        const int virtual_key = virtual_key_of(key);
        if (virtual_key != 0) {
            // A press stores 3 and the release leaves 2, so a key tapped between two queries is
            // still reported once.
            keys[virtual_key] = down ? static_cast<uint8_t>(kDown | kPressed) : (keys[virtual_key] & kPressed);
        }
        // The dialog gets the key even when it has no virtual key here and leaves the table alone.
        dialog_key(key, down, shift);
    }
    void focus(int window, bool gained) override { window_focus_changed(window, gained); }
    void exposed(int window) override { window_exposed(window); }
    void close_requested(int) override { dialog_close_requested(); }
    void dialog_pointer(int x, int y, PointerAction action) override { emulated::dialog_pointer(x, y, action); }
    void dialog_click(int id) override { emulated::dialog_click(id); }

    static int virtual_key_of(Key key)
    {
        switch (key) {
        case Key::escape:
            return VK_ESCAPE;
        case Key::pause:
            return VK_PAUSE;
        case Key::enter:
            return VK_RETURN;
        case Key::tab:
            return VK_TAB;
        case Key::space:
            return VK_SPACE;
        case Key::other:
            break;
        }
        return 0;
    }
};

Input& input()
{
    static Input instance;
    return instance;
}

}  // namespace

InputSink& input_sink()
{
    return input();
}

InputSink& input_now()
{
    return input();
}

void pump_input()
{
    Input& state = input();
    // A query made while the backend is delivering input must not start a second pump; it answers
    // from the table as it stands. Without a backend the table is likewise read unchanged.
    if (state.pump_depth > 0 || backend() == nullptr) {
        return;
    }
    ++state.pump_depth;
    backend()->pump_input(state);
    --state.pump_depth;
}

// Forgets held and pressed keys alike; pump_depth stays, since a pump may be under way.
void reset_input()
{
    input().keys = {};
}

}  // namespace emulated

extern "C" SHORT WINAPI GetAsyncKeyState(int virtual_key)
{
    const calls::Argument arguments[] = {calls::key(virtual_key)};
    return calls::observed<SHORT>({"GetAsyncKeyState", nullptr, arguments}, [&] {
        emulated::pump_input();
        uint16_t state = 0;
        // Codes outside the table report 0, a key neither down nor pressed.
        if (virtual_key >= 0 && virtual_key < 256) {
            uint8_t& key = emulated::input().keys[virtual_key];
            state = static_cast<uint16_t>(((key & emulated::kDown) != 0 ? 0x8000 : 0) |
                                          ((key & emulated::kPressed) != 0 ? 1 : 0));
            // The query uses up the pressed bit. A held key gives 0x8001 and then 0x8000; a tapped
            // one gives 1 and then 0.
            key &= emulated::kDown;
        }
        return static_cast<SHORT>(state);
    });
}
