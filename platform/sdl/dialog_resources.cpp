/*
 * Parses the embedded resource script once, on the first lookup, and finds dialog templates in the
 * result by number or by name.
 */
#include "platform/sdl/dialog_resources.h"

#include <cstdio>

#include "platform/sdl/embedded_resources.h"
#include "platform/sdl/win32_names.h"

namespace {

const ResourceScript& program_resources()
{
    static const ResourceScript script = [] {
        const IncludeFiles includes = {{"resource_ids.h", kResourceIdsHeader}};
        ResourceScript parsed =
            parse_resource_script(kSettingsDialogScript, "settings_dialog.rc", includes, win32_constant_names());
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "ombrix: the dialog resources cannot be read: %s\n", parsed.error.c_str());
        }
        // The result is kept even after an error, so a bad script is neither parsed nor reported a
        // second time.
        return parsed;
    }();
    return script;
}

}  // namespace

const DialogTemplate* find_dialog_template(LPCSTR template_name)
{
    if (template_name == nullptr) {
        return nullptr;
    }
    for (const DialogTemplate& dialog : program_resources().dialogs) {
        // The kind of name must be settled first: a MAKEINTRESOURCE number is no pointer to text,
        // and comparing it as a string would read from a meaningless address. Templates with a
        // negative id are the ones found by name.
        const bool matches = IS_INTRESOURCE(template_name)
                                 ? dialog.id == static_cast<int>(reinterpret_cast<uintptr_t>(template_name))
                                 : dialog.id < 0 && dialog.name == template_name;
        if (matches) {
            return &dialog;
        }
    }
    return nullptr;
}
