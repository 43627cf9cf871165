// The SDL backend on SDL's dummy video driver: real SDL windows and
// renderers, events injected and translated, pictures read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/emulated/dialog_model.h"
#include "platform/sdl/bitmap_font.h"
#include "platform/sdl/dialog_painter.h"
#include "platform/sdl/input_events.h"
#include "platform/sdl/sdl_backend.h"
#include "show/resources/resource_ids.h"

namespace sdl {
namespace {

using emulated::Key;
using emulated::PointerAction;

// Records what the backend reports.
struct RecordingSink final : emulated::InputSink {
    // Kept in arrival order, so comparing the whole list checks the order and number of reports as
    // well as their content.
    std::vector<std::string> events;
    void key(Key key, bool down, bool shift) override
    {
        // The key goes in as its enumerator's number, so reordering Key changes the strings the
        // tests expect, such as "key 2" for pause.
        events.push_back("key " + std::to_string(static_cast<int>(key)) + (down ? " down" : " up") +
                         (shift ? " shift" : ""));
    }
    void focus(int window, bool gained) override
    {
        events.push_back("focus " + std::to_string(window) + (gained ? " gained" : " lost"));
    }
    void exposed(int window) override { events.push_back("exposed " + std::to_string(window)); }
    void close_requested(int window) override { events.push_back("close " + std::to_string(window)); }
    void dialog_pointer(int x, int y, PointerAction action) override
    {
        events.push_back("pointer " + std::to_string(x) + "," + std::to_string(y) + " " +
                         std::to_string(static_cast<int>(action)));
    }
    void dialog_click(int id) override { events.push_back("click " + std::to_string(id)); }
};

// Returned by value, so a test can check boxes or move the focus without changing the model
// another test gets.
emulated::DialogModel settings_model()
{
    return *emulated::DialogModel::build(*emulated::find_dialog_template(IDD_SETTINGS));
}

// A dialog model painted at scale 1, as the dialog window paints it.
class PaintedDialog {
public:
    // The canvas takes in the frame and caption as well as the client area, so pixel (0, 0) is the
    // window's outer corner. The model is painted here and not kept: a later change to it shows up
    // only in a new PaintedDialog.
    explicit PaintedDialog(const emulated::DialogModel& model)
        : canvas_(SDL_CreateRGBSurfaceWithFormat(0, model.window_width(), model.window_height(), 32,
                                                 SDL_PIXELFORMAT_RGB888))
    {
        paint_dialog(canvas_, model);
    }
    // The destructor frees the surface, so a copy would free it a second time.
    PaintedDialog(const PaintedDialog&) = delete;
    PaintedDialog& operator=(const PaintedDialog&) = delete;
    ~PaintedDialog() { SDL_FreeSurface(canvas_); }

    int width() const { return canvas_->w; }
    int height() const { return canvas_->h; }
    uint32_t pixel(int x, int y) const
    {
        // The pitch counts bytes and a pixel takes four, so a quarter of it is the step from row
        // to row. With a pitch of 880, pixel (5, 2) is at index 2 * 880 / 4 + 5 = 445.
        return static_cast<const uint32_t*>(canvas_->pixels)[static_cast<size_t>(y) * canvas_->pitch / 4 + x];
    }

private:
    SDL_Surface* canvas_;
};

// Googletest builds a new fixture for every test, so each one starts with its own backend. The
// helpers put events on SDL's queue, and pump() has the backend translate them into strings.
class SdlBackendTest : public testing::Test {
protected:
    // SDL's event queue belongs to the process, not to the backend. Events left on it would turn
    // up in the next test's pump().
    void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // A new sink for every call means the result holds only what this call translated.
    std::vector<std::string> pump()
    {
        RecordingSink sink;
        backend_.pump_input(sink);
        return sink.events;
    }

    // Returns the number by which the backend's other calls, and the recorded events, refer to the
    // window.
    int open(int width, int height)
    {
        emulated::WindowRequest request;
        request.client = {0, 0, width, height};
        request.framed = false;
        return backend_.open_window(request);
    }

    // The window ID is what ties an event to one of the backend's windows. SDL_PushEvent copies
    // the event into the queue, so the local one may go out of scope.
    static void push_window_event(SDL_Window* window, SDL_WindowEventID id)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&event);
    }

    // Only the key code, modifiers and repeat flag are filled in. The window ID stays 0, which
    // does no harm because a reported key names no window.
    static void push_key(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        event.key.repeat = repeat;
        SDL_PushEvent(&event);
    }

    SdlBackend backend_;
};

