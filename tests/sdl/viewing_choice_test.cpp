// The native warning's parts that need no display: the remembered choice on
// disk and the warning's layout and keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/bitmap_font.h"
#include "platform/sdl/viewing_choice_store.h"
#include "platform/sdl/warning_window.h"

namespace sdl {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class ChoiceFolder : public testing::Test {
protected:
    // The folder is named after the running test, so tests of this fixture do not share one. It is
    // emptied first because a run that was cut short never reached TearDown.
    void SetUp() override
    {
        folder_ = fs::path(testing::TempDir()) /
                  ("viewing-choice-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static void write_text(const fs::path& path, const std::string& text)
    {
        // Binary mode writes line ends and zero bytes exactly as given. The stream is a temporary,
        // so the file is closed when the statement ends and can be read straight away.
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path folder_;
};

// Sets an environment variable (or unsets it, for null) while in scope.
class Environment {
public:
    // The old value is copied before the variable is changed, since setenv may invalidate the
    // pointer getenv returned. The name is kept only as a pointer and must outlive the object, as
    // a string literal does.
    Environment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Environment() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was set to an empty string; old_ is empty in
    // both cases.
    bool had_ = false;
};

TEST(ViewingChoicePath, IsInTheUsersConfigurationFolder)
{
    {
        // The inner scopes put both variables back before the next case sets its own.
        const Environment config("XDG_CONFIG_HOME", "/somewhere/config");
        const Environment home("HOME", "/home/viewer");
        EXPECT_EQ(viewing_choice_path(), "/somewhere/config/ombrix/viewing-choice");
    }
    {
        // A relative XDG_CONFIG_HOME is passed over in favour of .config under HOME.
        const Environment config("XDG_CONFIG_HOME", "relative/ignored");
        const Environment home("HOME", "/home/viewer");
        EXPECT_EQ(viewing_choice_path(), "/home/viewer/.config/ombrix/viewing-choice");
    }
    {
        const Environment config("XDG_CONFIG_HOME", nullptr);
        const Environment home("HOME", nullptr);
        EXPECT_EQ(viewing_choice_path(), "") << "nowhere to remember";
        std::string error;
        // The empty path that stands for "nowhere" is refused by the writer, with a message, and
        // reads as no choice.
        EXPECT_FALSE(write_viewing_choice("", ViewingChoice::gentle, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(read_viewing_choice(""));
    }
}

TEST_F(ChoiceFolder, AChoiceWrittenIsReadBackAndReplacedWhole)
{
    // Neither "config" nor "ombrix" exists yet, so the first write has to make both.
    const fs::path path = folder_ / "config" / "ombrix" / "viewing-choice";
    EXPECT_FALSE(read_viewing_choice(path.string())) << "nothing remembered yet";
    std::string error;
    ASSERT_TRUE(write_viewing_choice(path.string(), ViewingChoice::as_made, error)) << error;
    EXPECT_EQ(read_viewing_choice(path.string()), ViewingChoice::as_made);
    ASSERT_TRUE(write_viewing_choice(path.string(), ViewingChoice::gentle, error)) << error;
    EXPECT_EQ(read_viewing_choice(path.string()), ViewingChoice::gentle);
    // The folder was made, and only the file is in it (no temporary left).
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(path.parent_path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    // The mask leaves just the nine permission bits. They must equal 0700: full access for the
    // owner and none for group or others.
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ChoiceFolder, ADamagedOrUnreadableFileMeansAskAgain)
{
    const fs::path path = folder_ / "viewing-choice";
    // Each text departs from one known word followed by a single line end: no line end, wrong
    // case, a second line, an unknown word, far too long. The last one is given its length, 8,
    // because otherwise the string would stop before the zero byte.
    const std::string damaged[] = {"", "gentle", "Gentle\n", "gentle\nas-made\n", "as-made\n\n", "yes\n",
                                   std::string(4096, 'x'), std::string("gentle\n\0", 8)};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(testing::Message() << '"' << text.substr(0, 20) << '"');
        write_text(path, text);
        EXPECT_FALSE(read_viewing_choice(path.string()));
    }
    // The last damaged file is still there and has to go before a folder can take its name.
    fs::remove(path);
    fs::create_directory(path);  // a folder where the file should be
    EXPECT_FALSE(read_viewing_choice(path.string()));
    std::string error;
    EXPECT_FALSE(write_viewing_choice(path.string(), ViewingChoice::gentle, error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

TEST_F(ChoiceFolder, AFileInPlaceOfTheFolderIsAnErrorThatNamesIt)
{
    // A plain file now has the name of the folder, so "ombrix" cannot be made inside it.
    write_text(folder_ / "config", "not a folder");
    std::string error;
    EXPECT_FALSE(write_viewing_choice((folder_ / "config" / "ombrix" / "viewing-choice").string(),
                                      ViewingChoice::as_made, error));
    EXPECT_NE(error.find((folder_ / "config").string()), std::string::npos) << error;
}

TEST(Warning, ItsTextFitsAndEnterPicksWatchingGently)
{
    WarningLayout layout;
    lay_out_warning(layout);
    // The lines below index the last two controls, which would be out of range in a shorter list.
    ASSERT_GE(layout.controls.size(), 4u);
    std::optional<emulated::DialogModel> model = emulated::DialogModel::build(layout.dialog);
    ASSERT_TRUE(model);
    for (const emulated::DialogControl& control : model->controls()) {
        EXPECT_LE(control.rect.x + control.rect.width, model->width()) << control.text;
        if (control.kind == emulated::ControlKind::static_text) {
            EXPECT_LE(bitmap_font::text_width(control.text), control.rect.width) << control.text;
        } else {
            // Controls other than static text need 8 pixels beyond their label.
            EXPECT_LE(bitmap_font::text_width(control.text) + 8, control.rect.width) << control.text;
        }
    }
    EXPECT_STREQ(model->controls()[model->controls().size() - 2].text, "Watch gently");
    EXPECT_STREQ(model->controls().back().text, "Watch as made (flashing)");

    // The focus is set before the copies are made, so both start on the same button. Enter returns
    // the id of the focused button: watching gently at once, as made after one Tab. Escape returns
    // IDCANCEL, which is neither choice.
    model->focus_first_tab_stop();
    emulated::DialogModel first = *model;
    EXPECT_EQ(first.key_down(emulated::DialogKey::enter, false), kWatchGentlyId);
    emulated::DialogModel tabbed = *model;
    tabbed.key_down(emulated::DialogKey::tab, false);
    EXPECT_EQ(tabbed.key_down(emulated::DialogKey::enter, false), kWatchAsMadeId);
    EXPECT_EQ(model->key_down(emulated::DialogKey::escape, false), IDCANCEL) << "Escape picks nothing";
}

}  // namespace
}  // namespace sdl
