// Watching the platform's calls. Every call the program makes into the
// emulated platform or the audio library, and every call the emulated
// platform makes into the program's window and dialog procedures, reaches
// one observer when one is set: its name, its arguments and its result. The
// observer may answer a call itself, which then does nothing: that is how a
// test makes a call fail. It also hears of the program's misuse of the
// platform (a call on a released object, a lock out of pairing, bytes written
// outside a surface's rows), which the calls otherwise survive quietly.
//
// The trace of ombrix-capture and the program tests' platform are observers.
// Without an observer a call costs one test of a pointer more.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

namespace calls {

// How to read an argument: its value, or what its pointer points at.
enum class Kind : uint8_t {
    number,       // value: a count, a size, a coordinate, a boolean
    flags,        // value: bits
    message,      // value: a window message
    wparam,       // value: a message's first parameter
    key,          // value: a virtual key code
    handle,       // pointer: a window, module or instance handle
    object,       // pointer: a DirectDraw object, surface or clipper
    procedure,    // value: the address of a window or dialog procedure
    text,         // pointer: a C string, or a resource id below 65536
    rect,         // pointer: a RECT as it is when the call begins
    description,  // pointer: a DDSURFACEDESC given to CreateSurface
    caps,         // pointer: a DDSCAPS
    sized,        // pointer: a structure whose first DWORD is its size
    window_class, // pointer: a WNDCLASSA
    place,        // pointer: where the call writes (a result, a buffer)
};

struct Argument {
    Kind kind;
    int64_t value;
    const void* pointer;
};

constexpr Argument number(int64_t value) { return {Kind::number, value, nullptr}; }
constexpr Argument flags(uint64_t value) { return {Kind::flags, static_cast<int64_t>(value), nullptr}; }
constexpr Argument message(uint32_t value) { return {Kind::message, value, nullptr}; }
constexpr Argument wparam(uint64_t value) { return {Kind::wparam, static_cast<int64_t>(value), nullptr}; }
constexpr Argument key(int value) { return {Kind::key, value, nullptr}; }
constexpr Argument pointer(Kind kind, const void* pointer) { return {kind, 0, pointer}; }
template <typename Function>
Argument procedure(Function function)
{
    return {Kind::procedure, static_cast<int64_t>(reinterpret_cast<intptr_t>(function)), nullptr};
}

struct Call {
    const char* name;         // "CreateWindowExA", or a method's own name: "Lock"
    const void* object;       // the object a method is called on; null for a function
    std::span<const Argument> arguments;
};

class Observer {
public:
    // As the call begins. A result makes the call return it at once and do
    // nothing else (after() still hears it); nothing lets it run.
    virtual std::optional<int64_t> before(const Call& call) = 0;
    // As the call returns, with its result (0 for none).
    virtual void after(const Call& call, int64_t result) = 0;
    // The program misused the platform in this call.
    virtual void misuse(const Call& call, const char* what) = 0;

protected:
    ~Observer() = default;
};

// The observer from now on; null: none.
void observe(Observer* observer);
Observer* observer();

// Reports a misuse in `call` to the observer, if any.
void misuse(const Call& call, const char* what);

template <typename Result>
int64_t as_value(Result result)
{
    if constexpr (std::is_pointer_v<Result>) {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(result));
    } else {
        return static_cast<int64_t>(result);
    }
}

template <typename Result>
Result from_value(int64_t value)
{
    if constexpr (std::is_pointer_v<Result>) {
        return reinterpret_cast<Result>(static_cast<intptr_t>(value));
    } else {
        return static_cast<Result>(value);
    }
}

// Runs a call's body between the observer's before() and after(), or
// answers it as the observer says.
template <typename Result, typename Body>
Result observed(const Call& call, Body&& body)
{
    Observer* watching = observer();
    if (watching == nullptr) {
        return body();
    }
    if (const std::optional<int64_t> answer = watching->before(call)) {
        watching->after(call, *answer);
        return from_value<Result>(*answer);
    }
    const Result result = body();
    watching->after(call, as_value(result));
    return result;
}

// The same for a call without a result.
template <typename Body>
void observed_void(const Call& call, Body&& body)
{
    Observer* watching = observer();
    if (watching == nullptr) {
        body();
        return;
    }
    if (!watching->before(call)) {
        body();
    }
    watching->after(call, 0);
}

}  // namespace calls