TEST(SdlKeys, MapTheKeysTheShowAndDialogUse)
{
    // Both Enter keys give the same value. P and F12 stand for keys without a meaning of their
    // own: they become Key::other.
    const std::pair<SDL_Keycode, Key> cases[] = {
        {SDLK_ESCAPE, Key::escape}, {SDLK_PAUSE, Key::pause}, {SDLK_RETURN, Key::enter}, {SDLK_KP_ENTER, Key::enter},
        {SDLK_TAB, Key::tab},       {SDLK_SPACE, Key::space}, {SDLK_p, Key::other},      {SDLK_F12, Key::other},
    };
    for (const auto& [sdl_key, key] : cases) {
        EXPECT_EQ(key_for(sdl_key), key) << SDL_GetKeyName(sdl_key);
    }
}

TEST_F(SdlBackendTest, EventsOfOurWindowsAreReportedAsTheyHappen)
{
    // The first window is number 1. Number 0 is what the dialog reports itself as, as the close
    // event in the dialog test shows.
    const int window = open(64, 48);
    ASSERT_EQ(window, 1);
    push_key(SDLK_PAUSE, true);
    push_key(SDLK_PAUSE, true, KMOD_NONE, 1);  // auto-repeat
    push_key(SDLK_TAB, false, KMOD_LSHIFT);
    push_window_event(backend_.sdl_window(window), SDL_WINDOWEVENT_FOCUS_LOST);
    push_window_event(backend_.sdl_window(window), SDL_WINDOWEVENT_FOCUS_GAINED);
    push_window_event(backend_.sdl_window(window), SDL_WINDOWEVENT_EXPOSED);
    push_window_event(backend_.sdl_window(window), SDL_WINDOWEVENT_CLOSE);
    // Seven events go in and six reports come out, because the auto-repeat is dropped. The list is
    // compared whole, so reports of events that SDL queued itself while opening the window would
    // fail the test too.
    EXPECT_EQ(pump(), (std::vector<std::string>{"key 2 down", "key 4 up shift", "focus 1 lost", "focus 1 gained",
                                                "exposed 1", "close 1"}));
    backend_.close_window(window);
    EXPECT_EQ(backend_.sdl_window(window), nullptr);
}

TEST_F(SdlBackendTest, PointerOverTheDialogIsInItsClientPixels)
{
    const emulated::DialogModel model = settings_model();
    ASSERT_TRUE(backend_.open_dialog(model));
    // Opening the dialog is not the step that this test relies on to show it: the flag is checked
    // after drawing, so this call has to come first.
    backend_.draw_dialog(model);
    const DialogWindow* dialog = backend_.dialog();
    ASSERT_NE(dialog, nullptr);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(dialog->window(), &width, &height);
    EXPECT_EQ(width, model.window_width() * dialog->scale());
    EXPECT_EQ(height, model.window_height() * dialog->scale());
    EXPECT_EQ(SDL_GetWindowFlags(dialog->window()) & SDL_WINDOW_SHOWN, SDL_WINDOW_SHOWN) << "shown when drawn";

    const int s = dialog->scale();
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(dialog->window());
        event.button.button = SDL_BUTTON_LEFT;
        // The client area starts 3 pixels in and 14 down from the window's corner, before scaling.
        // At scale 2 the event is at (26, 68); divided by 2 that is (13, 34), and less the offset
        // it is the expected (10, 20).
        event.button.x = (3 + 10) * s;
        event.button.y = (14 + 20) * s;
        SDL_PushEvent(&event);
    }
    push_window_event(dialog->window(), SDL_WINDOWEVENT_CLOSE);
    // Press and release arrive as actions 1 and 2, both at the same unscaled place.
    EXPECT_EQ(pump(), (std::vector<std::string>{"pointer 10,20 1", "pointer 10,20 2", "close 0"}));
    backend_.close_dialog();
    EXPECT_EQ(backend_.dialog(), nullptr);
}

TEST(DialogScale, TheDialogIsAboutHalfAsWideAsTheScreen)
{
    struct Case {
        int width, height, scale;
    };
    // Width mostly decides: 640 / (2 * 220) is 1.45 and gives 1, 800 / 440 is 1.8 and gives 2. At
    // 3840 the quotient is 8.7 but 8 is wanted, so rounding to nearest does not describe the top
    // end. For 4000x200 height is the limit: scale 9 would make the dialog 540 high, while 2 makes
    // it 120. A screen smaller than the dialog still gets 1.
    const Case cases[] = {{640, 480, 1}, {800, 600, 2}, {1024, 768, 2}, {1280, 1024, 3},
                          {1920, 1080, 4}, {3840, 2160, 8}, {4000, 200, 2}, {100, 100, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DialogWindow::scale_for(220, 60, c.width, c.height), c.scale) << c.width << "x" << c.height;
    }
}

