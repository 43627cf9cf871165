// Modal dialogs from the program's dialog templates: DialogBoxParamA with its
// modal loop, the calls a dialog procedure makes, and the dialog's input.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/emulated/dialog_model.h"
#include "platform/emulated/emulator.h"

namespace emulated {

namespace {

// Longest wait, in milliseconds, that the modal loop asks of the backend before it redraws and
// tests for the end again.
constexpr int kIdleWaitMs = 250;
// Returned when the dialog cannot be shown or its input ends early. A procedure may also pass -1
// to EndDialog, so the value alone does not prove a failure.
constexpr INT_PTR kDialogFailed = -1;
constexpr WORD kButtonClicked = 0;  // BN_CLICKED

// Lives on the stack of DialogBoxParamA while open_dialogs holds its bare address, so the entry
// must leave that list before the call returns.
struct ModalDialog {
    DialogModel model;
    DLGPROC procedure;
    HWND window;
    bool ended = false;
    INT_PTR result = 0;
};

// Open dialogs in the order they were opened, innermost last. A dialog procedure that calls
// DialogBoxParamA itself pushes a second entry above its own.
std::vector<ModalDialog*>& open_dialogs()
{
    static std::vector<ModalDialog*> dialogs;
    return dialogs;
}

// The controls dialogs offer whatever their template says (enable_dialog_control).
std::vector<int>& enabled_controls()
{
    // Ids pile up here until reset_dialogs. They are applied when a dialog is created, so an id
    // added while one is open affects only later dialogs; a duplicate merely clears the same bit
    // twice.
    static std::vector<int> ids;
    return ids;
}

// The procedure can call back in from here: EndDialog, CheckDlgButton and even a nested
// DialogBoxParamA all run inside this call. Reread dialog.ended after it returns.
INT_PTR call_procedure(ModalDialog& dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    using namespace calls;
    const Argument arguments[] = {pointer(Kind::handle, dialog.window), calls::message(message),
                                  calls::wparam(wparam), number(lparam)};
    return observed<INT_PTR>({"DlgProc", nullptr, arguments},
                             [&] { return dialog.procedure(dialog.window, message, wparam, lparam); });
}

ModalDialog* dialog_of(HWND window)
{
    for (ModalDialog* dialog : open_dialogs()) {
        // The null test keeps a null handle from matching any entry.
        if (dialog->window == window && window != nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

ModalDialog* innermost()
{
    return open_dialogs().empty() ? nullptr : open_dialogs().back();
}

// An empty id means the input caused no command. The cast to WORD keeps a negative id out of the
// notification half: -1 becomes 0xFFFF in the low word, with BN_CLICKED above it.
void send_command(ModalDialog& dialog, std::optional<int> id)
{
    if (id) {
        call_procedure(dialog, WM_COMMAND,
                       static_cast<WPARAM>(static_cast<WORD>(*id)) | (static_cast<WPARAM>(kButtonClicked) << 16), 0);
    }
}

std::optional<DialogKey> dialog_key_of(Key key)
{
    switch (key) {
    case Key::tab:
        return DialogKey::tab;
    case Key::space:
        return DialogKey::space;
    case Key::enter:
        return DialogKey::enter;
    case Key::escape:
        return DialogKey::escape;
    default:
        return std::nullopt;
    }
}

INT_PTR run_dialog(ModalDialog& dialog, LPARAM init_param)
{
    // DialogBoxParamA has already refused a null backend, which is what makes this dereference
    // valid.
    Backend& shown_on = *backend();
    if (!shown_on.open_dialog(dialog.model)) {
        return kDialogFailed;
    }
    // A nonzero answer to WM_INITDIALOG asks for the default focus. On zero the model's focus
    // stays as it is, which is -1 after build.
    if (call_procedure(dialog, WM_INITDIALOG, 0, init_param)) {
        dialog.model.focus_first_tab_stop();
    }
    // The procedure may already have called EndDialog during WM_INITDIALOG. Then the window is not
    // activated, the loop is skipped, and the stored result is returned.
    if (!dialog.ended) {
        activate(dialog.window);
    }
    while (!dialog.ended) {
        shown_on.draw_dialog(dialog.model);
        if (!shown_on.wait_for_input(input_sink(), kIdleWaitMs)) {
            // A false return from the wait ends the dialog with -1, replacing any result stored so
            // far.
            dialog.result = kDialogFailed;
            break;
        }
    }
    shown_on.close_dialog();
    return dialog.result;
}

}  // namespace

void dialog_key(Key key, bool down, bool shift)
{
    ModalDialog* dialog = innermost();
    const std::optional<DialogKey> dialog_key = dialog_key_of(key);
    if (dialog == nullptr || !dialog_key) {
        return;
    }
    // The model changes first and the procedure hears of it second, so a check box toggled by
    // Space already reads its new state when WM_COMMAND arrives.
    send_command(*dialog, down ? dialog->model.key_down(*dialog_key, shift) : dialog->model.key_up(*dialog_key));
}

// Pressing and moving only change the model; a command can come only from the release. Input goes
// to the innermost dialog alone, leaving the ones beneath it untouched.
void dialog_pointer(int x, int y, PointerAction action)
{
    ModalDialog* dialog = innermost();
    if (dialog == nullptr) {
        return;
    }
    switch (action) {
    case PointerAction::press:
        dialog->model.mouse_down(x, y);
        break;
    case PointerAction::move:
        dialog->model.mouse_move(x, y);
        break;
    case PointerAction::release:
        send_command(*dialog, dialog->model.mouse_up(x, y));
        break;
    }
}

void dialog_click(int id)
{
    if (ModalDialog* dialog = innermost()) {
        // Clicks by id without pointer or focus. A static or disabled control yields no id, and so
        // no command.
        send_command(*dialog, dialog->model.click_control(id));
    }
}

void enable_dialog_control(int id)
{
    enabled_controls().push_back(id);
}

void reset_dialogs()
{
    enabled_controls().clear();
}

// Looks through all open dialogs, not just the innermost. result is written only when true is
// returned; false tells the caller that the window belongs to no open dialog.
bool send_to_dialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result)
{
    ModalDialog* dialog = dialog_of(window);
    if (dialog == nullptr) {
        return false;
    }
    result = call_procedure(*dialog, message, wparam, lparam);
    return true;
}

void dialog_close_requested()
{
    // Closing the dialog from outside cancels, as the dialog manager does.
    if (ModalDialog* dialog = innermost()) {
        // This only sends the command. The dialog stays open until its procedure answers with
        // EndDialog.
        send_command(*dialog, IDCANCEL);
    }
}

}  // namespace emulated

using calls::Argument;
using calls::Kind;
using calls::observed;

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC dialog_proc,
                               LPARAM init_param)
{
    using namespace emulated;
    const Argument arguments[] = {calls::pointer(Kind::handle, instance), calls::pointer(Kind::text, template_name),
                                  calls::pointer(Kind::handle, owner), calls::procedure(dialog_proc),
                                  calls::number(init_param)};
    return observed<INT_PTR>({"DialogBoxParamA", nullptr, arguments}, [&] {
        // A resource id travels as a pointer whose value fits in 16 bits, so MAKEINTRESOURCE(101)
        // arrives as address 101 and looks up template 101. Null would pass IS_INTRESOURCE too,
        // hence its own test. Templates named by a string are not looked up.
        const DialogTemplate* dialog_template =
            template_name != nullptr && IS_INTRESOURCE(template_name)
                ? find_dialog_template(static_cast<int>(reinterpret_cast<uintptr_t>(template_name)))
                : nullptr;
        std::optional<DialogModel> model;
        if (dialog_template != nullptr) {
            model = DialogModel::build(*dialog_template);
        }
        // Every refusal comes before the window is made and the dialog listed, so there is nothing
        // to undo.
        if (!model || dialog_proc == nullptr || backend() == nullptr) {
            return kDialogFailed;
        }
        // Works on the model's own copy of the styles; the shared template stays as it was.
        for (const int id : enabled_controls()) {
            model->enable(id);
        }
        ModalDialog dialog{std::move(*model), dialog_proc, new_dialog_window()};
        // Must precede run_dialog: calls made during WM_INITDIALOG find their dialog through this
        // list.
        open_dialogs().push_back(&dialog);
        const INT_PTR result = run_dialog(dialog, init_param);
        std::erase(open_dialogs(), &dialog);
        end_dialog_window(dialog.window);
        return result;
    });
}

BOOL WINAPI CheckDlgButton(HWND dialog_window, int id, UINT check)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, dialog_window), calls::number(id),
                                  calls::number(check)};
    const calls::Call call = {"CheckDlgButton", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        emulated::ModalDialog* dialog = emulated::dialog_of(dialog_window);
        if (dialog == nullptr) {
            calls::misuse(call, "outside a dialog");
            return FALSE;
        }
        // Any state other than BST_UNCHECKED, BST_INDETERMINATE included, sets the mark. FALSE
        // means the id is no check box.
        return dialog->model.set_checked(id, check != BST_UNCHECKED) ? TRUE : FALSE;
    });
}

UINT WINAPI IsDlgButtonChecked(HWND dialog_window, int id)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, dialog_window), calls::number(id)};
    const calls::Call call = {"IsDlgButtonChecked", nullptr, arguments};
    return observed<UINT>(call, [&]() -> UINT {
        const emulated::ModalDialog* dialog = emulated::dialog_of(dialog_window);
        if (dialog == nullptr) {
            calls::misuse(call, "outside a dialog");
            return BST_UNCHECKED;
        }
        // An id that matches no control reads as unchecked.
        return dialog->model.checked(id) ? BST_CHECKED : BST_UNCHECKED;
    });
}

BOOL WINAPI EndDialog(HWND dialog_window, INT_PTR result)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, dialog_window), calls::number(result)};
    const calls::Call call = {"EndDialog", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        emulated::ModalDialog* dialog = emulated::dialog_of(dialog_window);
        if (dialog == nullptr) {
            calls::misuse(call, "outside a dialog");
            return FALSE;
        }
        // Only marks the dialog. The procedure carries on after this call, and run_dialog leaves
        // its loop at the next test. A second call before then replaces the result.
        dialog->ended = true;
        dialog->result = result;
        return TRUE;
    });
}

}  // extern "C"
