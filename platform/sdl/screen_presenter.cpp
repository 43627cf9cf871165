#include "platform/sdl/screen_presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct PresentStatistics {
    uint64_t frames = 0;
    uint64_t first_ticks = 0;
    uint64_t last_ticks = 0;
};

PresentStatistics statistics;

SDL_Renderer* renderer_for(HWND window)
{
    if (window->renderer == nullptr) {
        window->renderer = SDL_CreateRenderer(window->sdl_window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (window->renderer == nullptr) {
            window->renderer = SDL_CreateRenderer(window->sdl_window, -1, 0);
        }
    }
    return window->renderer;
}

SDL_Texture* texture_for(HWND window, const SurfaceMemory& memory)
{
    const Uint32 format = memory.depth().sdl_format;
    if (window->texture != nullptr && window->texture_format == format && window->texture_width == memory.width() &&
        window->texture_height == memory.height()) {
        return window->texture;
    }
    if (window->texture != nullptr) {
        SDL_DestroyTexture(window->texture);
    }
    window->texture =
        SDL_CreateTexture(window->renderer, format, SDL_TEXTUREACCESS_STREAMING, memory.width(), memory.height());
    window->texture_format = format;
    window->texture_width = memory.width();
    window->texture_height = memory.height();
    if (window->texture != nullptr) {
        SDL_SetTextureBlendMode(window->texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(window->texture, SDL_ScaleModeLinear);
    }
    return window->texture;
}

}  // namespace

void present_into(HWND window, const SurfaceMemory& memory, const SDL_Rect& source, const SDL_Rect& destination)
{
    SDL_Renderer* renderer = renderer_for(window);
    if (renderer == nullptr) {
        return;
    }
    SDL_Texture* texture = texture_for(window, memory);
    if (texture == nullptr) {
        return;
    }
    SDL_UpdateTexture(texture, nullptr, memory.pixels(), memory.pitch());
    // Window coordinates to output pixels, which differ on high-density screens.
    int window_width = 0;
    int window_height = 0;
    int output_width = 0;
    int output_height = 0;
    SDL_GetWindowSize(window->sdl_window, &window_width, &window_height);
    SDL_GetRendererOutputSize(renderer, &output_width, &output_height);
    SDL_Rect scaled = destination;
    if (window_width > 0 && window_height > 0) {
        scaled.x = destination.x * output_width / window_width;
        scaled.w = destination.w * output_width / window_width;
        scaled.y = destination.y * output_height / window_height;
        scaled.h = destination.h * output_height / window_height;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, &source, &scaled);
    SDL_RenderPresent(renderer);

    statistics.last_ticks = SDL_GetTicks64();
    if (statistics.frames++ == 0) {
        statistics.first_ticks = statistics.last_ticks;
    }
}

void present_fitted(HWND window, const SurfaceMemory& memory)
{
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->sdl_window, &width, &height);
    if (width <= 0 || height <= 0) {
        return;
    }
    // The largest size of the surface's shape that fits, centred.
    SDL_Rect destination = {0, 0, width, height};
    if (static_cast<int64_t>(width) * memory.height() > static_cast<int64_t>(height) * memory.width()) {
        destination.w = static_cast<int>(static_cast<int64_t>(height) * memory.width() / memory.height());
        destination.x = (width - destination.w) / 2;
    } else {
        destination.h = static_cast<int>(static_cast<int64_t>(width) * memory.height() / memory.width());
        destination.y = (height - destination.h) / 2;
    }
    present_into(window, memory, {0, 0, memory.width(), memory.height()}, destination);
}

void report_present_statistics()
{
    const char* wanted = std::getenv("OMBRIX_SDL_STATS");
    if (wanted == nullptr || *wanted == '\0' || statistics.frames == 0) {
        return;
    }
    const double seconds = static_cast<double>(statistics.last_ticks - statistics.first_ticks) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(statistics.frames - 1) / seconds : 0.0;
    std::fprintf(stderr, "ombrix: %llu frames presented in %.1f s, %.1f frames per second\n",
                 static_cast<unsigned long long>(statistics.frames), seconds, rate);
    statistics = {};
}
