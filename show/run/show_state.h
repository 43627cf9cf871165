// The show's settings, its slide tables and the state of the frame loop.
#pragma once

#include <cstdint>

#include "platform/api/win32_api.h"

constexpr int kSlideCount = 18;
constexpr int kScrollShift = 6;  // one column per 64 ms of slide time
constexpr int32_t kFrameWidth = 1280;
constexpr int32_t kFrameHeight = 1024;
constexpr int32_t kShowLengthMs = 1095000;
constexpr uint32_t kRepeatPauseMs = 5000;
constexpr char kMusicFileName[] = "brumlin121004-skavremix.ogg";

struct ShowSettings {
    uint8_t fullscreen;
    uint8_t sound;
    uint8_t loop;
    uint8_t brighter;
};

struct SlideEntry {
    int32_t width;
    int32_t flag;
};

struct SlideCatalogue {
    SlideEntry rows[kSlideCount];
};

struct Playlist {
    SlideEntry slots[kSlideCount];
};

struct ShowState {
    int32_t current_slot;
    int32_t next_slot;
    uint32_t slide_start;
    uint32_t show_start;
    int32_t show_time;
    int32_t slide_time;
    bool running;
    uint8_t counter_overlay;
    float brightness;
};

extern ShowSettings show_settings;
extern ShowState show_state;
extern SlideCatalogue slide_catalogue;
extern Playlist playlist;

// The whole program: start-up, settings dialog, frame loop, shutdown.
// Returns the exit status.
int run_show(HINSTANCE instance);

void build_playlist();
void advance_slide();
