// Modal dialogs from the program's dialog resources: DialogBoxParamA with its
// modal loop, and the dialog calls a dialog procedure makes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/sdl/bitmap_font.h"
#include "platform/sdl/dialog_painter.h"
#include "platform/sdl/dialog_resources.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/video.h"
#include "platform/sdl/window_registry.h"
#include "resources/resource_ids.h"

namespace {

// The longest the modal loop sleeps before it looks at ended and dirty again, even if no event
// comes.
constexpr int kIdleWaitMs = 250;
constexpr int kLargestScale = 4;
constexpr int kDesktopHeightPerScale = 480;
// The class name Windows gives its own dialog windows.
constexpr char kDialogClass[] = "#32770";

// One running dialog. It lives on DialogBoxParamA's stack while the open list, the input callback
// and the hit test all hold its address, so it must not be moved or copied elsewhere.
struct ModalDialog {
    // The canvas is sized from the member model, since the parameter has been moved from by then.
    // This needs model to be declared before canvas.
    ModalDialog(DialogModel dialog_model, DLGPROC dialog_procedure, int pixel_scale)
        : model(std::move(dialog_model)), procedure(dialog_procedure), scale(pixel_scale),
          canvas(dialog_window_width(model), dialog_window_height(model))
    {
    }

    DialogModel model;
    DLGPROC procedure;
    int scale;
    Canvas canvas;
    HWND window = nullptr;
    // Set by EndDialog and read by the modal loop, which leaves once the current event has been
    // handled.
    bool ended = false;
    INT_PTR result = 0;
    // Starts true so that the first pass of the loop paints without waiting for an event.
    bool dirty = true;
};

// Pointers only; each DialogBoxParamA call adds its own dialog and removes it before returning.
std::vector<ModalDialog*>& open_dialogs()
{
    static std::vector<ModalDialog*> dialogs;
    return dialogs;
}

// Null for a null handle or a window that is no open dialog, which the dialog calls below turn
// into FALSE or unchecked.
ModalDialog* dialog_of(HWND window)
{
    for (ModalDialog* dialog : open_dialogs()) {
        if (dialog->window == window && window != nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

// A readable size for the small dialog font: larger on taller desktops.
int pixel_scale()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 1;
    }
    // Whole-number division, then limits: a height of 1080 gives 2, 2160 gives 4, and 400 gives 0,
    // which is raised to 1.
    return std::clamp(mode.h / kDesktopHeightPerScale, 1, kLargestScale);
}

std::optional<DialogKey> dialog_key(SDL_Keycode key)
{
    switch (key) {
    case SDLK_TAB:
        return DialogKey::tab;
    case SDLK_SPACE:
        return DialogKey::space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return DialogKey::enter;
    case SDLK_ESCAPE:
        return DialogKey::escape;
    default:
        return std::nullopt;
    }
}

// What one event of the dialog's window does to it, as a command to send.
std::optional<WPARAM> dialog_input(ModalDialog& dialog, const SDL_Event& event)
{
    // The model works in unscaled client pixels, so mouse positions are divided by the scale and
    // then moved by the client origin. At scale 2 with client.x at 3, an event at x = 46 becomes
    // 23 - 3 = 20.
    const PixelRect client = dialog_client_area(dialog.model);
    switch (event.type) {
    case SDL_KEYDOWN:
        if (const auto key = dialog_key(event.key.keysym.sym)) {
            // Tab or a mouse press cancels a held Space; a repeated key-down would arm it again on
            // whichever button now has the focus.
            if (*key == DialogKey::space && event.key.repeat != 0) {
                return std::nullopt;
            }
            return dialog.model.key_down(*key, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        }
        return std::nullopt;
    case SDL_KEYUP:
        if (const auto key = dialog_key(event.key.keysym.sym)) {
            return dialog.model.key_up(*key);
        }
        return std::nullopt;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
            dialog.model.mouse_down(event.button.x / dialog.scale - client.x, event.button.y / dialog.scale - client.y);
        }
        return std::nullopt;
    case SDL_MOUSEMOTION:
        dialog.model.mouse_move(event.motion.x / dialog.scale - client.x, event.motion.y / dialog.scale - client.y);
        return std::nullopt;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            return dialog.model.mouse_up(event.button.x / dialog.scale - client.x,
                                         event.button.y / dialog.scale - client.y);
        }
        return std::nullopt;
    case SDL_WINDOWEVENT:
        // Closing the window from outside cancels, as the dialog manager does.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            // The notification code for a click is 0, so the bare id equals the command that
            // Escape yields.
            return static_cast<WPARAM>(IDCANCEL);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The caption bar moves the window.
SDL_HitTestResult caption_hit_test(SDL_Window*, const SDL_Point* point, void* data)
{
    const auto* dialog = static_cast<const ModalDialog*>(data);
    const int y = point->y / dialog->scale;
    return y >= kDialogFrameWidth && y < kDialogFrameWidth + kDialogCaptionHeight ? SDL_HITTEST_DRAGGABLE
                                                                                  : SDL_HITTEST_NORMAL;
}

// Creates the renderer and texture on the first paint and keeps them on the window. If either
// cannot be made, dirty stays set and the loop tries again on its next pass.
void paint(ModalDialog& dialog)
{
    HWND window = dialog.window;
    if (window->renderer == nullptr) {
        window->renderer = SDL_CreateRenderer(window->sdl_window, -1, 0);
    }
    if (window->renderer == nullptr) {
        return;
    }
    if (window->texture == nullptr) {
        // The texture has the canvas's size, not the window's. Copying it with null rectangles
        // stretches it over the window, and nearest scaling keeps the enlarged pixels sharp. The
        // format matches the canvas's 0x00RRGGBB words.
        window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                            dialog.canvas.width(), dialog.canvas.height());
        if (window->texture == nullptr) {
            return;
        }
        SDL_SetTextureScaleMode(window->texture, SDL_ScaleModeNearest);
    }
    paint_dialog(dialog.canvas, dialog.model);
    SDL_UpdateTexture(window->texture, nullptr, dialog.canvas.pixels(),
                      dialog.canvas.width() * static_cast<int>(sizeof(uint32_t)));
    SDL_RenderClear(window->renderer);
    SDL_RenderCopy(window->renderer, window->texture, nullptr, nullptr);
    SDL_RenderPresent(window->renderer);
    dialog.dirty = false;
}

// ended is tested before painting, so a dialog that has just been closed is not painted again.
void run_modal_loop(ModalDialog& dialog)
{
    while (!dialog.ended) {
        if (dialog.dirty) {
            paint(dialog);
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, kIdleWaitMs)) {
            handle_event(event);
        }
    }
}

}  // namespace

