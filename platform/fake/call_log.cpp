// The call log, hooks, misuse records and reset.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/fake/fake_state.h"

namespace fake {
namespace detail {

namespace {

// Holds the state by pointer, so that reset() can replace it whole. References obtained through
// state() end with that replacement.
std::unique_ptr<State>& state_holder()
{
    static std::unique_ptr<State> holder = std::make_unique<State>();
    return holder;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, and an empty prefix matches every entry.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

State& state()
{
    return *state_holder();
}

void log(std::string entry)
{
    State& s = state();
    s.log.push_back(std::move(entry));
    const std::string& logged = s.log.back();
    // Actions may make platform calls themselves, which log and run hooks
    // again, so work on a copy of each matching action.
    for (size_t i = 0; i < s.hooks.size(); ++i) {
        Hook& hook = s.hooks[i];
        if (!starts_with(logged, hook.prefix)) {
            continue;
        }
        // Counts matches for this hook alone. With nth 0 the action runs at each match, with nth 3
        // only when the count reaches 3.
        ++hook.seen;
        if (hook.nth == 0 || hook.nth == hook.seen) {
            const std::function<void()> action = hook.action;
            action();
        }
    }
}

void misuse(std::string what)
{
    // Kept apart from the log, so clear_calls() does not remove misuses.
    state().misuses.push_back(std::move(what));
}

std::string format(const char* pattern, ...)
{
    // Longer results are cut to 511 characters; vsnprintf always ends the text with a zero.
    char buffer[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

// Gives known handles fixed names, so that log entries can be compared as text although addresses
// differ between runs. Others appear as hexadecimal numbers.
std::string handle_name(const void* handle)
{
    // Null must be tested first: a show window or module that is still null would otherwise lend
    // its name to a null handle.
    if (handle == nullptr) {
        return "null";
    }
    if (handle == kInstance) {
        return "instance";
    }
    if (handle == state().show_window) {
        return "window";
    }
    if (handle == kDialogWindow) {
        return "dialog";
    }
    if (handle == kForegroundWindow) {
        return "foreground";
    }
    if (handle == state().direct_draw_module) {
        return "ddraw_module";
    }
    return format("%#llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

std::string message_name(UINT message_id)
{
    switch (message_id) {
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_ACTIVATEAPP:
        return "WM_ACTIVATEAPP";
    case WM_INITDIALOG:
        return "WM_INITDIALOG";
    case WM_COMMAND:
        return "WM_COMMAND";
    case WM_SYSCOMMAND:
        return "WM_SYSCOMMAND";
    default:
        // Messages without a name here appear in upper-case hexadecimal, so 26 becomes "0x1A".
        return format("0x%X", message_id);
    }
}

std::string key_name(int key)
{
    switch (key) {
    case VK_ESCAPE:
        return "VK_ESCAPE";
    case VK_PAUSE:
        return "VK_PAUSE";
    default:
        return format("0x%X", key);
    }
}

}  // namespace detail

using detail::state;

void reset()
{
    // Destroys the old state with its log, hooks, misuses and audio script, so this comes before
    // the defaults are set up. A reference from calls() must not be used past this point.
    detail::state_holder() = std::make_unique<detail::State>();
    detail::use_fake_backend();
    set_clock(1000, 1);
    set_dialog_script({command(IDOK)});
}

// Returns the live log, not a copy: it grows with later calls and is emptied by clear_calls().
const std::vector<std::string>& calls()
{
    return state().log;
}

void clear_calls()
{
    // Hooks stay in place and keep their counts, so an nth call is still counted from when the
    // hook was added.
    state().log.clear();
}

void set_logging(bool on)
{
    state().logging = on;
}

size_t count(const std::string& entry)
{
    size_t n = 0;
    for (const std::string& logged : state().log) {
        // The whole entry must match, arguments included; count_prefix() serves where they vary.
        n += logged == entry ? 1 : 0;
    }
    return n;
}

size_t count_prefix(const std::string& prefix)
{
    size_t n = 0;
    for (const std::string& logged : state().log) {
        n += detail::starts_with(logged, prefix) ? 1 : 0;
    }
    return n;
}

// Searches from index `from`, itself included, and returns -1 if nothing matches, also when `from`
// lies past the end.
std::ptrdiff_t find(const std::string& entry, size_t from)
{
    const std::vector<std::string>& log = state().log;
    for (size_t i = from; i < log.size(); ++i) {
        if (log[i] == entry) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

std::ptrdiff_t find_prefix(const std::string& prefix, size_t from)
{
    const std::vector<std::string>& log = state().log;
    for (size_t i = from; i < log.size(); ++i) {
        if (detail::starts_with(log[i], prefix)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

std::vector<std::string> calls_with_prefix(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& logged : state().log) {
        if (detail::starts_with(logged, prefix)) {
            found.push_back(logged);
        }
    }
    return found;
}

std::vector<std::string> calls_between(size_t first, size_t last)
{
    const std::vector<std::string>& log = state().log;
    // The range excludes `last`, which is cut to the log's size. The test below then also catches
    // a `first` past the end, before iterators are formed.
    last = std::min(last, log.size());
    if (first >= last) {
        return {};
    }
    return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(first),
                                    log.begin() + static_cast<std::ptrdiff_t>(last));
}

// Checks that the entries occur in this order, with others allowed between them. Returns an empty
// string on success, otherwise a message with part of the log.
std::string check_order(const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::ptrdiff_t found = find(expected[i], at);
        if (found < 0) {
            std::ostringstream message;
            message << "missing \"" << expected[i] << "\" (expected entry " << i << ")";
            if (i > 0) {
                // From the second entry on, `at` is one past the previous match, so at - 1 is that
                // match's index.
                message << " after \"" << expected[i - 1] << "\" at log index " << at - 1;
            }
            // Starts ten entries back for context, without wrapping below zero: 25 gives 15, and 4
            // gives 0.
            message << "\n" << dump_calls(at > 10 ? at - 10 : 0);
            return message.str();
        }
        // Goes on behind the match, so a repeated entry needs a log line of its own: for A, A in
        // the log A, B, A the matches are 0 and 2.
        at = static_cast<size_t>(found) + 1;
    }
    return "";
}

std::string dump_calls(size_t from, size_t max_entries)
{
    const std::vector<std::string>& log = state().log;
    std::ostringstream out;
    out << "call log (" << log.size() << " entries), from " << from << ":\n";
    for (size_t i = from; i < log.size() && i < from + max_entries; ++i) {
        out << "  " << i << ": " << log[i] << "\n";
    }
    return out.str();
}

void when_called(const std::string& prefix, uint64_t nth, std::function<void()> action)
{
    // The count starts at 0, so entries logged earlier do not count. The hook stays until reset().
    state().hooks.push_back(detail::Hook{prefix, nth, 0, std::move(action)});
}

std::vector<std::string> misuses()
{
    // Scans before copying, so that whatever the scan records is part of the returned list.
    detail::scan_surface_memory();
    return state().misuses;
}

}  // namespace fake
