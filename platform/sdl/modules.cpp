// Module handles: the program itself, and "ddraw.dll", which the platform
// answers itself with its own DirectDrawCreate.
#include <strings.h>

#include <string_view>

#include "platform/sdl/direct_draw.h"

struct HINSTANCE__ {
    const char* name;
};

namespace {

HINSTANCE__ program_module = {"ombrix"};
HINSTANCE__ direct_draw_module = {"ddraw.dll"};
bool direct_draw_loaded = false;

bool is_direct_draw_name(LPCSTR name)
{
    return strcasecmp(name, "ddraw.dll") == 0 || strcasecmp(name, "ddraw") == 0;
}

}  // namespace

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name)
{
    if (module_name == nullptr) {
        return &program_module;
    }
    return direct_draw_loaded && is_direct_draw_name(module_name) ? &direct_draw_module : nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR file_name)
{
    if (file_name == nullptr || !is_direct_draw_name(file_name)) {
        return nullptr;
    }
    direct_draw_loaded = true;
    return &direct_draw_module;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    if (module != &direct_draw_module || proc_name == nullptr || IS_INTRESOURCE(proc_name) ||
        std::string_view(proc_name) != "DirectDrawCreate") {
        return nullptr;
    }
    // Through the generic function type, as a looked-up entry point has no type of its own.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&direct_draw_create));
}

}  // extern "C"
