/*
 * Runs the modal dialog calls on SDL with a scripted dialog procedure and checks the commands,
 * results and box states that real input events produce. run_dialog publishes the script, the
 * procedure calls its input function during WM_INITDIALOG, and the events queued there are handled
 * once the dialog's loop runs. The procedure then records each WM_COMMAND and ends the dialog on
 * OK or Cancel. An input function must therefore queue something that closes the dialog, or the
 * call would not return.
 */
#include <functional>

#include "resources/resource_ids.h"
#include "tests/sdl/platform_fixture.h"

namespace {

// A dialog procedure like the show's: boxes set on WM_INITDIALOG, OK and
// Cancel end the dialog. It records the commands it gets and runs a script
// of input events once the dialog exists.
struct DialogScript {
    std::function<void(HWND)> input;
    std::vector<WPARAM> commands = {};
    // These defaults stay in place unless OK or Cancel arrives, when the procedure overwrites them
    // with the real box states.
    bool loop_when_ended = false;
    bool brighter_when_ended = false;
    bool fullscreen_when_ended = true;
};

// The procedure has no parameter for the script, so it finds it here. The pointer is set only
// while run_dialog is running.
DialogScript* running_script = nullptr;

INT_PTR CALLBACK scripted_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    DialogScript& script = *running_script;
    if (message == WM_INITDIALOG) {
        // 77 is the value run_dialog hands to DialogBoxParamA, so this shows that the init
        // parameter arrives unchanged.
        EXPECT_EQ(lparam, 77);
        CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
        CheckDlgButton(dialog, IDC_SOUND, BST_CHECKED);
        CheckDlgButton(dialog, IDC_LOOP, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_BRIGHTER, BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SOUND), BST_CHECKED);
        // The boxes are set before the input is queued, so every event acts on known states.
        script.input(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // The whole wparam is kept. The click notification is 0 in the high word, so a click on a
        // control compares equal to its bare id.
        script.commands.push_back(wparam);
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
            // The states are read before EndDialog, while the dialog is certain to be open.
            // Without an open dialog IsDlgButtonChecked reports BST_UNCHECKED.
            script.loop_when_ended = IsDlgButtonChecked(dialog, IDC_LOOP) == BST_CHECKED;
            script.brighter_when_ended = IsDlgButtonChecked(dialog, IDC_BRIGHTER) == BST_CHECKED;
            script.fullscreen_when_ended = IsDlgButtonChecked(dialog, IDC_FULLSCREEN) == BST_CHECKED;
            EndDialog(dialog, LOWORD(wparam) == IDOK ? 1 : 0);
        }
    }
    return FALSE;
}

INT_PTR run_dialog(DialogScript& script)
{
    running_script = &script;
    const INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, scripted_dialog_proc, 77);
    running_script = nullptr;
    return result;
}

// Both halves are needed, since Space toggles a box only on release.
void tap(HWND dialog, SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    push_key(dialog, key, true, mod);
    push_key(dialog, key, false, mod);
}

