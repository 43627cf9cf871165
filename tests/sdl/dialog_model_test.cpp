/*
 * Tests the dialog model without opening a window: layout, focus, keyboard and mouse handling,
 * check states and painting. The fixture builds the model from the settings template with the
 * bitmap font's metrics and puts the focus on the first tab stop. Tests feed it key and mouse
 * calls; a completed click comes back as the WM_COMMAND wparam, and anything else as nullopt. The
 * painting test draws the same model on a canvas and inspects its pixels.
 */
#include <gtest/gtest.h>

#include "platform/sdl/bitmap_font.h"
#include "platform/sdl/dialog_model.h"
#include "platform/sdl/dialog_painter.h"
#include "platform/sdl/dialog_resources.h"
#include "resources/resource_ids.h"

namespace {

// Packs a wparam as WM_COMMAND carries it, with the id in the low word and the notification in the
// high word. The cast to WORD keeps a negative id from spreading into the high bits.
constexpr WPARAM clicked(int id)
{
    return static_cast<WPARAM>(static_cast<WORD>(id)) | (static_cast<WPARAM>(kButtonClicked) << 16);
}

class SettingsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        const DialogTemplate* dialog = find_dialog_template(MAKEINTRESOURCEA(IDD_SETTINGS));
        ASSERT_NE(dialog, nullptr);
        std::string error;
        auto built = DialogModel::build(*dialog, {bitmap_font::average_char_width(), bitmap_font::kLineHeight}, error);
        // build reports failure through an empty optional and the error text, so the value may be
        // moved out only after this check.
        ASSERT_TRUE(built.has_value()) << error;
        model_ = std::move(*built);
        // Tests that do not move the focus themselves rely on this call, which puts it on the loop
        // box.
        model_->focus_first_tab_stop();
    }

    // Turns a control id into its position in the list, which is how the model reports focus and
    // pushed. It gives -1 for an unknown id, so control() must be called only with ids from the
    // template.
    int index_of(int id) const
    {
        for (size_t i = 0; i < model_->controls().size(); ++i) {
            if (model_->controls()[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    const DialogControl& control(int id) const { return model_->controls()[index_of(id)]; }

    // Presses and releases at the same point. The command comes from the release, so the result of
    // mouse_up is the one returned.
    std::optional<WPARAM> click_at(int x, int y)
    {
        model_->mouse_down(x, y);
        return model_->mouse_up(x, y);
    }

    std::optional<WPARAM> click(int id)
    {
        const PixelRect rect = control(id).rect;
        return click_at(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }

    std::optional<DialogModel> model_;
};

TEST_F(SettingsDialog, EveryControlAndItsTextFitTheDialog)
{
    // Fractions are rounded: 171 * 5 / 4 = 213.75 gives 214, and 38 * 9 / 8 = 42.75 gives 43.
    EXPECT_EQ(model_->width(), 214);  // 171 dialog units at 5 pixels per 4
    EXPECT_EQ(model_->height(), 43);  // 38 dialog units at 9 pixels per 8
    for (const DialogControl& control : model_->controls()) {
        SCOPED_TRACE(control.text);
        EXPECT_GE(control.rect.x, 0);
        EXPECT_GE(control.rect.y, 0);
        EXPECT_LE(control.rect.x + control.rect.width, model_->width());
        EXPECT_LE(control.rect.y + control.rect.height, model_->height());
        int needed = bitmap_font::text_width(control.text);
        // A check box shares its width with its square, so its text has 12 pixels less than the
        // rectangle.
        if (control.kind == ControlKind::auto_check_box) {
            needed += 9 + 3;  // the square and the gap beside it
        }
        EXPECT_LE(needed, control.rect.width);
        EXPECT_LE(bitmap_font::kLineHeight, control.rect.height);
    }
}

TEST_F(SettingsDialog, FocusStartsOnTheFirstEnabledTabStop)
{
    EXPECT_EQ(model_->focus(), index_of(IDC_LOOP));
}

TEST_F(SettingsDialog, TabSkipsDisabledBoxesAndControlsWithoutTabStop)
{
    // Only two controls take part, so the order wraps after two steps: forward from loop to
    // brighter and back to loop, then the same backwards with Shift.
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
    // The focus is chosen afresh after enabling, and now lands on the fullscreen box, ahead of the
    // loop box.
    model_->focus_first_tab_stop();
    EXPECT_EQ(model_->focus(), index_of(IDC_FULLSCREEN));
    model_->key_down(DialogKey::tab, false);
    EXPECT_EQ(model_->focus(), index_of(IDC_LOOP));
}

TEST_F(SettingsDialog, SpaceTogglesTheFocusedBoxWhenReleased)
{
    // Pressing Space only marks the box as pushed. The toggle and the command wait for the
    // release, which also resets pushed to -1.
    EXPECT_EQ(model_->key_down(DialogKey::space, false), std::nullopt);
    EXPECT_EQ(model_->pushed(), index_of(IDC_LOOP));
    EXPECT_FALSE(model_->checked(IDC_LOOP));
    EXPECT_EQ(model_->key_up(DialogKey::space), clicked(IDC_LOOP));
    EXPECT_TRUE(model_->checked(IDC_LOOP));
    EXPECT_EQ(model_->pushed(), -1);
    EXPECT_EQ(model_->key_up(DialogKey::space), std::nullopt);  // no second toggle without a press
}

TEST_F(SettingsDialog, TabWhileSpaceIsHeldClicksNothing)
{
    model_->key_down(DialogKey::space, false);
    // Moving the focus drops the pending press, so the later release toggles neither the box that
    // was left nor the one now focused.
    model_->key_down(DialogKey::tab, false);
    EXPECT_EQ(model_->key_up(DialogKey::space), std::nullopt);
    EXPECT_FALSE(model_->checked(IDC_LOOP));
    EXPECT_FALSE(model_->checked(IDC_BRIGHTER));
}

TEST_F(SettingsDialog, EnterMeansOkAndEscapeCancel)
{
    // The focus is on the loop box here, so Enter means OK without the OK button being focused.
    EXPECT_EQ(model_->key_down(DialogKey::enter, false), clicked(IDOK));
    EXPECT_EQ(model_->key_down(DialogKey::escape, false), clicked(IDCANCEL));
}

TEST_F(SettingsDialog, ClickingABoxTogglesItFocusesItAndReportsIt)
{
    EXPECT_EQ(click(IDC_BRIGHTER), clicked(IDC_BRIGHTER));
    EXPECT_TRUE(model_->checked(IDC_BRIGHTER));
    EXPECT_EQ(model_->focus(), index_of(IDC_BRIGHTER));
    EXPECT_EQ(click(IDC_BRIGHTER), clicked(IDC_BRIGHTER));
    EXPECT_FALSE(model_->checked(IDC_BRIGHTER));
}

TEST_F(SettingsDialog, DisabledBoxesAndTheCreditLineIgnoreClicks)
{
    // Code may still set a disabled box; only user input is ignored. The box therefore stays
    // ticked after the click.
    model_->set_checked(IDC_SOUND, true);
    EXPECT_EQ(click(IDC_SOUND), std::nullopt);
    EXPECT_TRUE(model_->checked(IDC_SOUND));
    EXPECT_EQ(click(IDC_FULLSCREEN), std::nullopt);
    // The credit line carries the id -1.
    EXPECT_EQ(click(-1), std::nullopt);
    EXPECT_EQ(model_->focus(), index_of(IDC_LOOP));
}

TEST_F(SettingsDialog, ClickingOkSendsOk)
{
    EXPECT_EQ(click(IDOK), clicked(IDOK));
}

TEST_F(SettingsDialog, ReleasingOutsideTheButtonCancelsTheClick)
{
    const PixelRect ok = control(IDOK).rect;
    model_->mouse_down(ok.x + 5, ok.y + 5);
    EXPECT_EQ(model_->pushed(), index_of(IDOK));
    // While the button is held, pushed follows the pointer: -1 outside and the button's index
    // again inside. The point of release decides, so letting go above the button sends nothing
    // even though the last move was inside it.
    model_->mouse_move(ok.x + 5, ok.y - 5);
    EXPECT_EQ(model_->pushed(), -1);
    model_->mouse_move(ok.x + 6, ok.y + 6);
    EXPECT_EQ(model_->pushed(), index_of(IDOK));
    EXPECT_EQ(model_->mouse_up(ok.x + 5, ok.y - 5), std::nullopt);
    EXPECT_EQ(model_->pushed(), -1);
}

TEST_F(SettingsDialog, OnlyCheckBoxesHoldACheckState)
{
    EXPECT_TRUE(model_->set_checked(IDC_LOOP, true));
    EXPECT_TRUE(model_->checked(IDC_LOOP));
    // set_checked returns false both for a control that is not a check box and for an id that does
    // not exist. Reading an unknown id gives false.
    EXPECT_FALSE(model_->set_checked(IDOK, true));
    EXPECT_FALSE(model_->set_checked(4242, true));
    EXPECT_FALSE(model_->checked(4242));
}

// The painted box shows its state: ink inside the square only when checked.
TEST_F(SettingsDialog, PaintedSquareFollowsTheCheckState)
{
    const PixelRect client = dialog_client_area(*model_);
    const PixelRect rect = control(IDC_BRIGHTER).rect;
    auto ink_in_square = [&] {
        // Each call paints a new canvas, so ink from the unchecked state cannot leak into the
        // second count.
        Canvas canvas(dialog_window_width(*model_), dialog_window_height(*model_));
        paint_dialog(canvas, *model_);
        int ink = 0;
        // Control rectangles are relative to the client area while the canvas covers the whole
        // window, so the client origin is added.
        const int square_x = client.x + rect.x + rect.width - 9;  // square on the right of the box
        // The square is 9 pixels wide. Scanning 2 to 6 both ways covers its inner 25 pixels and
        // leaves two on each side, which keeps the border out of the count.
        for (int y = 2; y < 7; ++y) {
            for (int x = 2; x < 7; ++x) {
                ink += canvas.pixel(square_x + x, client.y + rect.y + y) == 0x000000;
            }
        }
        return ink;
    };
    EXPECT_EQ(ink_in_square(), 0);
    model_->set_checked(IDC_BRIGHTER, true);
    EXPECT_GT(ink_in_square(), 5);
}

TEST(DialogModel, RefusesControlsItCannotShow)
{
    DialogTemplate dialog;
    dialog.width = 50;
    dialog.height = 20;
    // Edit is a control class the model does not support, so build must refuse the whole dialog
    // and name the class in the error.
    dialog.controls.push_back({"name", 5, "Edit", WS_CHILD | WS_VISIBLE, 0, 0, 0, 40, 10});
    std::string error;
    EXPECT_FALSE(DialogModel::build(dialog, {5, 9}, error).has_value());
    EXPECT_NE(error.find("Edit"), std::string::npos);
}

}  // namespace
