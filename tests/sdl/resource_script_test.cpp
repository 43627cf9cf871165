/*
 * Tests the reader that turns resource script text into dialog templates. The first tests look up
 * the program's own settings dialog and compare it field by field. The others pass small scripts
 * through parse, with include files given as text, and check either the dialogs or the single
 * error message. That message carries the file and line of the fault.
 */
#include <gtest/gtest.h>

#include "platform/sdl/dialog_resources.h"
#include "platform/sdl/resource_script.h"
#include "platform/sdl/win32_names.h"
#include "resources/resource_ids.h"

namespace {

// The name test.rc only labels error messages, and no such file is opened. Includes are looked up
// in the given map.
ResourceScript parse(std::string_view text, const IncludeFiles& includes = {})
{
    return parse_resource_script(text, "test.rc", includes, win32_constant_names());
}

// One row for each CONTROL, holding the final values after the names in the script have been
// resolved and combined.
struct ExpectedControl {
    int id;
    const char* text;
    const char* window_class;
    DWORD style;
    DWORD ex_style;
    int x, y, width, height;
};

// The settings dialog as the program's script describes it, read through the
// same lookup DialogBoxParamA uses.
TEST(SettingsDialogScript, ReadsEveryControlInTemplateOrder)
{
    const DialogTemplate* dialog = find_dialog_template(MAKEINTRESOURCEA(IDD_SETTINGS));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width, 171);
    EXPECT_EQ(dialog->height, 38);
    EXPECT_EQ(dialog->style,
              WS_POPUP | WS_CAPTION | DS_CENTER | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_ABSALIGN);
    // Spells out that the dialog has no system menu and thus no close box, which the long
    // comparison above implies but does not show.
    EXPECT_EQ(dialog->style & WS_SYSMENU, 0u);
    EXPECT_EQ(dialog->caption, "");
    EXPECT_EQ(dialog->font_points, 7);
    EXPECT_EQ(dialog->font_face, "Small Fonts");

    // The flags shared by three of the check boxes. The last one is written out in the table
    // because it has BS_LEFTTEXT in place of BS_TOP and no extended style.
    const DWORD check_box = BS_AUTOCHECKBOX | BS_TOP | WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    const ExpectedControl expected[] = {
        {IDOK, "OK", "Button", BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE, WS_EX_STATICEDGE, 0, 22, 171, 15},
        {IDC_SOUND, "sound", "Button", check_box | WS_DISABLED, WS_EX_RIGHT, 90, 0, 35, 11},
        {IDC_FULLSCREEN, "fullscreen", "Button", check_box | WS_DISABLED, WS_EX_RIGHT, 1, 0, 46, 11},
        {IDC_LOOP, "loop", "Button", check_box, WS_EX_RIGHT, 56, 0, 28, 11},
        {-1, "drovnikari.vs.plenumtessel - untitled zentrix intro", "Static",
         SS_CENTER | WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 0, 11, 171, 9},
        {IDC_BRIGHTER, "brighter", "Button",
         BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 127, 0, 41, 10},
    };
    // Fatal, because the loop below indexes the controls by the length of the table. The order
    // counts as well, since it sets the tab order of a dialog.
    ASSERT_EQ(dialog->controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        const ControlTemplate& control = dialog->controls[i];
        EXPECT_EQ(control.id, expected[i].id);
        EXPECT_EQ(control.text, expected[i].text);
        EXPECT_EQ(control.window_class, expected[i].window_class);
        EXPECT_EQ(control.style, expected[i].style);
        EXPECT_EQ(control.ex_style, expected[i].ex_style);
        EXPECT_EQ(control.x, expected[i].x);
        EXPECT_EQ(control.y, expected[i].y);
        EXPECT_EQ(control.width, expected[i].width);
        EXPECT_EQ(control.height, expected[i].height);
    }
}

TEST(SettingsDialogScript, UnknownResourcesAreNotFound)
{
    // Covers the three forms a lookup can take: an unused number, an unknown name and a null
    // pointer. Each gives null.
    EXPECT_EQ(find_dialog_template(MAKEINTRESOURCEA(102)), nullptr);
    EXPECT_EQ(find_dialog_template("IDD_SETTINGS_MISSING"), nullptr);
    EXPECT_EQ(find_dialog_template(nullptr), nullptr);
}