TEST_F(SdlBackendTest, ClientAreaIsWhereTheWindowIsNow)
{
    emulated::WindowRequest request;
    request.client = {30, 40, 320, 200};
    const int window = backend_.open_window(request);
    emulated::Rect area = backend_.client_area(window);
    EXPECT_EQ(area.width, 320);
    EXPECT_EQ(area.height, 200);
    // Resized through SDL and not through the backend, so client_area() has to ask the window for
    // its size; repeating the request would still give 320x200.
    SDL_SetWindowSize(backend_.sdl_window(window), 400, 300);
    area = backend_.client_area(window);
    EXPECT_EQ(area.width, 400);
    EXPECT_EQ(area.height, 300);
    // No window has number 99. An unknown number gives an area of zero width, not a failure.
    EXPECT_EQ(backend_.client_area(99).width, 0);
    backend_.close_window(window);
}

struct DepthCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    // Depths 15 and 16 both take two bytes per pixel but divide the bits differently, so the depth
    // cannot be worked out from the pixel size.
    int bits;
    uint32_t pixel;     // 0x102030 in the layout
    uint32_t expected;  // what the screen shows
};

class PresentedDepths : public SdlBackendTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(PresentedDepths, ShowTheColourOfTheirLayoutFittedBetweenBlackBars)
{
    const DepthCase& depth = GetParam();
    const int window = open(640, 256);
    // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, and 24 bits give 31 / 8 = 3.
    const int bytes = (depth.bits + 7) / 8;
    // Sixteen spare bytes follow each row, so code that took rows to be tightly packed would read
    // the wrong pixels. At 24 bits a row is 8 * 3 + 16 = 40 bytes.
    const int pitch = 8 * bytes + 16;
    // The light filler covers the row padding and everything around the square, so a read outside
    // the region shows up as a wrong colour or a bar that is not black.
    std::vector<uint8_t> memory(static_cast<size_t>(pitch) * 8, 0xEE);
    for (int y = 2; y < 6; ++y) {
        for (int x = 2; x < 6; ++x) {
            // Copies the first bytes of the integer, which are its low ones on a little-endian
            // machine: for Pack24 that is 30 20 10 in memory.
            std::memcpy(&memory[static_cast<size_t>(y) * pitch + x * bytes], &depth.pixel, bytes);
        }
    }
    // The region is exactly the 4x4 square written above. Fitted into 640x256 it grows 64 times to
    // 256x256, which leaves a bar 192 pixels wide on either side.
    backend_.present(window, {memory.data(), 8, 8, pitch, depth.bits}, {2, 2, 4, 4});
    const ScreenPresenter* shown = backend_.presenter(window);
    ASSERT_NE(shown, nullptr);
    const uint32_t middle = shown->shown_pixel(320, 128);
    for (int shift = 0; shift <= 16; shift += 8) {
        // The tolerance allows for channels that lost their low bits. In five bits 0x30 is stored
        // as 6, which comes back as 48 or 49 depending on how it is widened.
        EXPECT_NEAR(static_cast<int>((middle >> shift) & 0xFF), static_cast<int>((depth.expected >> shift) & 0xFF), 8)
            << "channel at bit " << shift << " of 0x" << std::hex << middle;
    }
    EXPECT_EQ(shown->shown_pixel(10, 128), 0u) << "a square region in a wide window has bars";
    EXPECT_EQ(shown->shown_pixel(630, 128), 0u);
    backend_.close_window(window);
}

