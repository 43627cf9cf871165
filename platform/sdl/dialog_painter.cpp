/*
 * Draws a dialog model into a 32-bit SDL surface from back to front: the window frame and gradient
 * caption bar first, then the visible controls in model order. paint_dialog shifts each control's
 * rectangle from client to window pixels, clips the surface to it and calls the painter for its
 * kind. The clip rectangle is state kept in the surface, so the button and check box painters may
 * change it only because paint_dialog sets it again for the next control and clears it at the end.
 */
#include "platform/sdl/dialog_painter.h"

#include "platform/sdl/bitmap_font.h"

namespace sdl {

using emulated::ControlKind;
using emulated::DialogControl;
using emulated::DialogModel;
using emulated::PixelRect;

namespace {

constexpr int kFrameWidth = DialogModel::kFrameWidth;
constexpr int kCaptionHeight = DialogModel::kCaptionHeight;

// Colours reach SDL_FillRect as raw 0x00RRGGBB values without SDL_MapRGB, so they are right only
// for a canvas in that pixel layout.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kHighlight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDarkShadow = 0x404040;
constexpr uint32_t kBoxInterior = 0xFFFFFF;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kCaptionLeft = 0x0A246A;
constexpr uint32_t kCaptionRight = 0xA6CAF0;
constexpr uint32_t kCaptionText = 0xFFFFFF;

// Two bevels take 2 pixels from each side of the box, leaving 9 - 2 * 2 = 5, just what the check
// mark fills; another box size needs another mark.
constexpr int kBoxSize = 9;
constexpr int kBoxGap = 3;
constexpr int kFocusGap = 1;  // space between a focus rectangle and its label
constexpr DWORD kStaticAlignMask = 0x3;
constexpr DWORD kStaticRight = 0x2;

// A 5 x 5 check mark inside the box's interior.
constexpr const char* kCheckMark[] = {".....", "....#", "#..##", "####.", ".##.."};

void fill(SDL_Surface* canvas, const PixelRect& r, uint32_t color)
{
    const SDL_Rect rect = {r.x, r.y, r.width, r.height};
    SDL_FillRect(canvas, &rect, color);  // within the clip rectangle
}

void plot(SDL_Surface* canvas, int x, int y, uint32_t color)
{
    fill(canvas, {x, y, 1, 1}, color);
}

void clip(SDL_Surface* canvas, const PixelRect& r)
{
    const SDL_Rect rect = {r.x, r.y, r.width, r.height};
    SDL_SetClipRect(canvas, &rect);
}

// One-pixel bevel: top and left in one colour, bottom and right in another.
void bevel(SDL_Surface* canvas, const PixelRect& r, uint32_t top_left, uint32_t bottom_right)
{
    fill(canvas, {r.x, r.y, r.width, 1}, top_left);
    fill(canvas, {r.x, r.y, 1, r.height}, top_left);
    // Drawn after the top and left edges, so the top right and bottom left corners take this
    // second colour.
    fill(canvas, {r.x, r.y + r.height - 1, r.width, 1}, bottom_right);
    fill(canvas, {r.x + r.width - 1, r.y, 1, r.height}, bottom_right);
}

PixelRect inset(const PixelRect& r, int by)
{
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

void dotted_rect(SDL_Surface* canvas, const PixelRect& r)
{
    for (int x = r.x; x < r.x + r.width; x += 2) {
        plot(canvas, x, r.y, kText);
        plot(canvas, x, r.y + r.height - 1, kText);
    }
    for (int y = r.y; y < r.y + r.height; y += 2) {
        plot(canvas, r.x, y, kText);
        plot(canvas, r.x + r.width - 1, y, kText);
    }
}

void control_text(SDL_Surface* canvas, int x, int y, std::string_view text, bool enabled)
{
    if (enabled) {
        bitmap_font::draw_text(canvas, x, y, text, kText);
        return;
    }
    // Disabled text looks engraved: a light copy one pixel down and right, then the grey text over
    // it. In the reverse order the light copy would cover grey pixels.
    bitmap_font::draw_text(canvas, x + 1, y + 1, text, kHighlight);
    bitmap_font::draw_text(canvas, x, y, text, kShadow);
}

uint32_t blend(uint32_t from, uint32_t to, int step, int steps)
{
    uint32_t mixed = 0;
    // Each 8-bit channel is mixed on its own in signed arithmetic, as b - a may be negative. Red
    // from 0x0A to 0xA6 at step 50 of 100 gives 10 + 156 * 50 / 100 = 88. steps must not be zero;
    // the loop in paint_frame does not run for a zero width.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((from >> shift) & 0xFF);
        const int b = static_cast<int>((to >> shift) & 0xFF);
        mixed |= static_cast<uint32_t>(a + (b - a) * step / steps) << shift;
    }
    return mixed;
}

void paint_frame(SDL_Surface* canvas, int width, int height)
{
    fill(canvas, {0, 0, width, height}, kFace);
    bevel(canvas, {0, 0, width, height}, kFace, kDarkShadow);
    bevel(canvas, {1, 1, width - 2, height - 2}, kHighlight, kShadow);
    const int caption_width = width - 2 * kFrameWidth;
    for (int x = 0; x < caption_width; ++x) {
        // x ends at caption_width - 1, so the last column falls just short of kCaptionRight. The
        // bar is one row shorter than kCaptionHeight, which leaves a line of face colour beneath
        // it.
        fill(canvas, {kFrameWidth + x, kFrameWidth, 1, kCaptionHeight - 1},
             blend(kCaptionLeft, kCaptionRight, x, caption_width));
    }
}

void paint_push_button(SDL_Surface* canvas, const DialogControl& control, const PixelRect& rect, bool pushed,
                       bool focused)
{
    PixelRect face = rect;
    // The static edge uses up the outermost pixel, so bevels, label and focus rectangle are all
    // laid out in the smaller face.
    if (control.ex_style & WS_EX_STATICEDGE) {
        bevel(canvas, face, kShadow, kHighlight);
        face = inset(face, 1);
    }
    if (pushed) {
        bevel(canvas, face, kDarkShadow, kHighlight);
        bevel(canvas, inset(face, 1), kShadow, kFace);
    } else {
        bevel(canvas, face, kHighlight, kDarkShadow);
        bevel(canvas, inset(face, 1), kFace, kShadow);
    }
    const int shift = pushed ? 1 : 0;
    // On a face 50 wide, text of 31 pixels starts at (50 - 31) / 2 = 9, or at 10 when pushed, so
    // the label moves with the button.
    const int text_x = face.x + (face.width - bitmap_font::text_width(control.text)) / 2 + shift;
    const int text_y = face.y + (face.height - bitmap_font::kLineHeight) / 2 + shift;
    // Keeps a long label off the two bevel lines; the focus rectangle, inset by 3, still lies
    // inside this clip.
    clip(canvas, inset(face, 2));
    control_text(canvas, text_x, text_y, control.text, control.enabled());
    if (focused) {
        dotted_rect(canvas, inset(face, 3));
    }
}

void paint_check_box(SDL_Surface* canvas, const DialogControl& control, const PixelRect& rect, bool pushed,
                     bool focused)
{
    const int text_width = bitmap_font::text_width(control.text);
    PixelRect box = {rect.x, rect.y, kBoxSize, kBoxSize};
    int text_x = rect.x + kBoxSize + kBoxGap;
    if (control.box_on_right()) {
        box.x = rect.x + rect.width - kBoxSize;
        // Right-aligned text ends kBoxGap before the box: for a control at 10 that is 80 wide, the
        // box is at 81 and text of 30 pixels starts at 81 - 3 - 30 = 48. Otherwise the text starts
        // 2 pixels in, so that the focus rectangle around it begins exactly at the control's left
        // edge.
        text_x = control.text_right_aligned() ? box.x - kBoxGap - text_width : rect.x + kFocusGap + 1;
    }
    const bool enabled = control.enabled();
    bevel(canvas, box, kShadow, kHighlight);
    bevel(canvas, inset(box, 1), kDarkShadow, kFace);
    fill(canvas, inset(box, 2), enabled && !pushed ? kBoxInterior : kFace);
    if (control.checked) {
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                if (kCheckMark[y][x] == '#') {
                    plot(canvas, box.x + 2 + x, box.y + 2 + y, enabled ? kText : kShadow);
                }
            }
        }
    }
    // The label sits one row down, and the focus rectangle keeps a pixel of
    // space all round it, reaching below a control too low for that.
    control_text(canvas, text_x, rect.y + kFocusGap, control.text, enabled);
    if (focused) {
        const int around = kFocusGap + 1;
        SDL_SetClipRect(canvas, nullptr);
        dotted_rect(canvas,
                    {text_x - around, rect.y, text_width + 2 * around, bitmap_font::kLineHeight + 2 * around - 1});
    }
}

