/*
 * Copies a rectangle of surface pixels into a streaming texture and draws it, scaled and centred,
 * in a window. The renderer is made by the first present and kept until destruction; the texture
 * is kept too, and remade when the pixel format or the region's size changes. A present that gets
 * as far as showing its picture also updates the frame count and ticks that the statistics are
 * worked out from.
 */
#include "platform/sdl/screen_presenter.h"

#include <cstdio>
#include <cstdlib>

namespace sdl {

namespace {

// The SDL texture format of surface pixels of a depth.
Uint32 texture_format(int bits_per_pixel)
{
    // BGR24 names the order of bytes in memory, the other formats a packed value from its high
    // bits down, so on a little-endian machine BGR24 and RGB888 both store blue first.
    switch (bits_per_pixel) {
    case 24:
        return SDL_PIXELFORMAT_BGR24;
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 15:
        return SDL_PIXELFORMAT_RGB555;
    default:
        return SDL_PIXELFORMAT_RGB888;
    }
}

}  // namespace

ScreenPresenter::~ScreenPresenter()
{
    // Destroying a renderer also frees its textures, so the texture has to go first. The window is
    // not destroyed here.
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
}

void ScreenPresenter::present(const emulated::Pixels& pixels, const emulated::Rect& region)
{
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) {
            // A plain renderer is the fallback when none can wait for the vertical blank. If that
            // fails too, the next present tries again.
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
        }
        if (renderer_ == nullptr) {
            return;
        }
    }
    const Uint32 format = texture_format(pixels.bits_per_pixel);
    if (texture_ == nullptr || texture_format_ != format || texture_width_ != region.width ||
        texture_height_ != region.height) {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, region.width, region.height);
        texture_format_ = format;
        texture_width_ = region.width;
        texture_height_ = region.height;
        if (texture_ == nullptr) {
            return;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_, scaling_ == Scaling::smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    // Rounding up gives 15-bit pixels their two bytes: (15 + 7) / 8 = 2.
    const int bytes_per_pixel = (pixels.bits_per_pixel + 7) / 8;
    // The pitch is that of the whole surface, so SDL steps over the pixels beside the region from
    // one row to the next.
    SDL_UpdateTexture(texture_, nullptr,
                      pixels.data + static_cast<size_t>(region.y) * pixels.pitch +
                          static_cast<size_t>(region.x) * bytes_per_pixel,
                      pixels.pitch);
    // The largest size of the region's shape that fits the output, centred.
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_Rect destination = {0, 0, width, height};
    // Compares the two shapes by cross-multiplying, in 64 bits so the products cannot overflow. A
    // 640x480 region on a 1920x1080 output gives 921600 > 691200: the height is the limit, the
    // width becomes 1080 * 640 / 480 = 1440 and x is 240.
    if (static_cast<int64_t>(width) * region.height > static_cast<int64_t>(height) * region.width) {
        destination.w = static_cast<int>(static_cast<int64_t>(height) * region.width / region.height);
        destination.x = (width - destination.w) / 2;
    } else {
        destination.h = static_cast<int>(static_cast<int64_t>(width) * region.height / region.width);
        destination.y = (height - destination.h) / 2;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
    SDL_RenderPresent(renderer_);

    last_ticks_ = SDL_GetTicks64();
    if (frames_++ == 0) {
        // Timing starts after the first picture is shown, which leaves the making of the renderer
        // out of the rate.
        first_ticks_ = last_ticks_;
    }
}

void ScreenPresenter::report_statistics() const
{
    const char* wanted = std::getenv("OMBRIX_SDL_STATS");
    if (wanted == nullptr || *wanted == '\0' || frames_ == 0) {
        return;
    }
    const double seconds = static_cast<double>(last_ticks_ - first_ticks_) / 1000.0;
    // The time between the first and last frame spans one interval fewer than there are frames: 61
    // frames over 1 s are 60 per second. A single frame spans no time and gives 0.
    const double rate = seconds > 0 ? static_cast<double>(frames_ - 1) / seconds : 0.0;
    std::fprintf(stderr, "ombrix: %llu frames presented in %.1f s, %.1f frames per second\n",
                 static_cast<unsigned long long>(frames_), seconds, rate);
}

uint32_t ScreenPresenter::shown_pixel(int x, int y) const
{
    uint32_t pixel = 0;
    const SDL_Rect one = {x, y, 1, 1};
    if (renderer_ == nullptr || SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) {
        return 0;
    }
    return pixel & 0xFFFFFF;
}

}  // namespace sdl
