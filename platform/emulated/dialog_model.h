// A dialog's controls laid out in pixels, their check states, the keyboard
// focus, and what keys and pointer clicks do to them, as the Windows dialog
// manager does it. Backends read it to draw the dialog; the core feeds it input.
#pragma once

#include <optional>
#include <vector>

#include "platform/api/win32_api.h"

namespace emulated {

// A control as the resource script gives it (generated from the .rc at build time).
struct ControlTemplate {
    const char* text;
    int id;
    const char* window_class;  // "Button" or "Static"
    DWORD style;
    int x, y, width, height;  // dialog units
    DWORD ex_style;
};

struct DialogTemplate {
    int id;
    int width, height;  // dialog units
    const ControlTemplate* controls;
    int control_count;
};

// The program's dialog templates (generated), and the one with this resource id.
const DialogTemplate* find_dialog_template(int id);

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

enum class ControlKind { push_button, auto_check_box, static_text };
enum class DialogKey { tab, space, enter, escape };

struct DialogControl {
    ControlKind kind;
    int id;
    const char* text;
    PixelRect rect;  // client pixels
    DWORD style;
    DWORD ex_style;
    bool checked = false;

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    bool tab_stop() const { return (style & WS_TABSTOP) != 0; }
    bool is_button() const { return kind != ControlKind::static_text; }
    // WS_EX_RIGHT puts a check box's square on the right, its text right-aligned
    // beside it; BS_LEFTTEXT puts the square on the right and leaves the text left.
    bool box_on_right() const { return (style & BS_LEFTTEXT) != 0 || (ex_style & WS_EX_RIGHT) != 0; }
    bool text_right_aligned() const { return (ex_style & WS_EX_RIGHT) != 0; }
    bool sunken_edge() const { return (ex_style & WS_EX_STATICEDGE) != 0; }
    bool text_centred() const { return (style & 0x3) == SS_CENTER; }
};

class DialogModel {
public:
    // The dialog font's metrics, which lay dialog units out in pixels: the
    // average character width and the line height.
    static constexpr int kBaseUnitX = 5;
    static constexpr int kBaseUnitY = 9;
    // The modal frame and the caption bar around the client area.
    static constexpr int kFrameWidth = 3;
    static constexpr int kCaptionHeight = 11;

    // Null when the template has a control this dialog manager does not know.
    static std::optional<DialogModel> build(const DialogTemplate& dialog);

    // The client area, and the whole window with frame and caption.
    int width() const { return width_; }
    int height() const { return height_; }
    int window_width() const { return width_ + 2 * kFrameWidth; }
    int window_height() const { return height_ + 2 * kFrameWidth + kCaptionHeight; }
    const std::vector<DialogControl>& controls() const { return controls_; }
    int focus() const { return focus_; }  // control index, -1 for none
    // The button drawn pushed in (pointer held on it, or Space held), -1 for none.
    int pushed() const;

    void focus_first_tab_stop();
    void enable(int id);
    bool set_checked(int id, bool checked);  // false when id is no check box
    bool checked(int id) const;
    bool has_check_box(int id) const;

    // Each yields the id of the command to send (BN_CLICKED), if any.
    std::optional<int> key_down(DialogKey key, bool shift);
    std::optional<int> key_up(DialogKey key);
    void mouse_down(int x, int y);
    void mouse_move(int x, int y);
    std::optional<int> mouse_up(int x, int y);
    std::optional<int> click_control(int id);

private:
    DialogControl* find(int id);
    const DialogControl* find(int id) const;
    std::optional<int> click(int index);
    void move_focus(bool backward);

    int width_ = 0;
    int height_ = 0;
    std::vector<DialogControl> controls_;
    int focus_ = -1;
    int mouse_control_ = -1;  // the button the pointer went down on
    bool mouse_inside_ = false;
    bool space_down_ = false;
};

}  // namespace emulated
