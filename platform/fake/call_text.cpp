// An observed call as the record reads it: the object's name and the call's
// name, then each argument as its kind reads.
#include <cstdarg>
#include <cstdio>

#include "platform/fake/fake_state.h"

namespace fake::detail {

namespace {

// The attribute has the compiler check the arguments after the pattern against it, as it does for
// printf.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The result holds at most 255 characters, since the buffer is fixed and vsnprintf cuts off the
// rest. Join strings of unknown length to the result with + instead of passing them through here.
std::string format(const char* pattern, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

std::string message_name(int64_t message)
{
    switch (message) {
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
        // The cast matches %llX, so an unnamed message such as 1025 reads "0x401".
        return format("0x%llX", static_cast<unsigned long long>(message));
    }
}

std::string key_name(int64_t key)
{
    switch (key) {
    case VK_ESCAPE:
        return "VK_ESCAPE";
    case VK_PAUSE:
        return "VK_PAUSE";
    default:
        return format("0x%llX", static_cast<unsigned long long>(key));
    }
}

std::string text(const void* pointer)
{
    const auto* characters = static_cast<const char*>(pointer);
    // Null has to be tested first: it also passes IS_INTRESOURCE and would otherwise read as "#0".
    if (characters == nullptr) {
        return "null";
    }
    // A resource identifier travels as a pointer whose value fits in 16 bits. It addresses no
    // characters, so its number is printed, and MAKEINTRESOURCE(101) reads "#101".
    if (IS_INTRESOURCE(characters)) {
        return format("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(characters)));
    }
    return characters;
}

std::string rect(const void* pointer)
{
    const auto* r = static_cast<const RECT*>(pointer);
    return r != nullptr ? format("%d,%d,%d,%d", r->left, r->top, r->right, r->bottom) : "null";
}

// The fields a surface description gives: its flags and capabilities, and
// the size, back buffers and depth when the flags say they are given.
std::string description(const void* pointer)
{
    const auto* desc = static_cast<const DDSURFACEDESC*>(pointer);
    if (desc == nullptr) {
        return "null";
    }
    std::string fields = format("0x%X,0x%X", desc->dwFlags, desc->ddsCaps.dwCaps);
    // Either flag is enough to print both numbers, so a 640 by 480 description adds ",640x480".
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != 0) {
        fields += format(",%ux%u", desc->dwWidth, desc->dwHeight);
    }
    if ((desc->dwFlags & DDSD_BACKBUFFERCOUNT) != 0) {
        fields += format(",back %u", desc->dwBackBufferCount);
    }
    if ((desc->dwFlags & DDSD_PIXELFORMAT) != 0) {
        fields += format(",format %u", desc->ddpfPixelFormat.dwRGBBitCount);
    }
    return fields;
}

std::string argument_text(const calls::Argument& argument)
{
    using calls::Kind;
    const void* pointer = argument.pointer;
    switch (argument.kind) {
    case Kind::number:
        return format("%lld", static_cast<long long>(argument.value));
    case Kind::flags:
        return format("0x%llX", static_cast<unsigned long long>(argument.value));
    case Kind::message:
        return message_name(argument.value);
    case Kind::wparam:
        // Small values read as decimal and the rest as hexadecimal: 65535 stays "65535", 65536
        // becomes "0x10000", and a negative value shows its 64-bit two's complement.
        return argument.value >= 0 && argument.value <= 0xFFFF
                   ? format("%lld", static_cast<long long>(argument.value))
                   : format("0x%llX", static_cast<unsigned long long>(argument.value));
    case Kind::key:
        return key_name(argument.value);
    case Kind::handle:
    case Kind::object:
        return name_of(pointer);
    case Kind::procedure:
        // The text says just whether there is a procedure, because its address could differ from
        // one build or run to the next.
        return argument.value != 0 ? "procedure" : "null";
    case Kind::text:
        return text(pointer);
    case Kind::rect:
        return rect(pointer);
    case Kind::description:
        return description(pointer);
    case Kind::caps:
        return pointer != nullptr ? format("0x%X", static_cast<const DDSCAPS*>(pointer)->dwCaps) : "null";
    case Kind::sized:
        // The pointer is read as a DWORD, so what it points to must begin with one.
        return pointer != nullptr ? format("%u", *static_cast<const DWORD*>(pointer)) : "null";
    case Kind::window_class:
        // The class name goes through text() because it may be null or an atom instead of
        // characters.
        return pointer != nullptr ? text(static_cast<const WNDCLASSA*>(pointer)->lpszClassName) : "null";
    case Kind::place:
        return pointer != nullptr ? "place" : "null";
    }
    // Reached when the kind matches no case above.
    return "?";
}

}  // namespace

// Builds entries in the form the fake's own log lines use: an object named "primary" with a call
// "Unlock" and no arguments gives "primary.Unlock", and number arguments 3 and 4 would add
// "(3,4)".
std::string entry_text(const calls::Call& call)
{
    std::string entry = call.object != nullptr ? name_of(call.object) + "." + call.name : call.name;
    if (call.arguments.empty()) {
        return entry;
    }
    for (size_t i = 0; i < call.arguments.size(); ++i) {
        // The first argument opens the bracket and later ones follow a comma, which leaves no
        // trailing comma to remove.
        entry += i == 0 ? "(" : ",";
        entry += argument_text(call.arguments[i]);
    }
    return entry + ")";
}

}  // namespace fake::detail