extern "C" {

// Returns what EndDialog was given, or -1 when the template or procedure is missing, the model
// refuses a control, or no window can be made. The instance and owner arguments are ignored.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR template_name, HWND, DLGPROC dialog_proc, LPARAM init_param)
{
    const DialogTemplate* dialog_template = find_dialog_template(template_name);
    if (dialog_template == nullptr || dialog_proc == nullptr) {
        return -1;
    }
    std::string error;
    std::optional<DialogModel> model = DialogModel::build(
        *dialog_template, {bitmap_font::average_char_width(), bitmap_font::kLineHeight}, error);
    if (!model) {
        std::fprintf(stderr, "ombrix: the dialog cannot be shown: %s\n", error.c_str());
        return -1;
    }
    // Test switch: lets a test untick the fullscreen box, which the dialog keeps disabled.
    if (const char* enable = std::getenv("OMBRIX_SDL_ENABLE_FULLSCREEN_BOX"); enable != nullptr && *enable == '1') {
        model->enable(IDC_FULLSCREEN);
    }
    // Must come before pixel_scale, which asks SDL for the desktop size.
    ensure_video();
    ModalDialog dialog(std::move(*model), dialog_proc, pixel_scale());
    // Made hidden, so that the procedure can set up its controls before anything is seen.
    dialog.window = create_platform_window("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           dialog.canvas.width() * dialog.scale, dialog.canvas.height() * dialog.scale,
                                           SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN, nullptr, kDialogClass);
    if (dialog.window == nullptr) {
        std::fprintf(stderr, "ombrix: the dialog window cannot be made: %s\n", SDL_GetError());
        return -1;
    }
    // Has to precede WM_INITDIALOG: the procedure may call CheckDlgButton or EndDialog there, and
    // those find the dialog through this list.
    open_dialogs().push_back(&dialog);
    dialog.window->input = [&dialog](const SDL_Event& event) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            dialog.dirty = true;
        }
        // The model changes first, so a procedure handling WM_COMMAND already reads the new check
        // state.
        const std::optional<WPARAM> command = dialog_input(dialog, event);
        dialog.dirty = true;
        if (command) {
            dialog.procedure(dialog.window, WM_COMMAND, *command, 0);
        }
    };
    SDL_SetWindowHitTest(dialog.window->sdl_window, caption_hit_test, &dialog);

    // A true answer asks for the default focus; after a false one the model starts with no focus.
    if (dialog.procedure(dialog.window, WM_INITDIALOG, 0, init_param)) {
        dialog.model.focus_first_tab_stop();
    }
    // If the procedure ended the dialog during WM_INITDIALOG, the window is never shown.
    if (!dialog.ended) {
        SDL_ShowWindow(dialog.window->sdl_window);
        SDL_RaiseWindow(dialog.window->sdl_window);
        SDL_SetWindowInputFocus(dialog.window->sdl_window);
        activate_window(dialog.window);
        run_modal_loop(dialog);
    }
    // Unlisted before the window is destroyed, so the dialog calls no longer find it. Both steps
    // come before the local dialog goes out of scope, as the window's callback refers to it.
    std::erase(open_dialogs(), &dialog);
    destroy_platform_window(dialog.window);
    return dialog.result;
}

// Any state other than BST_UNCHECKED ticks the box. FALSE means an unknown window or an id that is
// no check box.
BOOL WINAPI CheckDlgButton(HWND dialog_window, int id, UINT check)
{
    ModalDialog* dialog = dialog_of(dialog_window);
    if (dialog == nullptr || !dialog->model.set_checked(id, check != BST_UNCHECKED)) {
        return FALSE;
    }
    dialog->dirty = true;
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog_window, int id)
{
    const ModalDialog* dialog = dialog_of(dialog_window);
    return dialog != nullptr && dialog->model.checked(id) ? BST_CHECKED : BST_UNCHECKED;
}

// Only records the result. The window lives on until the loop has ended, so the procedure can
// still use its handle after this call.
BOOL WINAPI EndDialog(HWND dialog_window, INT_PTR result)
{
    ModalDialog* dialog = dialog_of(dialog_window);
    if (dialog == nullptr) {
        return FALSE;
    }
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

}  // extern "C"
