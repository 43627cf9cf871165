// timeGetTime (the emulated clock reads the fake backend's script) and
// GetAsyncKeyState, answered from the test's script.
#include <algorithm>

#include "platform/fake/core_calls.h"
#include "platform/fake/fake_state.h"

using fake::detail::state;

extern "C" DWORD WINAPI __wrap_timeGetTime(void)
{
    if (fake::detail::logging()) {
        fake::detail::log("timeGetTime");
    }
    return __real_timeGetTime();
}

extern "C" SHORT WINAPI __wrap_GetAsyncKeyState(int virtual_key)
{
    fake::detail::State& s = state();
    if (fake::detail::logging()) {
        fake::detail::log("GetAsyncKeyState(" + fake::detail::key_name(virtual_key) + ")");
    }
    // A code outside 0 to 255 reads as up and uses no poll number, which keeps it from indexing
    // the per-key tables.
    if (virtual_key < 0 || virtual_key > 255) {
        return 0;
    }
    // The script receives the count as it was before this poll. A key without a script reads as
    // up, yet its polls still count.
    const uint64_t poll = s.key_polls[virtual_key]++;
    const std::function<SHORT(uint64_t)>& script = s.keys[virtual_key];
    return script ? script(poll) : 0;
}

namespace fake {

void set_clock(uint32_t start, uint32_t step)
{
    // The sum wraps at 32 bits. With start 1000 and step 16, index 3 reads 1048.
    state().clock_rule = [start, step](uint64_t index) {
        return static_cast<uint32_t>(start + static_cast<uint32_t>(index) * step);
    };
}

void set_clock_readings(std::vector<uint32_t> readings, uint32_t step_after)
{
    // The rule below calls back(), which needs at least one reading.
    if (readings.empty()) {
        readings.push_back(0);
    }
    state().clock_rule = [readings = std::move(readings), step_after](uint64_t index) {
        if (index < readings.size()) {
            return readings[index];
        }
        // Counts steps past the last listed reading: with {10, 20} and step_after 5, index 2 gives
        // 25 and index 3 gives 30.
        const uint64_t beyond = index - (readings.size() - 1);
        return static_cast<uint32_t>(readings.back() + static_cast<uint32_t>(beyond) * step_after);
    };
}

void set_clock_rule(std::function<uint32_t(uint64_t)> rule)
{
    state().clock_rule = std::move(rule);
}

uint64_t clock_reads()
{
    return state().clock_reads;
}

const std::vector<uint32_t>& clock_readings()
{
    return state().clock_readings;
}

void set_clock_read_limit(uint64_t limit)
{
    state().clock_read_limit = limit;
}

void set_key(int key, std::function<SHORT(uint64_t)> script)
{
    state().keys.at(static_cast<size_t>(key)) = std::move(script);
}

void press_key_at_polls(int key, std::vector<uint64_t> polls)
{
    // binary_search needs sorted input, so this must come before the list moves into the script.
    // {5, 2} holds the key down at polls 2 and 5.
    std::sort(polls.begin(), polls.end());
    set_key(key, [polls = std::move(polls)](uint64_t poll) {
        return std::binary_search(polls.begin(), polls.end(), poll) ? kKeyDown : SHORT{0};
    });
}

uint64_t key_polls(int key)
{
    return state().key_polls.at(static_cast<size_t>(key));
}

}  // namespace fake