TEST(ResourceScript, ReadsTheNotationsOfHandWrittenScripts)
{
    // IDC_NAME refers to IDC_BASE one line before that is defined, so macros must be expanded
    // where they are used and not where they are defined.
    const IncludeFiles includes = {{"ids.h", "#define IDD_MAIN 7 // the main dialog\n#define IDC_NAME (IDC_BASE)\n"
                                             "#define IDC_BASE 0x10\n"}};
    const ResourceScript script = parse(R"(
/* A dialog with a block comment
   over two lines */
#include <windows.h>
#include "ids.h"
IDI_APP ICON "app.ico"
IDD_MAIN DIALOGEX 0, 0, 100, 0x20
STYLE WS_POPUP|WS_CAPTION
CAPTION "Say ""hello"" \\ there"
FONT 8, "Tahoma"
{
    CONTROL "Name", IDC_NAME, "Static", 0x2L, 1, -2, 30, 8
}
named DIALOGEX 1, 2, 3, 4, 99
BEGIN
END
)",
                                        includes);
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.dialogs.size(), 2u);
    const DialogTemplate& main = script.dialogs[0];
    EXPECT_EQ(main.id, 7);
    EXPECT_EQ(main.height, 32);
    EXPECT_EQ(main.style, WS_POPUP | WS_CAPTION);
    // A doubled quote inside a string stands for one quote, and a doubled backslash for one
    // backslash. The raw literal above shows the script exactly as a file would hold it.
    EXPECT_EQ(main.caption, "Say \"hello\" \\ there");
    EXPECT_EQ(main.font_points, 8);
    EXPECT_EQ(main.font_face, "Tahoma");
    ASSERT_EQ(main.controls.size(), 1u);
    EXPECT_EQ(main.controls[0].id, 0x10);
    // The script writes 0x2L, so the L suffix is accepted and dropped. No WS_CHILD or WS_VISIBLE
    // is added to a style given this way.
    EXPECT_EQ(main.controls[0].style, 2u);
    EXPECT_EQ(main.controls[0].y, -2);
    EXPECT_EQ(main.controls[0].ex_style, 0u);
    // A dialog with a name instead of a number has the id -1. It also shows that a help id after
    // the size is accepted and that a dialog may be empty.
    EXPECT_EQ(script.dialogs[1].id, -1);
    EXPECT_EQ(script.dialogs[1].name, "named");
    EXPECT_TRUE(script.dialogs[1].controls.empty());
}

struct BadScript {
    const char* name;
    const char* text;
    const char* error;
};

class ResourceScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(ResourceScriptErrors, NameTheLineAndTheFault)
{
    // The include is offered to every case but read only by the one that names it. Its second line
    // holds the directive that this case expects to be refused.
    const ResourceScript script = parse(GetParam().text, {{"ids.h", "#define A 1\n#if B\n"}});
    // An error leaves no dialogs at all, so a caller cannot pick up a half-read one.
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(script.error, GetParam().error);
}

// Each message starts with the line of the fault, counted from 1 within its own file, so a fault
// in an include names ids.h. 0x100000000 is 2 to the power of 32, the first value that no longer
// fits a 32-bit number. A script that simply stops is reported at its last line with content.
INSTANTIATE_TEST_SUITE_P(
    Faults, ResourceScriptErrors,
    testing::Values(
        BadScript{"UnknownName", "1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_WOBBLY\nBEGIN\nEND\n",
                  "test.rc:2: unknown name WS_WOBBLY"},
        BadScript{"UnterminatedString", "1 DIALOGEX 0, 0, 10, 10\nCAPTION \"open\nBEGIN\nEND\n",
                  "test.rc:2: unterminated string"},
        BadScript{"MissingEnd", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  CONTROL \"x\", 1, \"Button\", 0, 0, 0, 5, 5\n",
                  "test.rc:3: expected CONTROL or END before the end"},
        BadScript{"MissingComma", "1 DIALOGEX 0, 0 10, 10\nBEGIN\nEND\n", "test.rc:1: expected ',', found 10"},
        BadScript{"BadNumber", "1 DIALOGEX 0, 0, 12z, 10\nBEGIN\nEND\n", "test.rc:1: bad number 12z"},
        BadScript{"NumberTooLarge", "1 DIALOGEX 0, 0, 0x100000000, 10\n", "test.rc:1: bad number 0x100000000"},
        BadScript{"UnsupportedResource", "1 MENU\nBEGIN\nEND\n", "test.rc:1: unsupported resource type MENU"},
        BadScript{"UnsupportedStatement", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"OK\", 1, 0, 0, 5, 5\nEND\n",
                  "test.rc:3: unsupported control statement PUSHBUTTON"},
        BadScript{"UnknownInclude", "#include \"missing.h\"\n", "test.rc:1: cannot include \"missing.h\""},
        BadScript{"DirectiveInInclude", "\n#include \"ids.h\"\n", "ids.h:2: unsupported directive #if"},
        BadScript{"UnterminatedComment", "/* never closed\n1 DIALOGEX", "test.rc:1: unterminated comment"},
        BadScript{"StrayCharacter", "1 DIALOGEX 0, 0, 10, 10 ;\n", "test.rc:1: unexpected character ';'"}),
    [](const testing::TestParamInfo<BadScript>& info) { return info.param.name; });

TEST(ResourceScript, SelfReferringMacroIsAnErrorNotARecursion)
{
    const ResourceScript script = parse("#define LOOP LOOP\n1 DIALOGEX 0, 0, LOOP, 10\n");
    EXPECT_EQ(script.error, "test.rc:2: macro LOOP expands into itself");
}

}  // namespace
