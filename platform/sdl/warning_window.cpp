/*
 * Asks the viewer, in a window of its own, whether to watch gently or as made. The text is wrapped
 * by its width in the bitmap font and laid out with two buttons as a dialog template in dialog
 * units. A dialog model built from that template keeps the state of the controls, and DialogWindow
 * paints it. SDL events are translated into calls on the model, which answers with a control id
 * once a button is picked. The template points into the strings and controls of the WarningLayout,
 * so that has to be complete before the model is built.
 */
#include "platform/sdl/warning_window.h"

#include <cstdio>
#include <string_view>

#include <SDL.h>

#include "platform/sdl/bitmap_font.h"
#include "platform/sdl/dialog_window.h"
#include "platform/sdl/input_events.h"

namespace sdl {

namespace {

// The same words as the web page's warning (platform/web/page/warning.js).
constexpr std::string_view kParagraphs[] = {
    "This show flashes. As made, every frame flips at random between a grey and a red picture and the brightness "
    "jumps with the music. Measured at 60 frames a second, that is up to 20 flashes of brightness and 22 red "
    "flashes in a second (11 and 14 in a typical second), where three is the safe limit, and up to 43 at 144 "
    "frames a second. It can trigger seizures in people with photosensitive epilepsy.",
    "Watched gently, every point of the picture follows the show smoothed over about half a second: the flicker "
    "becomes a rose tint, the brightness breathes instead of jumping, and no point is ever shown as a saturated "
    "red (the reddest moments look paler). Measured the same way over the whole show at 30, 60, 75 and 144 "
    "frames a second, that is at most one flash of brightness in a second and no red flash, red counted the "
    "strictest way, and none with music made to flash (full-scale noise, a 4 Hz pulse of bass, bursts), where "
    "three are allowed. The show is otherwise the same.",
};
// Painted in the window's own bar; the desktop gets kWarningTitle instead.
constexpr char kCaption[] = "ombrix - photosensitivity warning";
constexpr char kWatchGently[] = "Watch gently";
constexpr char kWatchAsMade[] = "Watch as made (flashing)";

// In dialog units: 4 across are 5 pixels, 8 down are 9 pixels (one line).
constexpr int kWidthUnits = 256;
constexpr int kMarginUnits = 8;
constexpr int kLineUnits = 8;
constexpr int kButtonHeightUnits = 14;
constexpr int kButtonGapUnits = 6;
constexpr DWORD kStaticLeft = 0;  // SS_LEFT
// The width of the static controls in pixels: (256 - 2 * 8) * 5 / 4 = 300. Multiplying first keeps
// the integer division exact.
constexpr int kTextWidthPixels = (kWidthUnits - 2 * kMarginUnits) * 5 / 4;

// The paragraph in lines no wider than the text column, broken at spaces.
void wrap(std::string_view paragraph, std::vector<std::string>& lines)
{
    std::string line;
    while (!paragraph.empty()) {
        // Without a further space the position is npos: substr then yields the whole rest as the
        // last word, and the paragraph becomes empty, which ends the loop.
        const size_t space = paragraph.find(' ');
        const std::string_view word = paragraph.substr(0, space);
        paragraph = space == std::string_view::npos ? std::string_view{} : paragraph.substr(space + 1);
        const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A line exactly as wide as the column still fits. The first word of a line is taken
        // whatever its width, so an overlong word gets a line to itself and no empty line is
        // pushed before it.
        if (!line.empty() && bitmap_font::text_width(longer) > kTextWidthPixels) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = longer;
        }
    }
    // The loop pushes a line only when the next word overflows it, so the last one is still
    // pending here.
    lines.push_back(line);
}

int button_units(const char* text)
{
    // Adds 20 pixels around the label and converts to dialog units; the + 1 makes up for the
    // division rounding down. A label of 72 pixels gives 92 * 4 / 5 = 73, plus 1 is 74 units, or
    // 92.5 pixels.
    return (bitmap_font::text_width(text) + 20) * 4 / 5 + 1;
}

// backward is both input and output: the caller presets it from Shift, Tab leaves it so, and the
// arrow keys overwrite it. Shift+Right therefore still moves forward.
std::optional<emulated::DialogKey> dialog_key(SDL_Keycode key, bool& backward)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return emulated::DialogKey::enter;
    case SDLK_ESCAPE:
        return emulated::DialogKey::escape;
    case SDLK_SPACE:
        return emulated::DialogKey::space;
    case SDLK_TAB:
        return emulated::DialogKey::tab;
    case SDLK_LEFT:
    case SDLK_UP:
        backward = true;
        return emulated::DialogKey::tab;
    case SDLK_RIGHT:
    case SDLK_DOWN:
        backward = false;
        return emulated::DialogKey::tab;
    default:
        return std::nullopt;
    }
}

