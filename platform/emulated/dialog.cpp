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

constexpr int kIdleWaitMs = 250;
constexpr INT_PTR kDialogFailed = -1;
constexpr WORD kButtonClicked = 0;  // BN_CLICKED

struct ModalDialog {
    DialogModel model;
    DLGPROC procedure;
    HWND window;
    bool ended = false;
    INT_PTR result = 0;
};

std::vector<ModalDialog*>& open_dialogs()
{
    static std::vector<ModalDialog*> dialogs;
    return dialogs;
}

ModalDialog* dialog_of(HWND window)
{
    for (ModalDialog* dialog : open_dialogs()) {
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

void send_command(ModalDialog& dialog, std::optional<int> id)
{
    if (id) {
        dialog.procedure(dialog.window, WM_COMMAND,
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
    Backend& shown_on = *backend();
    if (!shown_on.open_dialog(dialog.model)) {
        return kDialogFailed;
    }
    pump_input();  // the backend's switches for the dialog, before it is initialised
    if (dialog.procedure(dialog.window, WM_INITDIALOG, 0, init_param)) {
        dialog.model.focus_first_tab_stop();
    }
    if (!dialog.ended) {
        activate(dialog.window);
    }
    while (!dialog.ended) {
        shown_on.draw_dialog(dialog.model);
        if (!shown_on.wait_for_input(input_sink(), kIdleWaitMs)) {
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
    send_command(*dialog, down ? dialog->model.key_down(*dialog_key, shift) : dialog->model.key_up(*dialog_key));
}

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
        send_command(*dialog, dialog->model.click_control(id));
    }
}

void dialog_enable(int id)
{
    if (ModalDialog* dialog = innermost()) {
        dialog->model.enable(id);
    }
}

void dialog_close_requested()
{
    // Closing the dialog from outside cancels, as the dialog manager does.
    if (ModalDialog* dialog = innermost()) {
        send_command(*dialog, IDCANCEL);
    }
}

}  // namespace emulated

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR template_name, HWND, DLGPROC dialog_proc, LPARAM init_param)
{
    using namespace emulated;
    const DialogTemplate* dialog_template =
        template_name != nullptr && IS_INTRESOURCE(template_name)
            ? find_dialog_template(static_cast<int>(reinterpret_cast<uintptr_t>(template_name)))
            : nullptr;
    std::optional<DialogModel> model;
    if (dialog_template != nullptr) {
        model = DialogModel::build(*dialog_template);
    }
    INT_PTR result = kDialogFailed;
    if (model && dialog_proc != nullptr && backend() != nullptr) {
        ModalDialog dialog{std::move(*model), dialog_proc, new_dialog_window()};
        open_dialogs().push_back(&dialog);
        result = run_dialog(dialog, init_param);
        std::erase(open_dialogs(), &dialog);
        end_dialog_window(dialog.window);
    }
    if (backend() != nullptr) {
        backend()->note_call("DialogBoxParamA", result);
    }
    return result;
}

BOOL WINAPI CheckDlgButton(HWND dialog_window, int id, UINT check)
{
    emulated::ModalDialog* dialog = emulated::dialog_of(dialog_window);
    return dialog != nullptr && dialog->model.set_checked(id, check != BST_UNCHECKED) ? TRUE : FALSE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog_window, int id)
{
    const emulated::ModalDialog* dialog = emulated::dialog_of(dialog_window);
    return dialog != nullptr && dialog->model.checked(id) ? BST_CHECKED : BST_UNCHECKED;
}

BOOL WINAPI EndDialog(HWND dialog_window, INT_PTR result)
{
    emulated::ModalDialog* dialog = emulated::dialog_of(dialog_window);
    if (dialog == nullptr) {
        return FALSE;
    }
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

}  // extern "C"
