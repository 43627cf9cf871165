// A dialog's controls laid out in pixels, their check states, the keyboard
// focus, and what keys and mouse clicks do to them, as the Windows dialog
// manager does it. Input yields the WM_COMMAND wParam to send, if any.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/canvas.h"
#include "platform/sdl/resource_script.h"

constexpr WORD kButtonClicked = 0;  // BN_CLICKED

enum class ControlKind { push_button, auto_check_box, static_text };
enum class DialogKey { tab, space, enter, escape };

struct DialogControl {
    ControlKind kind;
    int id;
    std::string text;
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
};

// Pixels per dialog base unit: x for 4 horizontal dialog units, y for 8 vertical ones.
struct DialogBaseUnits {
    int x;
    int y;
};

class DialogModel {
public:
    // Null, with the reason in error, when the template has a control this
    // dialog manager does not know.
    static std::optional<DialogModel> build(const DialogTemplate& dialog, DialogBaseUnits units, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<DialogControl>& controls() const { return controls_; }
    int focus() const { return focus_; }  // control index, -1 for none
    // The button drawn pushed in (mouse held on it, or Space held), -1 for none.
    int pushed() const;

    void focus_first_tab_stop();
    void enable(int id);
    bool set_checked(int id, bool checked);  // false when id is no check box
    bool checked(int id) const;

    std::optional<WPARAM> key_down(DialogKey key, bool shift);
    std::optional<WPARAM> key_up(DialogKey key);
    void mouse_down(int x, int y);
    void mouse_move(int x, int y);
    std::optional<WPARAM> mouse_up(int x, int y);

private:
    DialogControl* find(int id);
    const DialogControl* find(int id) const;
    std::optional<WPARAM> click(int index);
    void move_focus(bool backward);

    int width_ = 0;
    int height_ = 0;
    std::vector<DialogControl> controls_;
    int focus_ = -1;
    int mouse_control_ = -1;  // the button the mouse went down on
    bool mouse_inside_ = false;
    bool space_down_ = false;
};
