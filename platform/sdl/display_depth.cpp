#include "platform/sdl/display_depth.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr DisplayDepth kDepth32 = {32, 4, 0xFF0000, 0x00FF00, 0x0000FF, SDL_PIXELFORMAT_RGB888};
constexpr DisplayDepth kDepth24 = {24, 3, 0xFF0000, 0x00FF00, 0x0000FF, SDL_PIXELFORMAT_BGR24};
constexpr DisplayDepth kDepth16 = {16, 2, 0xF800, 0x07E0, 0x001F, SDL_PIXELFORMAT_RGB565};
constexpr DisplayDepth kDepth15 = {15, 2, 0x7C00, 0x03E0, 0x001F, SDL_PIXELFORMAT_RGB555};

}  // namespace

const DisplayDepth& desktop_depth()
{
    const char* requested = std::getenv("OMBRIX_SDL_DEPTH");
    if (requested == nullptr || *requested == '\0') {
        return kDepth32;
    }
    const std::string_view bits = requested;
    if (bits == "32") {
        return kDepth32;
    }
    if (bits == "24") {
        return kDepth24;
    }
    if (bits == "16") {
        return kDepth16;
    }
    if (bits == "15") {
        return kDepth15;
    }
    static bool warned = false;
    if (!warned) {
        std::fprintf(stderr, "ombrix: OMBRIX_SDL_DEPTH=%s is not 32, 24, 16 or 15; using 32\n", requested);
        warned = true;
    }
    return kDepth32;
}

const DisplayDepth* mode_depth(DWORD bits)
{
    const DisplayDepth& desktop = desktop_depth();
    switch (bits) {
    case 32:
        return desktop.bits >= 32 ? &kDepth32 : nullptr;
    case 24:
        return desktop.bits >= 24 ? &kDepth24 : nullptr;
    case 16:
        return desktop.bits == 15 ? &kDepth15 : &kDepth16;
    default:
        return nullptr;
    }
}
