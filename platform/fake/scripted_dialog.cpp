// The modal settings dialog, its check boxes, and the message box.
#include "platform/fake/fake_state.h"

using fake::detail::format;
using fake::detail::handle_name;
using fake::detail::log;
using fake::detail::logging;
using fake::detail::state;

namespace {

// A made-up handle that tells controls apart by the low 16 bits of their id: id 5 gives 0x31005.
HWND control_window(int id)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x31000 + (id & 0xFFFF)));
}

// Reports a misuse when the handle is not the dialog's or no dialog is running. Callers then
// return their failure value and leave the check boxes alone.
bool in_dialog(HWND dialog, const char* call)
{
    if (dialog != fake::detail::kDialogWindow || !state().dialog_open) {
        fake::detail::misuse(std::string(call) + " outside the dialog");
        return false;
    }
    return true;
}

INT_PTR send_to_dialog(DLGPROC procedure, UINT message_id, WPARAM wparam, LPARAM lparam)
{
    if (logging()) {
        // Logged before the procedure runs, so the calls it makes follow this entry. The two
        // halves of wparam are, for WM_COMMAND, the control's id and the notification code.
        log("DlgProc(" + fake::detail::message_name(message_id) + format(",%u,%u)", LOWORD(wparam), HIWORD(wparam)));
    }
    const INT_PTR result = procedure(fake::detail::kDialogWindow, message_id, wparam, lparam);
    state().dialog.procedure_results.push_back(result);
    return result;
}

}  // namespace

extern "C" {

// Plays the whole script before returning, as the real call returns only when its dialog is over.
// The arguments are recorded first, so an attempt that fails is still counted.
INT_PTR WINAPI __wrap_DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC dialog_proc,
                               LPARAM init_param)
{
    fake::detail::State& s = state();
    const uintptr_t template_id = reinterpret_cast<uintptr_t>(template_name);
    if (logging()) {
        // A template may be a number in place of a string's address. Reading such a number as text
        // would fault, so it is printed as one.
        const std::string template_text = IS_INTRESOURCE(template_name)
                                              ? format("%u", static_cast<unsigned>(template_id))
                                              : format("%s", template_name);
        log(format("DialogBoxParamA(%s,%s,%s,%lld)", handle_name(instance).c_str(), template_text.c_str(),
                   handle_name(owner).c_str(), static_cast<long long>(init_param)));
    }
    fake::DialogRecord& record = s.dialog;
    ++record.calls;
    record.instance = instance;
    record.template_name = template_id;
    record.owner = owner;
    record.procedure = dialog_proc;
    record.init_param = init_param;
    if (s.dialog_fails || dialog_proc == nullptr) {
        return -1;
    }

    // Set before WM_INITDIALOG, since the procedure may already set check boxes or end the dialog
    // while handling it.
    s.dialog_open = true;
    s.dialog_ended = false;
    send_to_dialog(dialog_proc, WM_INITDIALOG, 0, init_param);
    // A copy, so that the procedure can cause a new script to be set without disturbing this loop.
    const std::vector<fake::DialogStep> steps = s.dialog_steps;
    for (const fake::DialogStep& step : steps) {
        // EndDialog only sets a flag: the message being handled runs to its end, and then the
        // remaining steps are dropped. An end during WM_INITDIALOG skips them all.
        if (s.dialog_ended) {
            break;
        }
        switch (step.kind) {
        case fake::DialogStep::toggle: {
            UINT& check = s.checks.at(static_cast<size_t>(step.id & 0xFFFF));
            // Changes the box without telling the procedure; a command step does that. A box in
            // the indeterminate state becomes checked.
            check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            if (logging()) {
                log(format("user toggles %d", step.id));
            }
            break;
        }
        case fake::DialogStep::command: {
            // The code goes in the high word and the id in the low one: code 1 and id 5 make
            // 0x10005.
            const WPARAM wparam = static_cast<WPARAM>((static_cast<uint32_t>(step.code) << 16) |
                                                      static_cast<uint32_t>(step.id & 0xFFFF));
            send_to_dialog(dialog_proc, WM_COMMAND, wparam, reinterpret_cast<LPARAM>(control_window(step.id)));
            break;
        }
        case fake::DialogStep::message:
            send_to_dialog(dialog_proc, step.message_id, step.wparam, step.lparam);
            break;
        }
    }
    s.dialog_open = false;
    // A script that runs out before the program ends the dialog returns the result set along with
    // the script.
    return s.dialog_ended ? s.dialog_end_value : s.dialog_result_without_end;
}

