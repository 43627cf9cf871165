/*
 * Wraps the BASS calls: music_open comes first and music_close last, with the stream handle kept
 * by the caller and the spectrum shared as a global.
 */
#include "show/music/music.h"

Spectrum spectrum;

namespace {

constexpr int kDevice = 1;
constexpr DWORD kSampleRate = 44100;

}  // namespace

bool music_open(const char* file_name, HSTREAM* stream)
{
    if (BASS_GetVersion() != kBassVersion) {
        MessageBoxA(nullptr, "BASS version 2.1 was not loaded", "Incorrect BASS.DLL", MB_OK);
        return false;
    }
    BASS_Init(kDevice, kSampleRate, 0, GetForegroundWindow(), nullptr);
    *stream = BASS_StreamCreateFile(FALSE, file_name, 0, 0, 0);
    return true;
}

void music_mute()
{
    BASS_SetVolume(0);
}

void music_start(HSTREAM stream)
{
    BASS_ChannelPlay(stream, FALSE);
}

void fetch_spectrum(HSTREAM stream)
{
    // A 2048-sample FFT yields 1024 floats, exactly filling the bins.
    BASS_ChannelGetData(stream, spectrum.bins, BASS_DATA_FFT2048);
}

void music_stop(HSTREAM stream)
{
    BASS_ChannelStop(stream);
}

void music_restart(HSTREAM stream)
{
    // TRUE rewinds to the beginning; music_start's FALSE continues from the current position.
    BASS_ChannelPlay(stream, TRUE);
}

void music_close()
{
    BASS_Stop();
    BASS_Free();
}
