// The modules: the program itself and "ddraw.dll", which is answered with
// our own DirectDrawCreate.
#include <strings.h>

#include <string_view>

#include "platform/emulated/emulator.h"

// Completes the type that module handles point to. A handle is the address of one of the two
// objects below, so handles are compared by address and the name plays no part.
struct HINSTANCE__ {
    const char* name;
};

namespace emulated {

namespace {

HINSTANCE__ program_module = {"ombrix"};
HINSTANCE__ direct_draw_module = {"ddraw.dll"};
// Set by LoadLibraryA and cleared by reset_modules; until it is set, GetModuleHandleA does not
// find the library.
bool direct_draw_loaded = false;

// Letter case is ignored and the extension may be missing, so "DDRAW" matches, but a name with a
// directory in front does not. Null matches nothing.
bool is_direct_draw_name(LPCSTR name)
{
    return name != nullptr && (strcasecmp(name, "ddraw.dll") == 0 || strcasecmp(name, "ddraw") == 0);
}

}  // namespace

void reset_modules()
{
    direct_draw_loaded = false;
}

}  // namespace emulated

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name)
{
    const calls::Argument arguments[] = {calls::pointer(calls::Kind::text, module_name)};
    return calls::observed<HMODULE>({"GetModuleHandleA", nullptr, arguments}, [&]() -> HMODULE {
        // Null asks for the program itself, which needs no loading.
        if (module_name == nullptr) {
            return &emulated::program_module;
        }
        return emulated::direct_draw_loaded && emulated::is_direct_draw_name(module_name)
                   ? &emulated::direct_draw_module
                   : nullptr;
    });
}

HMODULE WINAPI LoadLibraryA(LPCSTR file_name)
{
    const calls::Argument arguments[] = {calls::pointer(calls::Kind::text, file_name)};
    return calls::observed<HMODULE>({"LoadLibraryA", nullptr, arguments}, [&]() -> HMODULE {
        if (!emulated::is_direct_draw_name(file_name)) {
            return nullptr;
        }
        // Loads are not counted: loading again returns the same handle.
        emulated::direct_draw_loaded = true;
        return &emulated::direct_draw_module;
    });
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    const calls::Argument arguments[] = {calls::pointer(calls::Kind::handle, module),
                                         calls::pointer(calls::Kind::text, proc_name)};
    return calls::observed<FARPROC>({"GetProcAddress", nullptr, arguments}, [&]() -> FARPROC {
        // The order of the tests matters: an ordinal travels as a small number in the pointer and
        // must be refused before string_view reads it as text. Unlike the module's name, the
        // function's name must match in letter case.
        if (module != &emulated::direct_draw_module || proc_name == nullptr || IS_INTRESOURCE(proc_name) ||
            std::string_view(proc_name) != "DirectDrawCreate") {
            return nullptr;
        }
        // Through the generic function type, as a looked-up entry point has no type of its own.
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&emulated::direct_draw_create));
    });
}

}  // extern "C"
