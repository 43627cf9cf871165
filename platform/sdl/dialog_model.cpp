/*
 * Turns a dialog template into controls placed in pixels and tracks focus, held buttons and check
 * marks as input arrives. Pressing a mouse button or Space only arms a button; the matching
 * release clicks it, and that yields the command for the caller to send. Controls are referred to
 * by their index in template order, which is also the Tab order, with -1 for none. The list is
 * filled once while building, so these indexes stay valid.
 */
#include "platform/sdl/dialog_model.h"

#include <cctype>

namespace {

// The low four bits of a button's style hold its type; the other bits are flags.
constexpr DWORD kButtonTypeMask = 0x0000000F;

// Compares without regard to case. The casts to unsigned char are needed because std::tolower is
// undefined for negative values other than EOF.
bool same_class(const std::string& name, const char* wanted)
{
    if (name.size() != std::char_traits<char>::length(wanted)) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(wanted[i]))) {
            return false;
        }
    }
    return true;
}

// Default and plain push buttons become one kind. Other button types and classes give no kind,
// which makes build fail.
std::optional<ControlKind> kind_of(const ControlTemplate& control)
{
    if (same_class(control.window_class, "Static")) {
        return ControlKind::static_text;
    }
    if (same_class(control.window_class, "Button")) {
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
    // Adding half the divisor rounds to nearest: 50 units at 5 pixels per 4 give (250 + 2) / 4 =
    // 63.
    return (units * pixels_per_base + units_per_base / 2) / units_per_base;
}

// Packs the id into the low word and the notification code into the high word. The cast to WORD
// keeps a negative id from spilling into the code.
WPARAM command(int id)
{
    return static_cast<WPARAM>(static_cast<WORD>(id)) | (static_cast<WPARAM>(kButtonClicked) << 16);
}

}  // namespace

std::optional<DialogModel> DialogModel::build(const DialogTemplate& dialog, DialogBaseUnits units, std::string& error)
{
    DialogModel model;
    model.width_ = scale_units(dialog.width, units.x, 4);
    model.height_ = scale_units(dialog.height, units.y, 8);
    for (const ControlTemplate& control : dialog.controls) {
        const std::optional<ControlKind> kind = kind_of(control);
        if (!kind) {
            error = "control " + std::to_string(control.id) + " (\"" + control.text + "\") of class " +
                    control.window_class + " is of a kind this dialog cannot show";
            return std::nullopt;
        }
        const int left = scale_units(control.x, units.x, 4);
        const int top = scale_units(control.y, units.y, 8);
        // Scales the far edge, not the width, so that neighbours sharing an edge still meet after
        // rounding. At 6 pixels per 4 units, x = 1 and width 1 give edges 2 and 3, thus 1 pixel,
        // where the width alone would round to 2.
        const int right = scale_units(control.x + control.width, units.x, 4);
        const int bottom = scale_units(control.y + control.height, units.y, 8);
        model.controls_.push_back(
            {*kind, control.id, control.text, {left, top, right - left, bottom - top}, control.style, control.ex_style});
    }
    return model;
}

// A mouse press outranks a held Space, and shows nothing while the pointer is off its button.
int DialogModel::pushed() const
{
    if (mouse_control_ >= 0) {
        return mouse_inside_ ? mouse_control_ : -1;
    }
    return space_down_ ? focus_ : -1;
}

// Leaves the focus as it was when no control qualifies.
void DialogModel::focus_first_tab_stop()
{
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
    return control != nullptr && control->checked;
}

std::optional<WPARAM> DialogModel::key_down(DialogKey key, bool shift)
{
    switch (key) {
    case DialogKey::tab:
        // Otherwise releasing Space after Tab would click the newly focused control.
        space_down_ = false;
        move_focus(shift);
        return std::nullopt;
    case DialogKey::space:
        // Only arms the button; key_up does the click.
        space_down_ = focus_ >= 0 && controls_[focus_].is_button();
        return std::nullopt;
    case DialogKey::enter:
        // A focused push button is pressed; anywhere else Enter means OK.
        if (focus_ >= 0 && controls_[focus_].kind == ControlKind::push_button) {
            return command(controls_[focus_].id);
        }
        return command(IDOK);
    case DialogKey::escape:
        return command(IDCANCEL);
    }
    return std::nullopt;
}

std::optional<WPARAM> DialogModel::key_up(DialogKey key)
{
    if (key != DialogKey::space || !space_down_) {
        return std::nullopt;
    }
    space_down_ = false;
    return click(focus_);
}

// Focus moves on the press, even if the release then lands elsewhere. Where buttons overlap, the
// first in template order wins.
void DialogModel::mouse_down(int x, int y)
{
    for (size_t i = 0; i < controls_.size(); ++i) {
        const DialogControl& control = controls_[i];
        // Statics and disabled controls let clicks through to the dialog.
        if (control.is_button() && control.visible() && control.enabled() && control.rect.contains(x, y)) {
            mouse_control_ = static_cast<int>(i);
            mouse_inside_ = true;
            space_down_ = false;
            focus_ = mouse_control_;
            return;
        }
    }
}

void DialogModel::mouse_move(int x, int y)
{
    if (mouse_control_ >= 0) {
        mouse_inside_ = controls_[mouse_control_].rect.contains(x, y);
    }
}

std::optional<WPARAM> DialogModel::mouse_up(int x, int y)
{
    // Kept aside because the press is over whether or not it becomes a click.
    const int index = mouse_control_;
    mouse_control_ = -1;
    mouse_inside_ = false;
    if (index < 0 || !controls_[index].rect.contains(x, y)) {
        return std::nullopt;
    }
    return click(index);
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
    return const_cast<DialogModel*>(this)->find(id);
}

// A check box flips before its command is returned, so whoever handles the command reads the new
// state. Disabled controls yield nothing.
std::optional<WPARAM> DialogModel::click(int index)
{
    if (index < 0) {
        return std::nullopt;
    }
    DialogControl& control = controls_[index];
    if (!control.is_button() || !control.enabled()) {
        return std::nullopt;
    }
    if (control.kind == ControlKind::auto_check_box) {
        control.checked = !control.checked;
    }
    return command(control.id);
}

void DialogModel::move_focus(bool backward)
{
    const int count = static_cast<int>(controls_.size());
    if (count == 0) {
        return;
    }
    // With no focus, starts one step before the wanted end: forward from the last index lands on
    // 0, backward from 0 lands on the last.
    int index = focus_ < 0 ? (backward ? 0 : count - 1) : focus_;
    // The final step comes back to the starting control, so a lone tab stop keeps the focus and
    // the search always ends.
    for (int step = 0; step < count; ++step) {
        // Adding count - 1 steps back without going negative: with 5 controls, 0 becomes 4.
        index = (index + (backward ? count - 1 : 1)) % count;
        const DialogControl& control = controls_[index];
        if (control.visible() && control.enabled() && control.tab_stop()) {
            focus_ = index;
            return;
        }
    }
}