BOOL WINAPI __wrap_CheckDlgButton(HWND dialog, int id, UINT check)
{
    if (logging()) {
        log(format("CheckDlgButton(%d,%u)", id, check));
    }
    if (!in_dialog(dialog, "CheckDlgButton")) {
        return FALSE;
    }
    state().checks.at(static_cast<size_t>(id & 0xFFFF)) = check;
    return TRUE;
}

UINT WINAPI __wrap_IsDlgButtonChecked(HWND dialog, int id)
{
    if (logging()) {
        log(format("IsDlgButtonChecked(%d)", id));
    }
    if (!in_dialog(dialog, "IsDlgButtonChecked")) {
        return BST_UNCHECKED;
    }
    return state().checks.at(static_cast<size_t>(id & 0xFFFF));
}

BOOL WINAPI __wrap_EndDialog(HWND dialog, INT_PTR result)
{
    fake::detail::State& s = state();
    if (logging()) {
        log(format("EndDialog(%lld)", static_cast<long long>(result)));
    }
    // Kept even when the call is a misuse, so the list can be longer than the number of dialogs
    // ended.
    s.dialog.end_results.push_back(result);
    if (!in_dialog(dialog, "EndDialog")) {
        return FALSE;
    }
    // The first result stands: after EndDialog(1) and EndDialog(2) the dialog returns 1. The
    // dialog stays open until the step is done, so check boxes can still be read after the call.
    if (!s.dialog_ended) {
        s.dialog_ended = true;
        s.dialog_end_value = result;
    }
    return TRUE;
}

int WINAPI __wrap_MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // The texts are copied, as the caller's buffers need not outlive the call.
    const std::string text_string = text ? text : "null";
    const std::string caption_string = caption ? caption : "null";
    if (logging()) {
        log("MessageBoxA(" + handle_name(owner) + "," + text_string + "," + caption_string + format(",0x%X)", type));
    }
    state().message_boxes.push_back(fake::MessageBoxRecord{owner, text_string, caption_string, type});
    return IDOK;
}

}  // extern "C"

namespace fake {

DialogStep toggle(int id)
{
    return DialogStep{DialogStep::toggle, id, 0, 0, 0, 0};
}

DialogStep command(int id, WORD code)
{
    return DialogStep{DialogStep::command, id, code, 0, 0, 0};
}

DialogStep message(UINT message_id, WPARAM wparam, LPARAM lparam)
{
    return DialogStep{DialogStep::message, 0, 0, message_id, wparam, lparam};
}

// The box changes before the command is sent, so a procedure that reads it while handling
// WM_COMMAND sees the new state, as with an automatic check box.
std::vector<DialogStep> click(int id)
{
    return {toggle(id), command(id)};
}

// Read when a dialog starts, so a script set while one runs applies to the next.
void set_dialog_script(std::vector<DialogStep> steps, INT_PTR result_without_end)
{
    state().dialog_steps = std::move(steps);
    state().dialog_result_without_end = result_without_end;
}

// Lasts until the state is replaced; nothing here clears it.
void fail_dialog()
{
    state().dialog_fails = true;
}

const DialogRecord& dialog_record()
{
    return state().dialog;
}

HWND dialog_window()
{
    return detail::kDialogWindow;
}

UINT dialog_check(int id)
{
    return state().checks.at(static_cast<size_t>(id & 0xFFFF));
}

// Needs no open dialog, unlike the program's own CheckDlgButton, and logs nothing.
void set_dialog_check(int id, UINT check)
{
    state().checks.at(static_cast<size_t>(id & 0xFFFF)) = check;
}

const std::vector<MessageBoxRecord>& message_boxes()
{
    return state().message_boxes;
}

}  // namespace fake