// Each layout packs the same colour. For Rgb565 the channels are 2, 8 and 6, making 0x1106; for
// Rgb555 they are 2, 4 and 6, making 0x0886. The 0x07 in the 32-bit case must not affect the
// picture.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PresentedDepths,
    testing::Values(DepthCase{"Copy32HighByteIgnored", 32, 0x07102030, 0x102030},
                    DepthCase{"Pack24", 24, 0x102030, 0x102030},
                    DepthCase{"Rgb565", 16, (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3), 0x102030},
                    DepthCase{"Rgb555", 15, (0x10 >> 3) << 10 | (0x20 >> 3) << 5 | (0x30 >> 3), 0x102030}),
    [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST_F(SdlBackendTest, DesktopDepthFollowsTheTestSwitch)
{
    for (const auto& [value, bits] : {std::pair{"", 32}, std::pair{"24", 24}, std::pair{"16", 16},
                                      std::pair{"15", 15}, std::pair{"8", 32}}) {
        // Only the variable changes between rounds, so desktop() has to look at it on every call.
        // An empty value and the unsupported "8" both give 32.
        setenv("OMBRIX_SDL_DEPTH", value, 1);
        EXPECT_EQ(backend_.desktop().bits_per_pixel, bits) << value;
    }
    // The environment is shared by the whole process, so a value left behind would change the
    // depth later tests see.
    unsetenv("OMBRIX_SDL_DEPTH");
    EXPECT_GT(backend_.desktop().width, 0);
}

TEST_F(SdlBackendTest, MessageBoxWritesCaptionAndTextToStderr)
{
    testing::internal::CaptureStderr();
    backend_.show_message("Error", "BASS version 2.1 was not loaded");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: BASS version 2.1 was not loaded"), std::string::npos);
}

TEST(DialogFont, TheModelsBaseUnitsAreTheFontsMetrics)
{
    // The average width of A-Z and a-z with the column after each, rounded,
    // as dialog base units take it.
    const int letters_width =
        bitmap_font::text_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 1;  // the last column
    // Adding 26, half of the 52 letters, makes the integer division round to the nearest: a total
    // of 312 gives 6, and 338 gives 7.
    EXPECT_EQ((letters_width + 26) / 52, emulated::DialogModel::kBaseUnitX);
    EXPECT_EQ(bitmap_font::kLineHeight, emulated::DialogModel::kBaseUnitY);
    const emulated::DialogModel model = settings_model();
    for (const emulated::DialogControl& control : model.controls()) {
        SCOPED_TRACE(control.text);
        int needed = bitmap_font::text_width(control.text);
        if (control.kind == emulated::ControlKind::auto_check_box) {
            needed += 9 + 3;  // the square and the gap beside it
        }
        // A control's text must fit the rectangle the model gives it, so a wider font or a longer
        // label fails here, with the text named in the trace.
        EXPECT_LE(needed, control.rect.width);
        EXPECT_LE(bitmap_font::kLineHeight, control.rect.height);
    }
}

// The painted box shows its state: ink inside the square only when checked.
TEST(DialogPainter, PaintedSquareFollowsTheCheckState)
{
    emulated::DialogModel model = settings_model();
    const emulated::DialogControl* brighter = nullptr;
    for (const emulated::DialogControl& control : model.controls()) {
        brighter = control.id == IDC_BRIGHTER ? &control : brighter;
    }
    ASSERT_NE(brighter, nullptr);
    // A copy, so the measurements below do not depend on the pointer into the model once the model
    // is changed.
    const emulated::PixelRect rect = brighter->rect;
    // Control rectangles count from the client area, but the canvas starts at the window's outer
    // corner. These two offsets convert between them.
    const int left = emulated::DialogModel::kFrameWidth;
    const int top = left + emulated::DialogModel::kCaptionHeight;
    // Paints the model anew on every call, and holds it by reference, so the second call sees the
    // box that was checked in between.
    auto ink_in_square = [&] {
        const PaintedDialog canvas(model);
        int ink = 0;
        const int square_x = left + rect.x + rect.width - 9;  // square on the right of the box
        // The square is 9 pixels wide. Columns and rows 2 to 6 leave out two pixels on each side,
        // so the outline is not counted as ink; 25 pixels remain.
        for (int y = 2; y < 7; ++y) {
            for (int x = 2; x < 7; ++x) {
                ink += canvas.pixel(square_x + x, top + rect.y + y) == 0x000000;
            }
        }
        return ink;
    };
    EXPECT_EQ(ink_in_square(), 0);
    model.set_checked(IDC_BRIGHTER, true);
    EXPECT_GT(ink_in_square(), 5);
}

// The dotted focus rectangle keeps a pixel of space around its label: it
// neither covers nor touches the letters.
TEST(DialogPainter, TheFocusRectangleLeavesItsLabelWhole)
{
    for (const int id : {IDC_LOOP, IDC_BRIGHTER}) {
        SCOPED_TRACE(id);
        emulated::DialogModel model = settings_model();
        const PaintedDialog plain(model);  // nothing focused yet
        model.enable(id);
        // focus() is negative while nothing has the focus, so that is tested before it is used as
        // an index. The loop ends only when Tab reaches the control, so each id listed above must
        // be a tab stop.
        while (model.focus() < 0 || model.controls()[model.focus()].id != id) {
            model.key_down(emulated::DialogKey::tab, false);
        }
        const PaintedDialog focused(model);
        int dots = 0;
        // Stays one pixel away from every edge, so the neighbours looked at below are still on the
        // canvas.
        for (int y = 1; y + 1 < plain.height(); ++y) {
            for (int x = 1; x + 1 < plain.width(); ++x) {
                // Pixels that are the same in both pictures are passed over; what differs is taken
                // to be the focus rectangle's dots.
                if (plain.pixel(x, y) == focused.pixel(x, y)) {
                    continue;
                }
                ++dots;
                EXPECT_NE(plain.pixel(x, y), 0x000000u) << "a dot on the label at " << x << "," << y;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        EXPECT_NE(plain.pixel(x + dx, y + dy), 0x000000u) << "a dot touching the label at " << x << "," << y;
                    }
                }
            }
        }
        // Without this the test would pass if no rectangle were drawn at all.
        EXPECT_GT(dots, 20);
    }
}

}  // namespace
}  // namespace sdl
