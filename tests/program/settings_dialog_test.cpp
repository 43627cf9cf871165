#include <gtest/gtest.h>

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

struct InitCase {
    ShowSettings settings;
    std::vector<std::string> checks;
};

class SettingsInitTest : public ProgramTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(SettingsInitTest, SetsTheBoxesFromTheSettingsInOrderAndLetsTheSystemChooseTheFocus)
{
    show_settings = GetParam().settings;
    fake::set_dialog_script({}, 0);
    run_dialog();
    EXPECT_EQ(fake::calls_with_prefix("CheckDlgButton"), GetParam().checks);
    ASSERT_FALSE(fake::dialog_record().procedure_results.empty());
    EXPECT_EQ(fake::dialog_record().procedure_results[0], TRUE);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsInitTest,
    ::testing::Values(
        InitCase{{1, 1, 1, 0},
                 {"CheckDlgButton(1001,1)", "CheckDlgButton(1000,1)", "CheckDlgButton(1002,1)", "CheckDlgButton(1009,0)"}},
        InitCase{{0, 1, 0, 1},
                 {"CheckDlgButton(1001,0)", "CheckDlgButton(1000,1)", "CheckDlgButton(1002,0)", "CheckDlgButton(1009,1)"}},
        InitCase{{1, 0, 1, 1},
                 {"CheckDlgButton(1001,1)", "CheckDlgButton(1000,0)", "CheckDlgButton(1002,1)", "CheckDlgButton(1009,1)"}}));

// One command after the boxes were set from the defaults (1, 1, 1, 0).
struct CommandCase {
    const char* name;
    int id;
    WORD code;
    int toggled_box;   // flipped by the user just before, or 0
    UINT forced_state; // a box state put in place before the command, or 0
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
    if (c.toggled_box != 0) {
        steps.push_back(fake::toggle(c.toggled_box));
    }
    steps.push_back(fake::command(c.id, c.code));
    fake::set_dialog_script(steps, 77);
    if (c.forced_state != 0) {
        fake::when_called("DlgProc(WM_COMMAND", 1, [&] { fake::set_dialog_check(c.id, c.forced_state); });
    }

    EXPECT_EQ(run_dialog(), c.dialog_result);

    EXPECT_EQ(show_settings.fullscreen, c.after.fullscreen);
    EXPECT_EQ(show_settings.sound, c.after.sound);
    EXPECT_EQ(show_settings.loop, c.after.loop);
    EXPECT_EQ(show_settings.brighter, c.after.brighter);
    const std::ptrdiff_t command = fake::find_prefix("DlgProc(WM_COMMAND");
    ASSERT_GE(command, 0);
    EXPECT_EQ(fake::calls_between(static_cast<size_t>(command) + 1, fake::calls().size()), c.calls);
    EXPECT_EQ(fake::dialog_record().procedure_results.back(), FALSE);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsCommandTest,
    ::testing::Values(
        CommandCase{"ok", 1, 0, 0, 0, 1, {1, 1, 1, 0}, {"EndDialog(1)"}},
        CommandCase{"cancel", 2, 0, 0, 0, 0, {1, 1, 1, 0}, {"EndDialog(0)"}},
        CommandCase{"loop_unchecked", 1002, 0, 1002, 0, 77, {1, 1, 0, 0}, {"IsDlgButtonChecked(1002)"}},
        CommandCase{"brighter_checked", 1009, 0, 1009, 0, 77, {1, 1, 1, 1}, {"IsDlgButtonChecked(1009)"}},
        CommandCase{"sound_unchecked", 1000, 0, 1000, 0, 77, {1, 0, 1, 0}, {"IsDlgButtonChecked(1000)"}},
        CommandCase{"fullscreen_unchecked", 1001, 0, 1001, 0, 77, {0, 1, 1, 0}, {"IsDlgButtonChecked(1001)"}},
        CommandCase{"loop_read_again_on_focus", 1002, 6, 0, 0, 77, {1, 1, 1, 0}, {"IsDlgButtonChecked(1002)"}},
        CommandCase{"loop_unchecked_with_a_notification", 1002, 0x0500, 1002, 0, 77, {1, 1, 0, 0},
                    {"IsDlgButtonChecked(1002)"}},
        CommandCase{"ok_with_a_notification", 1, 0x0001, 0, 0, 1, {1, 1, 1, 0}, {"EndDialog(1)"}},
        CommandCase{"indeterminate_counts_as_off", 1002, 0, 0, 2, 77, {1, 1, 0, 0}, {"IsDlgButtonChecked(1002)"}},
        CommandCase{"unknown_id", 3, 0, 0, 0, 77, {1, 1, 1, 0}, {}},
        CommandCase{"static_text_id", 0xFFFF, 0, 0, 0, 77, {1, 1, 1, 0}, {}},
        CommandCase{"neighbour_of_a_box", 1003, 0, 0, 0, 77, {1, 1, 1, 0}, {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, SettingsDialogIgnoresOtherMessages)
{
    show_settings = ShowSettings{1, 1, 1, 0};
    fake::set_dialog_script({fake::message(WM_CLOSE, 0, 0), fake::message(WM_PAINT, 0, 0),
                             fake::message(WM_SYSCOMMAND, SC_CLOSE, 0), fake::message(0x0200, 0, 0)},
                            55);
    EXPECT_EQ(run_dialog(), 55);
    const std::vector<INT_PTR> results = fake::dialog_record().procedure_results;
    EXPECT_EQ(results, (std::vector<INT_PTR>{TRUE, FALSE, FALSE, FALSE, FALSE}));
    EXPECT_EQ(fake::count_prefix("EndDialog"), 0u);
    EXPECT_EQ(fake::count_prefix("IsDlgButtonChecked"), 0u);
}

TEST_F(ProgramTest, SettingsChangeWhenTheBoxIsClickedNotAtOk)
{
    show_settings = ShowSettings{1, 1, 1, 0};
    std::vector<fake::DialogStep> steps = fake::click(IDC_BRIGHTER);
    const std::vector<fake::DialogStep> loop = fake::click(IDC_LOOP);
    steps.insert(steps.end(), loop.begin(), loop.end());
    steps.push_back(fake::command(IDCANCEL));
    fake::set_dialog_script(steps);
    EXPECT_EQ(run_dialog(), 0);
    EXPECT_EQ(show_settings.brighter, 1);
    EXPECT_EQ(show_settings.loop, 0);
}

}  // namespace
