/*
 * Holds scripted presses until a poll for their key finds them due, then reports them as one press
 * and drops them.
 */
#include "platform/capture/key_script.h"

#include <algorithm>

namespace capture {

void KeyScript::press_now(int virtual_key)
{
    pending_.push_back({virtual_key, Moment{}});
}

uint16_t KeyScript::poll(int virtual_key, int64_t presents, int64_t elapsed_ms)
{
    const auto due = [&](const KeyPress& press) {
        if (press.virtual_key != virtual_key) {
            return false;
        }
        // Milliseconds are scaled to microseconds first: 1500 ms elapsed meets a time_us of
        // 1500000.
        return press.when.by_time ? elapsed_ms * 1000 >= press.when.time_us : presents >= press.when.frame;
    };
    const auto used = std::remove_if(pending_.begin(), pending_.end(), due);
    const bool pressed = used != pending_.end();
    pending_.erase(used, pending_.end());
    return pressed ? kPressedState : 0;
}

}  // namespace capture
