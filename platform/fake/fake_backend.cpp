// The test platform as a backend of the emulated platform: the scripted
// clock, keys and dialog input, the desktop and client area tests choose, and
// nothing on any screen.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/emulated/hooks.h"
#include "platform/fake/fake_state.h"

namespace fake::detail {

namespace {

// A run that reads the clock more often than this never ends: the test
// program aborts instead of hanging.
constexpr uint64_t kClockReadLimit = 20000000;

// Only escape and pause have a name here. Any other virtual key folds into Key::other, which
// script_key_poll takes as the sign that no input can produce the key.
emulated::Key key_of(int virtual_key)
{
    switch (virtual_key) {
    case VK_ESCAPE:
        return emulated::Key::escape;
    case VK_PAUSE:
        return emulated::Key::pause;
    default:
        return emulated::Key::other;
    }
}

void queue_key(emulated::Key key, bool down)
{
    State& s = state();
    // The count doubles as the write index. pump_input replays the entries below it and sets it
    // back to zero, and at() throws instead of writing past the end.
    s.pending_keys.at(static_cast<size_t>(s.pending_key_count++)) = KeyEvent{key, down};
}

// One step of the dialog's script.
void take_step(const DialogStep& step, emulated::InputSink& sink)
{
    const HWND dialog = state().dialog;
    switch (step.kind) {
    case DialogStep::click:
        sink.dialog_click(step.id);
        break;
    case DialogStep::toggle: {
        // This object lives until the closing brace of the case, so it spans both the read and the
        // write of the check box.
        const Quiet quiet;
        const UINT now = IsDlgButtonChecked(dialog, step.id);
        // Only a checked box becomes unchecked; an indeterminate one becomes checked.
        CheckDlgButton(dialog, step.id, now == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    }
    case DialogStep::message:
        emulated::send_message(dialog, step.message_id, step.wparam, step.lparam);
        break;
    }
}

class FakeBackend final : public emulated::Backend {
public:
    // Time depends on the number of reads and not on real time: the count so far is the index
    // given to clock_rule, so the first read passes 0. Indexes up to 19,999,999 get an answer, and
    // the next read aborts.
    uint32_t now_ms() override
    {
        State& s = state();
        if (s.clock_reads >= kClockReadLimit) {
            std::fprintf(stderr, "fake platform: the clock was read %llu times; the run never ends\n",
                         static_cast<unsigned long long>(s.clock_reads));
            std::abort();
        }
        return s.clock_rule(s.clock_reads++);
    }
    void pump_input(emulated::InputSink& sink) override
    {
        State& s = state();
        // Events go out in the order queue_key stored them, which keeps a release ahead of the
        // press that follows it. The count is read again on each turn, so an event queued while a
        // key is being handled still goes out.
        for (int i = 0; i < s.pending_key_count; ++i) {
            sink.key(s.pending_keys[static_cast<size_t>(i)].key, s.pending_keys[static_cast<size_t>(i)].down, false);
        }
        s.pending_key_count = 0;
    }
    // The unnamed timeout is ignored, since a scripted step is ready at once or not at all. One
    // call takes one step.
    bool wait_for_input(emulated::InputSink& sink, int) override
    {
        State& s = state();
        if (s.dialog_step >= s.dialog_steps.size()) {
            return false;  // the script has run out
        }
        // The position moves on before the step runs, so a step that leads to another wait for
        // input gets the next step and not itself again.
        take_step(s.dialog_steps[s.dialog_step++], sink);
        return true;
    }
    emulated::Desktop desktop() override { return state().desktop; }
    // The number returned equals the updated count, and activate relies on this to address the
    // latest window.
    int open_window(const emulated::WindowRequest&) override { return ++state().windows_opened; }
    void close_window(int) override {}
    emulated::Rect client_area(int) override
    {
        const State& s = state();
        // client_rect is relative to client_origin, and the result is a position with a size. A
        // rectangle 0,0,1280,1024 at origin 8,31 gives 8, 31, 1280, 1024.
        return {s.client_origin.x + s.client_rect.left, s.client_origin.y + s.client_rect.top,
                s.client_rect.right - s.client_rect.left, s.client_rect.bottom - s.client_rect.top};
    }
    void bring_to_front(int) override {}
    void set_fullscreen(int, bool) override {}
    void show_cursor(bool) override {}
    void present(int, const emulated::Pixels&, const emulated::Rect&) override {}
    bool open_dialog(const emulated::DialogModel&) override
    {
        // Rewinding here makes each dialog that opens play the script from its first step.
        state().dialog_step = 0;
        return true;
    }
    void draw_dialog(const emulated::DialogModel&) override {}
    void close_dialog() override {}
    void show_message(const char*, const char*) override {}
};

FakeBackend the_backend;

}  // namespace

emulated::Backend& backend()
{
    return the_backend;
}

// Works backwards from the reading the script wants to the key events that produce it, and queues
// them for pump_input. A key out of range or without a script returns before its poll is counted.
void script_key_poll(int key)
{
    State& s = state();
    if (key < 0 || key > 255 || !s.keys[static_cast<size_t>(key)]) {
        return;
    }
    const size_t k = static_cast<size_t>(key);
    const uint64_t poll = s.key_polls[k]++;
    const SHORT wanted = s.keys[k](poll);
    // This must be read before the new state overwrites the old one, because the check for a held
    // key compares the two polls.
    const bool was_down = (s.key_states[k] & 0x8000) != 0;
    s.key_states[k] = wanted;
    const emulated::Key name = key_of(key);
    if (name == emulated::Key::other) {
        misuse("key script: no input gives key " + std::to_string(key));
        return;
    }
    const bool down = (wanted & 0x8000) != 0;
    const bool pressed = (wanted & 0x0001) != 0;
    if (down && !pressed) {
        if (!was_down) {
            misuse("key script: key " + std::to_string(key) + " reads 0x8000 at poll " + std::to_string(poll) +
                   " without a poll that found it down");
        }
        return;  // held since the last poll
    }
    // The release comes first so that a key left down by the last poll can be pressed afresh. A
    // wanted 0x8001 queues up, down; 0x0001 queues up, down, up; 0 queues just up.
    queue_key(name, false);
    if (pressed) {
        queue_key(name, true);
        if (!down) {
            queue_key(name, false);
        }
    }
}

}  // namespace fake::detail

emulated::Backend* emulated::default_backend()
{
    return &fake::detail::backend();
}

namespace fake {

using detail::state;

void set_clock(uint32_t start, uint32_t step)
{
    // Unsigned arithmetic wraps at 2^32, as the real tick count does. With start 4294967290 and
    // step 10, index 1 gives 4.
    state().clock_rule = [start, step](uint64_t index) {
        return static_cast<uint32_t>(start + static_cast<uint32_t>(index) * step);
    };
}

void set_clock_readings(std::vector<uint32_t> readings, uint32_t step_after)
{
    // The rule below calls back(), which needs at least one element. An empty list therefore acts
    // as a single reading of 0.
    if (readings.empty()) {
        readings.push_back(0);
    }
    state().clock_rule = [readings = std::move(readings), step_after](uint64_t index) {
        if (index < readings.size()) {
            return readings[index];
        }
        // Counts the steps past the last listed reading. For readings 5, 9 and step_after 3, index
        // 2 gives beyond 1 and the time 12.
        const uint64_t beyond = index - (readings.size() - 1);
        return static_cast<uint32_t>(readings.back() + static_cast<uint32_t>(beyond) * step_after);
    };
}

void set_key(int key, std::function<SHORT(uint64_t)> script)
{
    // at() throws for a key outside the table, including a negative one, which turns into a huge
    // index. An empty function leaves the key unscripted.
    state().keys.at(static_cast<size_t>(key)) = std::move(script);
}

void press_key_at_polls(int key, std::vector<uint64_t> polls)
{
    // binary_search needs sorted input, so callers may list the polls in any order and repeat
    // them.
    std::sort(polls.begin(), polls.end());
    set_key(key, [polls = std::move(polls)](uint64_t poll) {
        return std::binary_search(polls.begin(), polls.end(), poll) ? kKeyDown : SHORT{0};
    });
}

DialogStep click(int id)
{
    return DialogStep{DialogStep::click, id, 0, 0, 0};
}

DialogStep toggle(int id)
{
    return DialogStep{DialogStep::toggle, id, 0, 0, 0};
}

DialogStep command(int id, WORD code)
{
    // The cast to WORD keeps the id out of the high word. Code 1 with id 1009 gives 0x103F1.
    const WPARAM wparam = (static_cast<WPARAM>(code) << 16) | static_cast<WORD>(id);
    return DialogStep{DialogStep::message, 0, WM_COMMAND, wparam, 0};
}

DialogStep message(UINT message_id, WPARAM wparam, LPARAM lparam)
{
    return DialogStep{DialogStep::message, 0, message_id, wparam, lparam};
}

void set_dialog_script(std::vector<DialogStep> steps)
{
    state().dialog_steps = std::move(steps);
}

HINSTANCE instance()
{
    const detail::Quiet quiet;
    return GetModuleHandleA(nullptr);
}

HWND show_window()
{
    return state().show_window;
}

void set_client_rect(RECT rect)
{
    state().client_rect = rect;
}

void set_client_origin(POINT origin)
{
    state().client_origin = origin;
}

void set_desktop(DWORD bits, int width, int height)
{
    state().desktop = {width, height, static_cast<int>(bits)};
}

LRESULT send_to_window(UINT message_id, WPARAM wparam, LPARAM lparam)
{
    if (state().show_window == nullptr) {
        detail::misuse("a message for the show window, which does not exist");
        return 0;
    }
    return emulated::send_message(state().show_window, message_id, wparam, lparam);
}

void activate(bool active)
{
    if (state().show_window == nullptr) {
        detail::misuse("activation of the show window, which does not exist");
        return;
    }
    // The show window is the latest window the backend opened.
    emulated::input_now().focus(state().windows_opened, active);
}

}  // namespace fake