// What one event of the warning's window does; a button's id once one is picked.
std::optional<int> handle(const SDL_Event& event, emulated::DialogModel& model, const DialogWindow& window)
{
    switch (event.type) {
    case SDL_QUIT:
        return IDCANCEL;
    case SDL_KEYDOWN: {
        bool backward = (event.key.keysym.mod & KMOD_SHIFT) != 0;
        if (const std::optional<emulated::DialogKey> key = dialog_key(event.key.keysym.sym, backward)) {
            return model.key_down(*key, backward);
        }
        return std::nullopt;
    }
    case SDL_KEYUP:
        // Space is the one key whose release is passed on, so the model sees both halves of the
        // press, as with the mouse button.
        return event.key.keysym.sym == SDLK_SPACE ? model.key_up(emulated::DialogKey::space) : std::nullopt;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            // Events carry positions in the scaled window, while the model works in client pixels
            // at scale 1.
            const SDL_Point at = window.to_client(event.button.x, event.button.y);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // Pressing never picks a button; only the release below can return an id.
                model.mouse_down(at.x, at.y);
                return std::nullopt;
            }
            return model.mouse_up(at.x, at.y);
        }
        return std::nullopt;
    case SDL_MOUSEMOTION: {
        const SDL_Point at = window.to_client(event.motion.x, event.motion.y);
        model.mouse_move(at.x, at.y);
        return std::nullopt;
    }
    case SDL_WINDOWEVENT:
        // Closing the window counts as cancelling. Other window events change nothing here, but
        // the caller repaints after them, which also covers exposure.
        return event.window.event == SDL_WINDOWEVENT_CLOSE ? std::optional<int>(IDCANCEL) : std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace

void lay_out_warning(WarningLayout& layout)
{
    // Emptied first, so that a layout can be filled again without keeping old lines.
    layout.lines.clear();
    layout.controls.clear();
    for (const std::string_view paragraph : kParagraphs) {
        if (!layout.lines.empty()) {
            layout.lines.emplace_back();  // a blank line between paragraphs
        }
        wrap(paragraph, layout.lines);
    }
    int y = kMarginUnits;
    // All lines are in place before this loop, because the controls keep pointers to their
    // characters: adding a line later could move the strings and leave those pointers dangling.
    // The reference matters for the same reason, as a copy would die with each turn.
    for (const std::string& line : layout.lines) {
        layout.controls.push_back({line.c_str(), -1, "Static", WS_VISIBLE | kStaticLeft, kMarginUnits, y,
                                   kWidthUnits - 2 * kMarginUnits, kLineUnits, 0});
        y += kLineUnits;
    }
    y += kLineUnits;
    const int gently = button_units(kWatchGently);
    const int as_made = button_units(kWatchAsMade);
    // The buttons are placed from the right margin, 256 - 8 = 248 units, leftwards: first the end
    // of the as-made button, then a gap of 6 units, then the gentle one.
    const int right = kWidthUnits - kMarginUnits;
    // Added before the other button and the first control with WS_TABSTOP, so it is the one that
    // focus_first_tab_stop finds; it is also the default button.
    layout.controls.push_back({kWatchGently, kWatchGentlyId, "Button", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                               right - as_made - kButtonGapUnits - gently, y, gently, kButtonHeightUnits, 0});
    layout.controls.push_back({kWatchAsMade, kWatchAsMadeId, "Button", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                               right - as_made, y, as_made, kButtonHeightUnits, 0});
    // Taken only after the last push_back, since growing the vector would invalidate data(). The
    // height ends one margin below the buttons: with y at 200 it is 200 + 14 + 8 = 222 units.
    layout.dialog = {0, kWidthUnits, y + kButtonHeightUnits + kMarginUnits, layout.controls.data(),
                     static_cast<int>(layout.controls.size())};
}

// SDL video has to be running already; main sees to that with ensure_video. Failures return no
// value, just as leaving the window does.
std::optional<ViewingChoice> ask_viewing_choice()
{
    // Declared before the model and the window, so it is destroyed after both.
    WarningLayout layout;
    lay_out_warning(layout);
    std::optional<emulated::DialogModel> model = emulated::DialogModel::build(layout.dialog);
    if (!model) {
        return std::nullopt;
    }
    model->focus_first_tab_stop();
    DialogWindow window(*model);
    if (window.window() == nullptr) {
        std::fprintf(stderr, "ombrix: the warning window cannot be made: %s\n", SDL_GetError());
        return std::nullopt;
    }
    window.set_title(kWarningTitle, kCaption);
    const Uint32 id = SDL_GetWindowID(window.window());
    window.draw(*model);
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) {
            return std::nullopt;
        }
        // A quit event belongs to no window, so it has to pass the filter by its type or it would
        // be dropped.
        if (event.type != SDL_QUIT && event_window_id(event) != id) {
            continue;
        }
        const std::optional<int> picked = handle(event, *model, window);
        // An empty optional compares unequal to every id, so an event that picks nothing falls
        // through to the repaint.
        if (picked == kWatchGentlyId) {
            return ViewingChoice::gentle;
        }
        if (picked == kWatchAsMadeId) {
            return ViewingChoice::as_made;
        }
        if (picked == IDCANCEL) {
            return std::nullopt;
        }
        window.draw(*model);
    }
}

}  // namespace sdl