void paint_static(SDL_Surface* canvas, const DialogControl& control, const PixelRect& rect)
{
    const int text_width = bitmap_font::text_width(control.text);
    int text_x = rect.x;
    // The masked bits hold one alignment value, not separate flags, hence the comparison; anything
    // but centre or right stays at the left. Text wider than the control gets a start to the left
    // of it here and is cut by the clip.
    if ((control.style & kStaticAlignMask) == SS_CENTER) {
        text_x = rect.x + (rect.width - text_width) / 2;
    } else if ((control.style & kStaticAlignMask) == kStaticRight) {
        text_x = rect.x + rect.width - text_width;
    }
    control_text(canvas, text_x, rect.y, control.text, control.enabled());
}

}  // namespace

void paint_dialog(SDL_Surface* canvas, const DialogModel& model, std::string_view caption)
{
    SDL_SetClipRect(canvas, nullptr);
    paint_frame(canvas, canvas->w, canvas->h);
    // Cuts a long caption at the ends of the bar instead of letting it run over the frame.
    clip(canvas, {kFrameWidth, kFrameWidth, canvas->w - 2 * kFrameWidth, kCaptionHeight - 1});
    bitmap_font::draw_text(canvas, kFrameWidth + 2, kFrameWidth, caption, kCaptionText);
    const PixelRect client = {kFrameWidth, kFrameWidth + kCaptionHeight, model.width(), model.height()};
    const int pushed = model.pushed();
    for (size_t i = 0; i < model.controls().size(); ++i) {
        const DialogControl& control = model.controls()[i];
        if (!control.visible()) {
            continue;
        }
        const PixelRect rect = {client.x + control.rect.x, client.y + control.rect.y, control.rect.width,
                                control.rect.height};
        clip(canvas, rect);
        const bool is_pushed = pushed == static_cast<int>(i);
        const bool focused = model.focus() == static_cast<int>(i);
        switch (control.kind) {
        case ControlKind::push_button:
            paint_push_button(canvas, control, rect, is_pushed, focused);
            break;
        case ControlKind::auto_check_box:
            paint_check_box(canvas, control, rect, is_pushed, focused);
            break;
        case ControlKind::static_text:
            paint_static(canvas, control, rect);
            break;
        }
    }
    SDL_SetClipRect(canvas, nullptr);
}

}  // namespace sdl
