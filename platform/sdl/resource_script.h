// Dialog templates read from a resource script (.rc): the DIALOGEX
// resources with their CONTROL statements.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/win32_api.h"
#include "platform/sdl/resource_script_tokens.h"

struct ControlTemplate {
    std::string text;
    int id = 0;
    std::string window_class;
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
};

struct DialogTemplate {
    int id = -1;       // the resource's number; -1 when it has a name instead
    std::string name;  // the resource's name when it is not a number
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    DWORD style = 0;
    DWORD ex_style = 0;
    std::string caption;
    int font_points = 0;
    std::string font_face;
    std::vector<ControlTemplate> controls;
};

// Symbolic constants a script may use without defining them (the Win32
// style and id names).
using NameTable = std::map<std::string, int64_t, std::less<>>;

struct ResourceScript {
    std::vector<DialogTemplate> dialogs;
    std::string error;  // "file:line: message" when the script could not be read
};

ResourceScript parse_resource_script(std::string_view text, std::string_view file_name, const IncludeFiles& includes,
                                     const NameTable& names);
