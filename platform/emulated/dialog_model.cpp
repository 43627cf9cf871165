/*
 * Builds a dialog's controls from its template and turns keys and pointer events into command ids.
 * The input methods share three pieces of state: the focused control, the button the pointer went
 * down on, and whether Space is held. Pointer releases, Space releases and clicks by id end in
 * click, which toggles a check box and returns its id, while Enter and Escape return an id
 * directly. Nothing here calls the dialog procedure; the caller sends the command for a returned
 * id.
 */
#include "platform/emulated/dialog_model.h"

#include <strings.h>

namespace emulated {

namespace {

// The low four bits of a button's style are one number, its type, and not separate flags, so they
// are masked out and compared whole.
constexpr DWORD kButtonTypeMask = 0x0000000F;

// An empty result makes build give up the whole dialog. Class names are compared without regard to
// case.
std::optional<ControlKind> kind_of(const ControlTemplate& control)
{
    if (strcasecmp(control.window_class, "Static") == 0) {
        return ControlKind::static_text;
    }
    if (strcasecmp(control.window_class, "Button") == 0) {
        switch (control.style & kButtonTypeMask) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return ControlKind::push_button;
        case BS_AUTOCHECKBOX:
            return ControlKind::auto_check_box;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Dialog units to pixels, rounded as MulDiv rounds.
int scale_units(int units, int pixels_per_base, int units_per_base)
{
    // Adding half the divisor rounds to the nearest pixel: 7 horizontal units give (7 * 5 + 2) / 4
    // = 9, for an exact 8.75.
    return (units * pixels_per_base + units_per_base / 2) / units_per_base;
}

}  // namespace

std::optional<DialogModel> DialogModel::build(const DialogTemplate& dialog)
{
    DialogModel model;
    model.width_ = scale_units(dialog.width, kBaseUnitX, 4);
    model.height_ = scale_units(dialog.height, kBaseUnitY, 8);
    for (int i = 0; i < dialog.control_count; ++i) {
        const ControlTemplate& control = dialog.controls[i];
        const std::optional<ControlKind> kind = kind_of(control);
        if (!kind) {
            return std::nullopt;
        }
        // Both edges are scaled and the size is their difference, so controls that touch in dialog
        // units also touch in pixels. With x 1 and width 1, left is 7 / 4 = 1 and right is 12 / 4
        // = 3, giving a width of 2 where scaling the width alone would give 1.
        const int left = scale_units(control.x, kBaseUnitX, 4);
        const int top = scale_units(control.y, kBaseUnitY, 8);
        const int right = scale_units(control.x + control.width, kBaseUnitX, 4);
        const int bottom = scale_units(control.y + control.height, kBaseUnitY, 8);
        // The text pointer is kept, not copied, so the template's strings must outlive the model.
        model.controls_.push_back(
            {*kind, control.id, control.text, {left, top, right - left, bottom - top}, control.style, control.ex_style});
    }
    return model;
}

int DialogModel::pushed() const
{
    // A pointer hold outranks Space. While the pointer is dragged off its button nothing is drawn
    // pushed.
    if (mouse_control_ >= 0) {
        return mouse_inside_ ? mouse_control_ : -1;
    }
    return space_down_ ? focus_ : -1;
}

void DialogModel::focus_first_tab_stop()
{
    // Template order is the tab order. With no usable tab stop the focus stays unchanged.
    for (size_t i = 0; i < controls_.size(); ++i) {
        const DialogControl& control = controls_[i];
        if (control.visible() && control.enabled() && control.tab_stop()) {
            focus_ = static_cast<int>(i);
            return;
        }
    }
}

void DialogModel::enable(int id)
{
    if (DialogControl* control = find(id)) {
        control->style &= ~WS_DISABLED;
    }
}

bool DialogModel::set_checked(int id, bool checked)
{
    DialogControl* control = find(id);
    if (control == nullptr || control->kind != ControlKind::auto_check_box) {
        return false;
    }
    control->checked = checked;
    return true;
}

bool DialogModel::checked(int id) const
{
    const DialogControl* control = find(id);
    // Controls other than check boxes always read false, because set_checked and click change the
    // mark of check boxes only.
    return control != nullptr && control->checked;
}

bool DialogModel::has_check_box(int id) const
{
    const DialogControl* control = find(id);
    return control != nullptr && control->kind == ControlKind::auto_check_box;
}

std::optional<int> DialogModel::key_down(DialogKey key, bool shift)
{
    switch (key) {
    case DialogKey::tab:
        // Drops a held Space, so that releasing it later does not click the newly focused control.
        space_down_ = false;
        move_focus(shift);
        return std::nullopt;
    case DialogKey::space:
        // The press only arms the button; the click comes in key_up.
        space_down_ = focus_ >= 0 && controls_[focus_].is_button();
        return std::nullopt;
    case DialogKey::enter:
        // A focused push button is pressed; anywhere else Enter means OK.
        if (focus_ >= 0 && controls_[focus_].kind == ControlKind::push_button) {
            return controls_[focus_].id;
        }
        // This includes a focused check box: Enter there returns IDOK and leaves its mark alone.
        return IDOK;
    case DialogKey::escape:
        return IDCANCEL;
    }
    return std::nullopt;
}

std::optional<int> DialogModel::key_up(DialogKey key)
{
    if (key != DialogKey::space || !space_down_) {
        return std::nullopt;
    }
    space_down_ = false;
    return click(focus_);
}

void DialogModel::mouse_down(int x, int y)
{
    for (size_t i = 0; i < controls_.size(); ++i) {
        const DialogControl& control = controls_[i];
        // Statics and disabled controls let clicks through to the dialog.
        if (control.is_button() && control.visible() && control.enabled() && control.rect.contains(x, y)) {
            mouse_control_ = static_cast<int>(i);
            mouse_inside_ = true;
            // Otherwise releasing Space after this press would click the button a second time.
            space_down_ = false;
            focus_ = mouse_control_;
            return;
        }
    }
}

void DialogModel::mouse_move(int x, int y)
{
    if (mouse_control_ >= 0) {
        // Only the button first pressed is tested, so dragging onto another button does not push
        // that one.
        mouse_inside_ = controls_[mouse_control_].rect.contains(x, y);
    }
}

std::optional<int> DialogModel::mouse_up(int x, int y)
{
    // The hold is cleared on every path, so the index is saved first. The release point is tested
    // afresh and does not depend on a preceding move.
    const int index = mouse_control_;
    mouse_control_ = -1;
    mouse_inside_ = false;
    if (index < 0 || !controls_[index].rect.contains(x, y)) {
        return std::nullopt;
    }
    return click(index);
}

std::optional<int> DialogModel::click_control(int id)
{
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].id == id) {
            return click(static_cast<int>(i));
        }
    }
    return std::nullopt;
}

