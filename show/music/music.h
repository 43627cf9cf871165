// The program's layer over the audio library.
#pragma once

#include "platform/api/bass_api.h"

constexpr DWORD kBassVersion = 0x10002;

struct Spectrum {
    float bins[1024];
};

extern Spectrum spectrum;

// False when the library has another version (after telling the user).
bool music_open(const char* file_name, HSTREAM* stream);
void music_mute();
void music_start(HSTREAM stream);
void fetch_spectrum(HSTREAM stream);
void music_stop(HSTREAM stream);
void music_restart(HSTREAM stream);
void music_close();
