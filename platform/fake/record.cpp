// The record of calls as the observer of calls: an entry as each call
// begins, its result as it returns; hooks, faults and the names of what the
// calls made; misuses; and reset.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string_view>

#include "platform/fake/fake_state.h"

namespace fake {
namespace detail {

namespace {

// Stands in open_calls for a call that got no entry. No index into the record can reach SIZE_MAX,
// so after() can tell the two apart.
constexpr size_t kUnrecorded = SIZE_MAX;

// Built on first use. reset() swaps in a new State, so a reference taken from state() before a
// reset must not be used after it.
std::unique_ptr<State>& state_holder()
{
    static std::unique_ptr<State> holder = std::make_unique<State>();
    return holder;
}

// compare() cuts the range to the text's length, so a text shorter than the prefix is simply
// unequal. An empty prefix matches every entry.
bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The argument is the address of an out parameter, and this reads the pointer stored there. It
// means something only once the call has succeeded.
const void* written_pointer(const calls::Argument& place)
{
    return place.pointer != nullptr ? *static_cast<void* const*>(place.pointer) : nullptr;
}

// What a call made gets its name as the call returns.
void name_what_was_made(const calls::Call& call, int64_t result)
{
    const std::string_view made = call.name;
    const auto argument = [&](size_t index) { return call.arguments[index]; };
    if (made == "LoadLibraryA" && result != 0) {
        name(calls::from_value<const void*>(result), "ddraw_module", false);
    } else if (made == "GetForegroundWindow" && !has_name(calls::from_value<const void*>(result))) {
        name(calls::from_value<const void*>(result), "foreground", false);
    } else if (made == "CreateWindowExA" && result != 0) {
        state().show_window = calls::from_value<HWND>(result);
        name(state().show_window, "window", false);
    } else if (made == "DestroyWindow" && result != 0 && argument(0).pointer == state().show_window) {
        state().show_window = nullptr;
    } else if (result != DD_OK) {
        // The branches above take a handle or BOOL, where non-zero is success. Those below take an
        // HRESULT, where zero is success, so the order of the branches matters.
        return;
    } else if (made == "DirectDrawCreate") {
        name(written_pointer(argument(1)), "ddraw", true);
    } else if (made == "CreateClipper") {
        name(written_pointer(argument(1)), "clipper", true);
    } else if (made == "CreateSurface") {
        const auto* desc = static_cast<const DDSURFACEDESC*>(argument(0).pointer);
        const bool primary = (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0;
        name(written_pointer(argument(1)), primary ? "primary" : "offscreen", true);
    } else if (made == "GetAttachedSurface" && !has_name(written_pointer(argument(1)))) {
        // Asking again for the same back buffer must keep its name: name() would find "backbuffer"
        // taken, by this very surface, and rename it "backbuffer#2".
        name(written_pointer(argument(1)), "backbuffer", true);
    }
}

// A window or dialog is named as the platform first calls its procedure,
// which may be before the call that makes it returns.
void name_the_procedures_window(const calls::Call& call)
{
    const bool dialog = std::strcmp(call.name, "DlgProc") == 0;
    if (!dialog && std::strcmp(call.name, "WndProc") != 0) {
        return;
    }
    const void* window = call.arguments[0].pointer;
    if (dialog && call.arguments[1].value == WM_INITDIALOG) {
        state().dialog = static_cast<HWND>(const_cast<void*>(window));
    }
    // A name already given stays, so later messages to the same window do not touch the list.
    if (!has_name(window)) {
        name(window, dialog ? "dialog" : "window", false);
    }
}

// Counts matching calls from 0, chosen or not: with which = {0, 2} the first and third are
// answered and the second is let through.
bool chosen(Fault& fault)
{
    const uint64_t number = fault.seen++;
    return fault.which.empty() || std::find(fault.which.begin(), fault.which.end(), number) != fault.which.end();
}

class Recorder final : public calls::Observer {
public:
    // Each path pushes exactly one element on open_calls, which after() pops. A path that returned
    // without pushing would give later results to the wrong entries.
    std::optional<int64_t> before(const calls::Call& call) override
    {
        State& s = state();
        if (s.quiet > 0) {
            s.open_calls.push_back(kUnrecorded);
            return std::nullopt;
        }
        const bool key_poll = std::strcmp(call.name, "GetAsyncKeyState") == 0;
        if (!s.recording) {
            s.open_calls.push_back(kUnrecorded);
            // Key scripts go on while recording is off, so the program still reads the scripted
            // keys.
            if (key_poll) {
                script_key_poll(static_cast<int>(call.arguments[0].value));
            }
            return std::nullopt;
        }
        // Comes before entry_text so that the window's name is known when the entry's text is
        // made.
        name_the_procedures_window(call);
        const size_t index = s.record.size();
        s.record.push_back({entry_text(call), 0});
        // Pushed before the hooks run: calls made by an action push and pop above this element and
        // leave it on top again.
        s.open_calls.push_back(index);
        run_hooks(index);
        // The entry is looked up afresh, since calls made by a hook can grow the record and move
        // its entries. Faults come after hooks, so an action that adds a fault can affect this
        // same call.
        const std::optional<int64_t> answer = fault_answer(call, state().record[index].text);
        // A poll that a fault has answered does not use up a step of the key's script.
        if (!answer && key_poll) {
            script_key_poll(static_cast<int>(call.arguments[0].value));
        }
        return answer;
    }

    void after(const calls::Call& call, int64_t result) override
    {
        State& s = state();
        // Calls nest, so the one returning is the last one begun.
        const size_t index = s.open_calls.back();
        s.open_calls.pop_back();
        if (index == kUnrecorded) {
            return;
        }
        if (index < s.record.size()) {  // unless the record was cleared meanwhile
            s.record[index].result = result;
        }
        // Reached only for recorded calls: what a call makes while recording is off or the
        // platform is quiet gets no name here.
        name_what_was_made(call, result);
    }

    void misuse(const calls::Call& call, const char* what) override
    {
        const std::string object = call.object != nullptr ? name_of(call.object) + "." : "";
        // Qualified because this member hides the namespace's function of the same name.
        detail::misuse(object + call.name + ": " + what);
    }

private:
    static void run_hooks(size_t index)
    {
        // Actions may make platform calls themselves, which record and run
        // hooks again: each runs a copy of its action.
        for (size_t i = 0; i < state().hooks.size(); ++i) {
            // An action may add hooks and so move the vector, which is why the loop goes by index
            // and this reference is not used after the action. A hook added that way is also tried
            // on the current call.
            Hook& hook = state().hooks[i];
            if (!starts_with(state().record[index].text, hook.prefix)) {
                continue;
            }
            ++hook.seen;
            // nth counts from 1, unlike a fault's which: 3 runs the action on the third match
            // alone, 0 on every match.
            if (hook.nth == 0 || hook.nth == hook.seen) {
                const std::function<void()> action = hook.action;
                action();
            }
        }
    }

    static std::optional<int64_t> fault_answer(const calls::Call& call, const std::string& text)
    {
        State& s = state();
        // The forged format comes before the faults. With a null argument there is nowhere to
        // write it, and the call falls through to them.
        if (s.pixel_format && std::strcmp(call.name, "GetPixelFormat") == 0 && call.arguments[0].pointer != nullptr) {
            auto* format = static_cast<DDPIXELFORMAT*>(const_cast<void*>(call.arguments[0].pointer));
            *format = *s.pixel_format;
            return DD_OK;
        }
        for (Fault& fault : s.faults) {
            // Faults are tried in the order they were added and the first to choose the call ends
            // the search, so later ones do not count it. The prefix is tested first, so that seen
            // counts matching calls only.
            if (starts_with(text, fault.prefix) && chosen(fault)) {
                if (fault.trap) {
                    hand_out_trap(call, name_of(call.object));
                }
                return fault.result;
            }
        }
        return std::nullopt;
    }
};

Recorder the_recorder;

}  // namespace

State& state()
{
    return *state_holder();
}

calls::Observer& recorder()
{
    return the_recorder;
}

void misuse(std::string what)
{
    state().misuses.push_back(std::move(what));
}

std::string name_of(const void* pointer)
{
    if (pointer == nullptr) {
        return "null";
    }
    for (const auto& [known, name] : state().names) {
        if (known == pointer) {
            return name;
        }
    }
    // Room enough for 64 bits: "0x", 16 digits and the terminator make 19.
    char hex[32];
    std::snprintf(hex, sizeof hex, "%#llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return hex;
}

bool has_name(const void* pointer)
{
    return std::any_of(state().names.begin(), state().names.end(),
                       [pointer](const auto& known) { return known.first == pointer; });
}

void name(const void* pointer, const std::string& role, bool unique)
{
    if (pointer == nullptr) {
        return;
    }
    std::string given = role;
    // Tries role, role#2, role#3 and so on until one is free: with offscreen and offscreen#2
    // taken, the next is offscreen#3.
    for (int n = 2; unique && named(given) != nullptr; ++n) {
        given = role + "#" + std::to_string(n);
    }
    // An object has one name. A new object at a freed one's address takes over here; otherwise
    // name_of would find the old name first.
    std::erase_if(state().names, [pointer](const auto& known) { return known.first == pointer; });
    state().names.emplace_back(pointer, given);
}

// When a name was given twice without unique, the older holder is found. Null pointers are not
// stored, so null means no such name.
const void* named(const std::string& name)
{
    for (const auto& [known, given] : state().names) {
        if (given == name) {
            return known;
        }
    }
    return nullptr;
}

}  // namespace detail

using detail::state;

// Must not run inside an observed call, such as from a hook: the new State has an empty
// open_calls, and after() would pop from it.
void reset()
{
    detail::state_holder() = std::make_unique<detail::State>();
    calls::observe(&detail::recorder());
    emulated::use_backend(&detail::backend());
    {
        // Keeps the lookup of the instance out of the fresh record.
        const detail::Quiet quiet;
        detail::name(GetModuleHandleA(nullptr), "instance", false);
    }
    set_clock(1000, 1);
    set_dialog_script({click(IDOK)});
    answer("DefWindowProcA", kDefWindowProcResult);
}

// The range is half open and cut to the record: with 5 entries, calls(3, 9) gives entries 3 and 4.
std::vector<std::string> calls(size_t first, size_t last)
{
    const std::vector<detail::Entry>& record = state().record;
    std::vector<std::string> texts;
    for (size_t i = first; i < std::min(last, record.size()); ++i) {
        texts.push_back(record[i].text);
    }
    return texts;
}

std::vector<std::string> matching(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const detail::Entry& entry : state().record) {
        if (detail::starts_with(entry.text, prefix)) {
            found.push_back(entry.text);
        }
    }
    return found;
}

// Same entries in the same order as matching(), so equal indexes belong to the same call. A call
// that has not returned yet reads 0.
std::vector<int64_t> results(const std::string& prefix)
{
    std::vector<int64_t> found;
    for (const detail::Entry& entry : state().record) {
        if (detail::starts_with(entry.text, prefix)) {
            found.push_back(entry.result);
        }
    }
    return found;
}

size_t count(const std::string& prefix)
{
    return static_cast<size_t>(std::count_if(state().record.begin(), state().record.end(),
                                             [&](const detail::Entry& e) { return detail::starts_with(e.text, prefix); }));
}

std::ptrdiff_t find(const std::string& prefix, size_t from)
{
    const std::vector<detail::Entry>& record = state().record;
    for (size_t i = from; i < record.size(); ++i) {
        if (detail::starts_with(record[i].text, prefix)) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// Other entries may lie between the matches. Each search starts one past the last match, so one
// entry cannot serve two prefixes. Empty means the order holds.
std::string check_order(const std::vector<std::string>& prefixes)
{
    size_t at = 0;
    for (size_t i = 0; i < prefixes.size(); ++i) {
        const std::ptrdiff_t found = find(prefixes[i], at);
        if (found < 0) {
            std::ostringstream message;
            message << "missing \"" << prefixes[i] << "\" (expected entry " << i << ")";
            if (i > 0) {
                message << " after \"" << prefixes[i - 1] << "\" at record index " << at - 1;
            }
            // Shows up to ten entries before the point of failure. The test keeps the unsigned
            // difference from wrapping: 12 starts at 2, 7 starts at 0.
            message << "\n" << dump_calls(at > 10 ? at - 10 : 0);
            return message.str();
        }
        at = static_cast<size_t>(found) + 1;
    }
    return "";
}

std::string dump_calls(size_t from, size_t max_entries)
{
    const std::vector<detail::Entry>& record = state().record;
    std::ostringstream out;
    out << "record (" << record.size() << " entries), from " << from << ":\n";
    for (size_t i = from; i < record.size() && i < from + max_entries; ++i) {
        out << "  " << i << ": " << record[i].text << " -> " << record[i].result << "\n";
    }
    return out.str();
}

// Hooks, faults, their counts and the names stay. Indexes of open calls stay too, which after()
// allows for.
void clear_calls()
{
    state().record.clear();
}

void set_recording(bool on)
{
    state().recording = on;
}

// The prefix is matched against the entry's whole text, which for a surface's method begins with
// the surface's name, as in "primary.Lock".
void when_called(const std::string& prefix, uint64_t nth, std::function<void()> action)
{
    state().hooks.push_back(detail::Hook{prefix, nth, 0, std::move(action)});
}

void answer(const std::string& prefix, int64_t result, std::vector<uint64_t> which)
{
    state().faults.push_back(detail::Fault{prefix, result, std::move(which)});
}

std::vector<std::string> misuses()
{
    for (const auto& trap : state().traps) {
        // Traps are examined only when a test asks. The flag keeps a second request from reporting
        // the same trap twice.
        if (!trap->reported &&
            std::any_of(trap->bytes.begin(), trap->bytes.end(), [](uint8_t b) { return b != detail::kTrapByte; })) {
            trap->reported = true;
            detail::misuse(trap->surface + ": bytes written through a failed lock");
        }
    }
    return state().misuses;
}

}  // namespace fake