DialogControl* DialogModel::find(int id)
{
    for (DialogControl& control : controls_) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

const DialogControl* DialogModel::find(int id) const
{
    // The cast is sound because the other overload writes nothing and its result becomes const
    // again here.
    return const_cast<DialogModel*>(this)->find(id);
}

std::optional<int> DialogModel::click(int index)
{
    if (index < 0) {
        return std::nullopt;
    }
    DialogControl& control = controls_[index];
    if (!control.is_button() || !control.enabled()) {
        return std::nullopt;
    }
    // Toggled before the id is returned, so the procedure sees the new state.
    if (control.kind == ControlKind::auto_check_box) {
        control.checked = !control.checked;
    }
    return control.id;
}

void DialogModel::move_focus(bool backward)
{
    const int count = static_cast<int>(controls_.size());
    if (count == 0) {
        return;
    }
    // With no focus, start one step before the wanted end. For three controls, forward goes from 2
    // to (2 + 1) % 3 = 0, and backward from 0 to (0 + 2) % 3 = 2.
    int index = focus_ < 0 ? (backward ? 0 : count - 1) : focus_;
    for (int step = 0; step < count; ++step) {
        // Stepping back adds count - 1, which keeps the index from going negative. After count
        // steps the search is back at its start, so a lone tab stop keeps the focus.
        index = (index + (backward ? count - 1 : 1)) % count;
        const DialogControl& control = controls_[index];
        if (control.visible() && control.enabled() && control.tab_stop()) {
            focus_ = index;
            return;
        }
    }
}

}  // namespace emulated
