// The dialog model from the generated settings template, and modal dialogs
// run through the backend's input.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/emulated/dialog_model.h"
#include "platform/emulated/hooks.h"
#include "show/resources/resource_ids.h"
#include "tests/emulated/test_backend.h"

namespace emulated {
namespace {

// Gives each test a fresh model of the settings dialog, without a backend or window: input goes
// straight into the model, which answers with the id of the command it causes, or nothing. Focus
// is already on the first tab stop when a test body starts.
class SettingsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        const DialogTemplate* dialog = find_dialog_template(IDD_SETTINGS);
        // The ASSERTs end the set-up before a missing template or model is dereferenced.
        ASSERT_NE(dialog, nullptr);
        auto built = DialogModel::build(*dialog);
        ASSERT_TRUE(built.has_value());
        model_ = std::move(*built);
        model_->focus_first_tab_stop();
    }

    // Position of a control in template order, which is also what focus() and pushed() report; -1
    // if the id is unknown.
    int index_of(int id) const
    {
        for (size_t i = 0; i < model_->controls().size(); ++i) {
            if (model_->controls()[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The id must exist in the template: the -1 that index_of gives for a missing one would be
    // used as an index.
    const DialogControl& control(int id) const { return model_->controls()[index_of(id)]; }

    std::optional<int> click_at(int x, int y)
    {
        model_->mouse_down(x, y);
        return model_->mouse_up(x, y);
    }

    // Clicks the middle of the control, so the test goes through the model's own hit testing. For
    // OK, at {0, 25, 214, 17}, that is the point (107, 33).
    std::optional<int> click(int id)
    {
        const PixelRect rect = control(id).rect;
        return click_at(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }

    // Optional because the model comes out of build(), which can refuse a template; SetUp fills
    // it.
    std::optional<DialogModel> model_;
};

TEST_F(SettingsDialog, TheTemplateIsTheResourceScriptsInPixels)
{
    struct Expected {
        int id;
        ControlKind kind;
        const char* text;
        PixelRect rect;
        bool enabled;
    };
    // Dialog units at 5 pixels per 4 across and 9 per 8 down, as MulDiv rounds.
    const Expected expected[] = {
        {IDOK, ControlKind::push_button, "OK", {0, 25, 214, 17}, true},
        {IDC_SOUND, ControlKind::auto_check_box, "sound", {113, 0, 43, 12}, false},
        {IDC_FULLSCREEN, ControlKind::auto_check_box, "fullscreen", {1, 0, 58, 12}, false},
        {IDC_LOOP, ControlKind::auto_check_box, "loop", {70, 0, 35, 12}, true},
        {-1, ControlKind::static_text, "drovnikari.vs.plenumtessel - untitled zentrix intro", {0, 12, 214, 11}, true},
        {IDC_BRIGHTER, ControlKind::auto_check_box, "brighter", {159, 0, 51, 11}, true},
    };
    // The size follows the same rounding as the controls: 171 units across are 213.75 pixels, so
    // 214, and 38 units down are 42.75, so 43.
    EXPECT_EQ(model_->width(), 214);
    EXPECT_EQ(model_->height(), 43);
    EXPECT_EQ(model_->window_width(), 214 + 6);
    EXPECT_EQ(model_->window_height(), 43 + 6 + 11);
    ASSERT_EQ(model_->controls().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DialogControl& c = model_->controls()[i];
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(c.id, expected[i].id);
        EXPECT_EQ(c.kind, expected[i].kind);
        EXPECT_STREQ(c.text, expected[i].text);
        EXPECT_EQ(c.rect.x, expected[i].rect.x);
        EXPECT_EQ(c.rect.y, expected[i].rect.y);
        EXPECT_EQ(c.rect.width, expected[i].rect.width);
        EXPECT_EQ(c.rect.height, expected[i].rect.height);
        EXPECT_EQ(c.enabled(), expected[i].enabled);
        EXPECT_TRUE(c.visible());
    }
    // The loop box has both its square and its text on the right, the brighter box just the
    // square, so the two styles have to be read separately.
    EXPECT_TRUE(control(IDC_LOOP).box_on_right());
    EXPECT_TRUE(control(IDC_LOOP).text_right_aligned());
    EXPECT_TRUE(control(IDC_BRIGHTER).box_on_right());
    EXPECT_FALSE(control(IDC_BRIGHTER).text_right_aligned());
    EXPECT_TRUE(control(IDOK).sunken_edge());
    EXPECT_TRUE(control(-1).text_centred());
    // An id without a template gives null rather than a default dialog.
    EXPECT_EQ(find_dialog_template(102), nullptr);
}

TEST_F(SettingsDialog, FocusStartsOnTheFirstEnabledTabStop)
{
    // OK comes first in the template and is enabled, but is no tab stop; the sound and fullscreen
    // boxes are disabled. That leaves the loop box.
    EXPECT_EQ(model_->focus(), index_of(IDC_LOOP));
}

TEST_F(SettingsDialog, TabSkipsDisabledBoxesAndControlsWithoutTabStop)
{
    // The flag is Shift. From the loop box, Tab goes to brighter and then wraps to loop; Shift+Tab
    // wraps back to brighter and then returns to loop.
    const std::pair<bool, int> steps[] = {
        {false, IDC_BRIGHTER}, {false, IDC_LOOP}, {true, IDC_BRIGHTER}, {true, IDC_LOOP}};
    for (const auto& [shift, expected] : steps) {
        EXPECT_EQ(model_->key_down(DialogKey::tab, shift), std::nullopt);
        EXPECT_EQ(model_->focus(), index_of(expected));
    }
}

TEST_F(SettingsDialog, EnablingABoxPutsItIntoTheTabOrder)
{
    model_->enable(IDC_FULLSCREEN);
    // Focus is set again because SetUp chose it while the fullscreen box was still disabled. That
    // box stands before loop in the template, so it now comes first.
    model_->focus_first_tab_stop();
    EXPECT_EQ(model_->focus(), index_of(IDC_FULLSCREEN));
    model_->key_down(DialogKey::tab, false);
    EXPECT_EQ(model_->focus(), index_of(IDC_LOOP));
}

TEST_F(SettingsDialog, SpaceTogglesTheFocusedBoxWhenReleased)
{
    // Pressing Space pushes the box without a command; the toggle and the box's id come with the
    // release.
    EXPECT_EQ(model_->key_down(DialogKey::space, false), std::nullopt);
    EXPECT_EQ(model_->pushed(), index_of(IDC_LOOP));
    EXPECT_FALSE(model_->checked(IDC_LOOP));
    EXPECT_EQ(model_->key_up(DialogKey::space), IDC_LOOP);
    EXPECT_TRUE(model_->checked(IDC_LOOP));
    EXPECT_EQ(model_->pushed(), -1);
    EXPECT_EQ(model_->key_up(DialogKey::space), std::nullopt);  // no second toggle without a press
}

TEST_F(SettingsDialog, TabWhileSpaceIsHeldClicksNothing)
{
    model_->key_down(DialogKey::space, false);
    model_->key_down(DialogKey::tab, false);
    // Tab drops the push along with the focus, so the release toggles neither the box that was
    // left nor the one that was reached.
    EXPECT_EQ(model_->key_up(DialogKey::space), std::nullopt);
    EXPECT_FALSE(model_->checked(IDC_LOOP));
    EXPECT_FALSE(model_->checked(IDC_BRIGHTER));
}

TEST_F(SettingsDialog, EnterMeansOkAndEscapeCancel)
{
    // The loop box has the focus here: Enter gives OK wherever the focus is, and both keys act on
    // the press, not on the release.
    EXPECT_EQ(model_->key_down(DialogKey::enter, false), IDOK);
    EXPECT_EQ(model_->key_down(DialogKey::escape, false), IDCANCEL);
}

TEST_F(SettingsDialog, ClickingABoxTogglesItFocusesItAndReportsIt)
{
    EXPECT_EQ(click(IDC_BRIGHTER), IDC_BRIGHTER);
    EXPECT_TRUE(model_->checked(IDC_BRIGHTER));
    EXPECT_EQ(model_->focus(), index_of(IDC_BRIGHTER));
    EXPECT_EQ(click(IDC_BRIGHTER), IDC_BRIGHTER);
    EXPECT_FALSE(model_->checked(IDC_BRIGHTER));
}

TEST_F(SettingsDialog, DisabledBoxesAndTheCreditLineIgnoreClicks)
{
    // The program may set the check of a disabled box; it is the user's click that must not change
    // it. A toggle by mistake would show up as a cleared box.
    model_->set_checked(IDC_SOUND, true);
    EXPECT_EQ(click(IDC_SOUND), std::nullopt);
    EXPECT_TRUE(model_->checked(IDC_SOUND));
    EXPECT_EQ(click(IDC_FULLSCREEN), std::nullopt);
    EXPECT_EQ(click(-1), std::nullopt);
    EXPECT_EQ(model_->focus(), index_of(IDC_LOOP));
}

TEST_F(SettingsDialog, ClickingOkSendsOk)
{
    EXPECT_EQ(click(IDOK), IDOK);
}

TEST_F(SettingsDialog, ReleasingOutsideTheButtonCancelsTheClick)
{
    // OK starts at y = 25, so ok.y + 5 is inside it and ok.y - 5 is above it, at y = 20.
    const PixelRect ok = control(IDOK).rect;
    model_->mouse_down(ok.x + 5, ok.y + 5);
    EXPECT_EQ(model_->pushed(), index_of(IDOK));
    model_->mouse_move(ok.x + 5, ok.y - 5);
    EXPECT_EQ(model_->pushed(), -1);
    // The press is still remembered while the pointer is outside, so moving back in pushes the
    // button again.
    model_->mouse_move(ok.x + 6, ok.y + 6);
    EXPECT_EQ(model_->pushed(), index_of(IDOK));
    // The last move left the button pushed, so the release has to test its own position, not the
    // state from that move.
    EXPECT_EQ(model_->mouse_up(ok.x + 5, ok.y - 5), std::nullopt);
    EXPECT_EQ(model_->pushed(), -1);
}

TEST_F(SettingsDialog, OnlyCheckBoxesHoldACheckState)
{
    EXPECT_TRUE(model_->set_checked(IDC_LOOP, true));
    EXPECT_TRUE(model_->checked(IDC_LOOP));
    // False tells that nothing was stored: a push button has no check state and 4242 is not in the
    // dialog. Reading an unknown id gives unchecked.
    EXPECT_FALSE(model_->set_checked(IDOK, true));
    EXPECT_FALSE(model_->set_checked(4242, true));
    EXPECT_FALSE(model_->checked(4242));
}

TEST(DialogModel, RefusesControlsItCannotShow)
{
    const ControlTemplate controls[] = {{"name", 5, "Edit", WS_CHILD | WS_VISIBLE, 0, 0, 40, 10, 0}};
    EXPECT_FALSE(DialogModel::build(DialogTemplate{7, 50, 20, controls, 1}).has_value());
    // The class Button alone is not enough to be accepted; the style bits have to name a kind the
    // model can show.
    const ControlTemplate radio[] = {{"one", 5, "Button", WS_CHILD | 0x9, 0, 0, 40, 10, 0}};
    EXPECT_FALSE(DialogModel::build(DialogTemplate{7, 50, 20, radio, 1}).has_value());
}

// A dialog procedure like the show's: boxes set on WM_INITDIALOG, OK and
// Cancel end the dialog. It records the commands it gets.
struct DialogRun {
    // Low words of the WM_COMMAND messages, in the order they came.
    std::vector<int> commands;
    bool loop = false;
    bool brighter = false;
    // Starts as WM_INITDIALOG leaves the box, so false means that a command found it cleared.
    bool fullscreen = true;
    // Set to false, it makes a procedure that receives OK and keeps the dialog open.
    bool end_on_ok = true;
};
// The procedure has no other way to its results. Set just while ModalDialog::run is on the stack,
// and dereferenced without a check on WM_COMMAND.
DialogRun* running = nullptr;
// The last handle the procedure was given. It keeps its value after the dialog has closed, which
// lets a test send to a dead dialog.
HWND dialog_window = nullptr;

INT_PTR CALLBACK recording_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    dialog_window = dialog;
    if (message == WM_INITDIALOG) {
        // The value run() passes as the last argument of DialogBoxParamA.
        EXPECT_EQ(lparam, 77);
        CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
        CheckDlgButton(dialog, IDC_SOUND, BST_CHECKED);
        CheckDlgButton(dialog, IDC_LOOP, BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_BRIGHTER, BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SOUND), BST_CHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        EXPECT_EQ(HIWORD(wparam), 0) << "BN_CLICKED";
        running->commands.push_back(LOWORD(wparam));
        // Read while the command is handled: the box has already toggled by then, so the new state
        // is recorded.
        running->loop = IsDlgButtonChecked(dialog, IDC_LOOP) == BST_CHECKED;
        running->brighter = IsDlgButtonChecked(dialog, IDC_BRIGHTER) == BST_CHECKED;
        running->fullscreen = IsDlgButtonChecked(dialog, IDC_FULLSCREEN) == BST_CHECKED;
        if ((LOWORD(wparam) == IDOK && running->end_on_ok) || LOWORD(wparam) == IDCANCEL) {
            // The second argument becomes the result of DialogBoxParamA: 1 for OK, 0 for Cancel.
            EndDialog(dialog, LOWORD(wparam) == IDOK ? 1 : 0);
        }
    }
    return FALSE;
}

class ModalDialog : public testing::Test {
protected:
    // Backend and observer are members of the fixture, and the platform holds pointers to them, so
    // TearDown has to take both out before they are destroyed.
    void SetUp() override
    {
        use_backend(&backend_);
        calls::observe(&observer_);
    }
    void TearDown() override
    {
        calls::observe(nullptr);
        use_backend(nullptr);
    }

    // Runs the settings dialog; each entry of `waits` is the input of one wait.
    INT_PTR run(std::vector<std::function<void(InputSink&)>> waits)
    {
        backend_.waits = std::move(waits);
        // Set before the call because the dialog is modal: its messages arrive while
        // DialogBoxParamA is still running. run_ is not cleared here, so a test that runs twice
        // resets it itself.
        running = &run_;
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr,
                                               recording_dialog_proc, 77);
        running = nullptr;
        return result;
    }

    // Press and release arrive in the same wait, so Space toggles within one step.
    static std::function<void(InputSink&)> tap(Key key, bool shift = false)
    {
        return [key, shift](InputSink& sink) {
            sink.key(key, true, shift);
            sink.key(key, false, shift);
        };
    }

    TestBackend backend_;
    TestObserver observer_;
    DialogRun run_;
};

TEST_F(ModalDialog, SendsTheCommandsOfTheInput)
{
    struct Case {
        const char* name;
        std::vector<std::function<void(InputSink&)>> waits;
        INT_PTR result;
        std::vector<int> commands;
        bool loop;
        bool brighter;
        bool fullscreen;
    };
    // Coordinates are those of the dialog's client area: (100, 30) is on OK, which covers y from
    // 25 to 41, and (100, 5) is above it.
    const auto point = [](int x, int y, PointerAction action) {
        return [=](InputSink& sink) { sink.dialog_pointer(x, y, action); };
    };
    // The last three values are the boxes as the last command saw them. In the Tab case brighter
    // is true although the dialog is cancelled, and in the last case the click on the disabled
    // fullscreen box leaves no command.
    const Case cases[] = {
        {"Escape cancels", {tap(Key::escape)}, 0, {IDCANCEL}, false, false, true},
        {"Enter accepts", {tap(Key::enter)}, 1, {IDOK}, false, false, true},
        {"Space toggles the loop box", {tap(Key::space), tap(Key::enter)}, 1, {IDC_LOOP, IDOK}, true, false, true},
        {"Tab reaches brighter", {tap(Key::tab), tap(Key::space), tap(Key::tab, true), tap(Key::escape)}, 0,
         {IDC_BRIGHTER, IDCANCEL}, false, true, true},
        {"closing cancels", {[](InputSink& sink) { sink.close_requested(0); }}, 0, {IDCANCEL}, false, false, true},
        {"clicking OK accepts", {point(100, 30, PointerAction::press), point(100, 31, PointerAction::release)}, 1,
         {IDOK}, false, false, true},
        {"a press dragged off OK clicks nothing", {point(100, 30, PointerAction::press),
          point(100, 5, PointerAction::move), point(100, 5, PointerAction::release), tap(Key::escape)},
         0, {IDCANCEL}, false, false, true},
        {"clicks by id", {[](InputSink& sink) { sink.dialog_click(IDC_BRIGHTER); },
          [](InputSink& sink) { sink.dialog_click(IDC_FULLSCREEN); }, [](InputSink& sink) { sink.dialog_click(IDOK); }},
         1, {IDC_BRIGHTER, IDOK}, false, true, true},
    };
    const HWND other_program = GetForegroundWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run_ = DialogRun{};
        EXPECT_EQ(run(c.waits), c.result);
        EXPECT_EQ(run_.commands, c.commands);
        EXPECT_EQ(run_.loop, c.loop);
        EXPECT_EQ(run_.brighter, c.brighter);
        EXPECT_EQ(run_.fullscreen, c.fullscreen);
        EXPECT_FALSE(backend_.dialog_open) << "closed when the call returns";
        EXPECT_EQ(GetForegroundWindow(), other_program) << "another program's window is in front again";
    }
    // Counted over the whole loop, as the backend lives as long as the test: one dialog per case.
    EXPECT_EQ(backend_.dialogs_opened, static_cast<int>(std::size(cases)));
    EXPECT_GE(backend_.dialog_draws, backend_.dialogs_opened);
    EXPECT_EQ(observer_.of("DialogBoxParamA").back(), "DialogBoxParamA=1");
    EXPECT_TRUE(observer_.misuses.empty());
}

TEST_F(ModalDialog, TheTestSwitchOffersADisabledControl)
{
    const auto click = [](int id) { return [id](InputSink& sink) { sink.dialog_click(id); }; };
    EXPECT_EQ(run({click(IDC_FULLSCREEN), tap(Key::escape)}), 0);
    EXPECT_TRUE(run_.fullscreen) << "disabled in the template";

    enable_dialog_control(IDC_FULLSCREEN);
    run_ = DialogRun{};
    // The dialog sets the box on WM_INITDIALOG, so one click that gets through clears it.
    EXPECT_EQ(run({click(IDC_FULLSCREEN), tap(Key::enter)}), 1);
    EXPECT_EQ(run_.commands, (std::vector<int>{IDC_FULLSCREEN, IDOK}));
    EXPECT_FALSE(run_.fullscreen);

    // Installing the backend again counts as a fresh start of the platform and drops the switch.
    use_backend(&backend_);
    run_ = DialogRun{};
    EXPECT_EQ(run({click(IDC_FULLSCREEN), tap(Key::escape)}), 0);
    EXPECT_TRUE(run_.fullscreen) << "the switch lasts until the platform starts afresh";
}

TEST_F(ModalDialog, EveryMessageToTheProcedureIsObservedAndTestsMaySendMore)
{
    const auto send = [](UINT message, WPARAM wparam) {
        return [message, wparam](InputSink&) {
            // The dialog window is the one the procedure was given.
            send_message(dialog_window, message, wparam, 0);
        };
    };
    EXPECT_EQ(run({send(WM_COMMAND, IDC_LOOP), send(WM_COMMAND, IDOK)}), 1);
    EXPECT_EQ(run_.commands, (std::vector<int>{IDC_LOOP, IDOK}));
    // The 1 is the answer to WM_INITDIALOG; both commands are answered with 0, also the one that
    // ends the dialog.
    EXPECT_EQ(observer_.of("DlgProc"), (std::vector<std::string>{"DlgProc=1", "DlgProc=0", "DlgProc=0"}));
    // The procedure must not run here: running is null again and WM_COMMAND would dereference it.
    EXPECT_EQ(send_message(dialog_window, WM_COMMAND, IDOK, 0), 0) << "no dialog any more";
    EXPECT_EQ(observer_.of("DlgProc").size(), 3u);
}

TEST_F(ModalDialog, KeysPressedInTheDialogReachTheAsyncKeyState)
{
    EXPECT_EQ(run({tap(Key::escape)}), 0);
    // Exactly 1: the low bit keeps the press, and the high bit is clear because the tap also
    // released the key.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 1) << "pressed since the last query, up now";
}

TEST_F(ModalDialog, FailuresGiveMinusOne)
{
    // Three refusals before a dialog opens: an id without a template, no procedure, and a template
    // asked for by name instead of by number.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, recording_dialog_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, nullptr, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, "SETTINGS", nullptr, recording_dialog_proc, 0), -1);
    run_.end_on_ok = false;
    // One wait of input is given and OK does not end this dialog, so the loop finds nothing more
    // to wait for and gives up. The command was still delivered.
    EXPECT_EQ(run({tap(Key::enter)}), -1) << "a procedure that never ends the dialog, once input has run out";
    EXPECT_EQ(run_.commands, std::vector<int>{IDOK});
    EXPECT_EQ(observer_.of("DialogBoxParamA").back(), "DialogBoxParamA=-1");

    // An answer set in the observer replaces the call, so no dialog opens and the procedure is not
    // called.
    observer_.answers["DialogBoxParamA"] = -1;
    run_ = DialogRun{};
    EXPECT_EQ(run({tap(Key::enter)}), -1) << "answered by the observer";
    EXPECT_TRUE(run_.commands.empty()) << "nothing ran";
}

TEST_F(ModalDialog, DialogCallsNeedAnOpenDialogAndTheirMisuseIsReported)
{
    // The address of a local gives a handle that is not null and yet belongs to no dialog.
    int not_a_window = 0;
    HWND stranger = reinterpret_cast<HWND>(&not_a_window);
    EXPECT_FALSE(EndDialog(stranger, 1));
    EXPECT_FALSE(CheckDlgButton(stranger, IDC_LOOP, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(stranger, IDC_LOOP), BST_UNCHECKED);
    EXPECT_FALSE(EndDialog(nullptr, 1));
    // Null and a stray handle are reported alike, in call order. The failed query answers
    // unchecked, a valid result, so the report is what tells the misuse.
    EXPECT_EQ(observer_.misuses,
              (std::vector<std::string>{"EndDialog: outside a dialog", "CheckDlgButton: outside a dialog",
                                        "IsDlgButtonChecked: outside a dialog", "EndDialog: outside a dialog"}));
}

}  // namespace
}  // namespace emulated
