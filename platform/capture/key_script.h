// Key presses taken from the command line, handed out by GetAsyncKeyState.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/capture/capture_options.h"

namespace capture {

class KeyScript {
public:
    // GetAsyncKeyState's answer for a scripted press: down now, and pressed
    // since the last query.
    static constexpr uint16_t kPressedState = 0x8001;

    void add(const KeyPress& press) { pending_.push_back(press); }
    // Presses the key at its next poll, whatever the moment.
    void press_now(int virtual_key);

    // The key state at a poll made after `presents` presents, `elapsed_ms`
    // into the run: pressed when a scripted press is due, which it uses up
    // (with any other press of that key that is due).
    uint16_t poll(int virtual_key, int64_t presents, int64_t elapsed_ms);

private:
    std::vector<KeyPress> pending_;
};

}  // namespace capture
