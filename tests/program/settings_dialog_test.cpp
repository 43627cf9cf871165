/*
 * Runs the settings dialog procedure under a fake modal dialog and compares the calls it logs, the
 * values it returns and the contents of show_settings. A test fills show_settings first, queues
 * the dialog steps next and runs the dialog last, because the modal call consumes the script
 * before it returns. Expected calls are built as text by small helpers and matched against the
 * fake's log. The parameterised suites cover setting the boxes and handling commands, and the
 * closing tests cover messages that must have no effect and the moment at which a setting changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_test.h"
#include "show/resources/resource_ids.h"
#include "show/run/settings_dialog.h"
#include "show/run/show_state.h"

namespace {

INT_PTR run_dialog()
{
    return DialogBoxParamA(fake::instance(), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, settings_dialog_proc, 0);
}

// The fake logs a call as its name and arguments without spaces, so this text must match to the
// character: id 7 and state 1 give "CheckDlgButton(dialog,7,1)".
std::string check_box(int id, int state)
{
    return "CheckDlgButton(dialog," + std::to_string(id) + "," + std::to_string(state) + ")";
}

// Serves twice: as an expected log entry, and as the key under which fake::answer replaces the
// result of the read.
std::string read_box(int id)
{
    return "IsDlgButtonChecked(dialog," + std::to_string(id) + ")";
}

std::string end_dialog(int result)
{
    return "EndDialog(dialog," + std::to_string(result) + ")";
}

struct InitCase {
    ShowSettings settings;
    std::vector<std::string> checks;
};

class SettingsInitTest : public ProgramTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(SettingsInitTest, SetsTheBoxesFromTheSettingsInOrderAndLetsTheSystemChooseTheFocus)
{
    show_settings = GetParam().settings;
    // With an empty script only the initialisation reaches the procedure, so the first DlgProc
    // result belongs to WM_INITDIALOG.
    fake::set_dialog_script({});
    run_dialog();
    EXPECT_EQ(fake::matching("CheckDlgButton"), GetParam().checks);
    ASSERT_FALSE(fake::results("DlgProc").empty());
    // TRUE from WM_INITDIALOG tells the system to place the keyboard focus itself.
    EXPECT_EQ(fake::results("DlgProc")[0], TRUE);
}

// Values are in the order fullscreen, sound, loop, brighter. Across the three rows each box is set
// both on and off.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsInitTest,
    ::testing::Values(InitCase{{1, 1, 1, 0},
                               {check_box(IDC_FULLSCREEN, 1), check_box(IDC_SOUND, 1), check_box(IDC_LOOP, 1),
                                check_box(IDC_BRIGHTER, 0)}},
                      InitCase{{0, 1, 0, 1},
                               {check_box(IDC_FULLSCREEN, 0), check_box(IDC_SOUND, 1), check_box(IDC_LOOP, 0),
                                check_box(IDC_BRIGHTER, 1)}},
                      InitCase{{1, 0, 1, 1},
                               {check_box(IDC_FULLSCREEN, 1), check_box(IDC_SOUND, 0), check_box(IDC_LOOP, 1),
                                check_box(IDC_BRIGHTER, 1)}}));

constexpr UINT kIndeterminate = 2;  // BST_INDETERMINATE, which an auto check box never reads

// One command after the boxes were set from the defaults (1, 1, 1, 0). The
// dialog ends with EndDialog's value, or -1 once the script has run out.
struct CommandCase {
    const char* name;
    int id;
    WORD code;
    int toggled_box;     // flipped just before, or 0
    UINT answered_state; // what reading the box answers, or 0 for its state
    INT_PTR dialog_result;
    ShowSettings after;
    std::vector<std::string> calls;  // the procedure's calls for the command
};

class SettingsCommandTest : public ProgramTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SettingsCommandTest, HandlesEachControlIdWhateverTheNotification)
{
    const CommandCase& c = GetParam();
    show_settings = ShowSettings{1, 1, 1, 0};
    std::vector<fake::DialogStep> steps;
    // A real auto check box flips before it notifies its parent, so the flip is queued ahead of
    // the command and the procedure reads the new state.
    if (c.toggled_box != 0) {
        steps.push_back(fake::toggle(c.toggled_box));
    }
    steps.push_back(fake::command(c.id, c.code));
    fake::set_dialog_script(steps);
    if (c.answered_state != 0) {
        fake::answer(read_box(c.id), c.answered_state);
    }

    EXPECT_EQ(run_dialog(), c.dialog_result);

    EXPECT_EQ(show_settings.fullscreen, c.after.fullscreen);
    EXPECT_EQ(show_settings.sound, c.after.sound);
    EXPECT_EQ(show_settings.loop, c.after.loop);
    EXPECT_EQ(show_settings.brighter, c.after.brighter);
    // Comparing from the entry after WM_COMMAND leaves out the CheckDlgButton calls of the
    // initialisation. The assertion has to come before the cast, as a negative index would turn
    // into a huge size_t.
    const std::ptrdiff_t command = fake::find("DlgProc(dialog,WM_COMMAND");
    ASSERT_GE(command, 0);
    EXPECT_EQ(fake::calls(static_cast<size_t>(command) + 1), c.calls);
    EXPECT_EQ(fake::results("DlgProc").back(), FALSE);
}

// In "sound_unchecked" the box goes from 1 to 0, the procedure reads 0, and the settings end as
// {1, 0, 1, 0}. The rows with a nonzero code show that only the id selects the action. Ids that
// belong to no handled control make no call and leave the settings alone.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsCommandTest,
    ::testing::Values(
        CommandCase{"ok", IDOK, 0, 0, 0, 1, {1, 1, 1, 0}, {end_dialog(1)}},
        CommandCase{"cancel", IDCANCEL, 0, 0, 0, 0, {1, 1, 1, 0}, {end_dialog(0)}},
        CommandCase{"loop_unchecked", IDC_LOOP, 0, IDC_LOOP, 0, -1, {1, 1, 0, 0}, {read_box(IDC_LOOP)}},
        CommandCase{"brighter_checked", IDC_BRIGHTER, 0, IDC_BRIGHTER, 0, -1, {1, 1, 1, 1}, {read_box(IDC_BRIGHTER)}},
        CommandCase{"sound_unchecked", IDC_SOUND, 0, IDC_SOUND, 0, -1, {1, 0, 1, 0}, {read_box(IDC_SOUND)}},
        CommandCase{"fullscreen_unchecked", IDC_FULLSCREEN, 0, IDC_FULLSCREEN, 0, -1, {0, 1, 1, 0},
                    {read_box(IDC_FULLSCREEN)}},
        CommandCase{"loop_read_again_on_focus", IDC_LOOP, 6, 0, 0, -1, {1, 1, 1, 0}, {read_box(IDC_LOOP)}},
        CommandCase{"loop_unchecked_with_a_notification", IDC_LOOP, 0x0500, IDC_LOOP, 0, -1, {1, 1, 0, 0},
                    {read_box(IDC_LOOP)}},
        CommandCase{"ok_with_a_notification", IDOK, 0x0001, 0, 0, 1, {1, 1, 1, 0}, {end_dialog(1)}},
        CommandCase{"indeterminate_counts_as_off", IDC_LOOP, 0, 0, kIndeterminate, -1, {1, 1, 0, 0},
                    {read_box(IDC_LOOP)}},
        CommandCase{"unknown_id", 3, 0, 0, 0, -1, {1, 1, 1, 0}, {}},
        CommandCase{"static_text_id", 0xFFFF, 0, 0, 0, -1, {1, 1, 1, 0}, {}},
        CommandCase{"neighbour_of_a_box", IDC_LOOP + 1, 0, 0, 0, -1, {1, 1, 1, 0}, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, SettingsDialogIgnoresOtherMessages)
{
    show_settings = ShowSettings{1, 1, 1, 0};
    fake::set_dialog_script({fake::message(WM_CLOSE, 0, 0), fake::message(WM_PAINT, 0, 0),
                             fake::message(WM_SYSCOMMAND, SC_CLOSE, 0), fake::message(0x0200, 0, 0)});
    EXPECT_EQ(run_dialog(), -1) << "nothing ended it";
    // The first TRUE answers WM_INITDIALOG, and the four FALSE values answer the scripted messages
    // in order. WM_CLOSE is left to default handling too.
    EXPECT_EQ(fake::results("DlgProc"), (std::vector<int64_t>{TRUE, FALSE, FALSE, FALSE, FALSE}));
    EXPECT_EQ(fake::count("EndDialog"), 0u);
    EXPECT_EQ(fake::count("IsDlgButtonChecked"), 0u);
}

TEST_F(ProgramTest, SettingsChangeWhenTheBoxIsClickedNotAtOk)
{
    show_settings = ShowSettings{1, 1, 1, 0};
    // Both clicks are stored at once: brighter goes from 0 to 1 and loop from 1 to 0. Cancel then
    // ends the dialog with 0 and does not restore them.
    fake::set_dialog_script({fake::click(IDC_BRIGHTER), fake::click(IDC_LOOP), fake::command(IDCANCEL)});
    EXPECT_EQ(run_dialog(), 0);
    EXPECT_EQ(show_settings.brighter, 1);
    EXPECT_EQ(show_settings.loop, 0);
}

}  // namespace