void click(HWND dialog, int x, int y)
{
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event = {};
        event.type = type;
        // The window id ties the event to this dialog, and the coordinates are relative to its
        // window.
        event.button.windowID = SDL_GetWindowID(dialog->sdl_window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

struct DialogCase {
    const char* name;
    std::function<void(HWND)> input;
    INT_PTR result;
    std::vector<WPARAM> commands;
    bool loop;
    bool brighter;
};

class SettingsDialogBox : public testing::TestWithParam<DialogCase> {};

TEST_P(SettingsDialogBox, SendsTheCommandsOfTheInput)
{
    DialogScript script{GetParam().input};
    EXPECT_EQ(run_dialog(script), GetParam().result);
    EXPECT_EQ(script.commands, GetParam().commands);
    EXPECT_EQ(script.loop_when_ended, GetParam().loop);
    EXPECT_EQ(script.brighter_when_ended, GetParam().brighter);
    // The fullscreen box is ticked at the start and disabled by default, so no input in these
    // cases can untick it.
    EXPECT_TRUE(script.fullscreen_when_ended);
}

// The focus starts on the loop box, so Space toggles it directly. In "TabReachesBrighter", Tab
// moves to the brighter box, Space ticks it, Shift+Tab moves back and Escape ends with 0; the tick
// is still there, as Cancel undoes nothing.
INSTANTIATE_TEST_SUITE_P(
    Input, SettingsDialogBox,
    testing::Values(
        DialogCase{"EscapeCancels", [](HWND d) { tap(d, SDLK_ESCAPE); }, 0, {IDCANCEL}, false, false},
        DialogCase{"EnterAccepts", [](HWND d) { tap(d, SDLK_RETURN); }, 1, {IDOK}, false, false},
        DialogCase{"SpaceTogglesTheLoopBox",
                   [](HWND d) {
                       tap(d, SDLK_SPACE);
                       tap(d, SDLK_KP_ENTER);
                   },
                   1, {IDC_LOOP, IDOK}, true, false},
        DialogCase{"TabReachesBrighter",
                   [](HWND d) {
                       tap(d, SDLK_TAB);
                       tap(d, SDLK_SPACE);
                       tap(d, SDLK_TAB, KMOD_LSHIFT);
                       tap(d, SDLK_ESCAPE);
                   },
                   0, {IDC_BRIGHTER, IDCANCEL}, false, true},
        DialogCase{"ClosingTheWindowCancels", [](HWND d) { push_window_event(d, SDL_WINDOWEVENT_CLOSE); }, 0,
                   {IDCANCEL}, false, false},
        DialogCase{"ClickingOkAccepts",
                   [](HWND d) {
                       int width = 0;
                       int height = 0;
                       SDL_GetWindowSize(d->sdl_window, &width, &height);
                       // In a window 80 pixels high this clicks at y = 70, halfway across.
                       click(d, width / 2, height - height / 8);  // the OK button spans the bottom
                   },
                   1, {IDOK}, false, false},
        DialogCase{"KeysForOtherWindowsAreIgnored",
                   [](HWND d) {
                       // If the dialog took this Escape, the result would be 0 and the first
                       // command IDCANCEL.
                       push_key(nullptr, SDLK_ESCAPE, true);
                       push_key(nullptr, SDLK_ESCAPE, false);
                       tap(d, SDLK_RETURN);
                   },
                   1, {IDOK}, false, false}),
    [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST(SettingsDialogBoxSwitch, EnablingTheFullscreenBoxLetsTheKeyboardUntickIt)
{
    // The variable must be set before the dialog is built. The fullscreen box then becomes the
    // first tab stop, so Space unticks it instead of toggling the loop box.
    ScopedEnvironment enable("OMBRIX_SDL_ENABLE_FULLSCREEN_BOX", "1");
    DialogScript script{[](HWND d) {
        tap(d, SDLK_SPACE);
        tap(d, SDLK_RETURN);
    }};
    EXPECT_EQ(run_dialog(script), 1);
    EXPECT_EQ(script.commands, (std::vector<WPARAM>{IDC_FULLSCREEN, IDOK}));
    EXPECT_FALSE(script.fullscreen_when_ended);
}

TEST(SettingsDialogBoxKeys, KeysPressedInTheDialogReachTheAsyncKeyState)
{
    // This query clears any "pressed since the last query" bit left by an earlier test, so the 1
    // below can only come from the dialog.
    GetAsyncKeyState(VK_ESCAPE);
    DialogScript script{[](HWND d) { tap(d, SDLK_ESCAPE); }};
    EXPECT_EQ(run_dialog(script), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 1);  // pressed since the last query, up now
}

TEST(SettingsDialogBoxFailures, UnknownResourcesAndMissingProceduresGiveMinusOne)
{
    // Both calls must fail before a procedure is called: running_script is null here, and
    // scripted_dialog_proc dereferences it.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, scripted_dialog_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, nullptr, 0), -1);
}

TEST(SettingsDialogBoxFailures, DialogCallsNeedAnOpenDialog)
{
    int not_a_window = 0;
    // The handle is the address of a plain int, so it has to be rejected without reading a window
    // through it.
    HWND stranger = reinterpret_cast<HWND>(&not_a_window);
    EXPECT_FALSE(EndDialog(stranger, 1));
    EXPECT_FALSE(CheckDlgButton(stranger, IDC_LOOP, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(stranger, IDC_LOOP), BST_UNCHECKED);
    EXPECT_FALSE(EndDialog(nullptr, 1));
}

TEST(SettingsDialogBoxWindows, TheDialogWindowIsGoneWhenTheCallReturns)
{
    HWND seen = nullptr;
    DialogScript script{[&seen](HWND d) {
        // The handle is kept only to ask afterwards whether it is still live; it must not be
        // dereferenced once the dialog has closed.
        seen = d;
        EXPECT_TRUE(is_live_window(d));
        tap(d, SDLK_RETURN);
    }};
    EXPECT_EQ(run_dialog(script), 1);
    EXPECT_FALSE(is_live_window(seen));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

}  // namespace
