// The calls of the BASS 2.1 audio library that the show makes. These
// declarations are ours on every platform: platform/bass implements them, and
// on Windows the same library builds as BASS.dll with these exports.
#pragma once

#include "platform/api/win32_api.h"

#if defined(_WIN32) && defined(BASS_BUILDING_DLL)
#define BASS_API __declspec(dllexport)
#else
#define BASS_API
#endif

typedef DWORD HSTREAM;

// BASS_ChannelGetData length flag: 1024 magnitudes of a 2048-sample FFT.
constexpr DWORD BASS_DATA_FFT2048 = 0x80000002u;

extern "C" {

BASS_API DWORD WINAPI BASS_GetVersion(void);
BASS_API BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid);
BASS_API HSTREAM WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags);
BASS_API BOOL WINAPI BASS_SetVolume(DWORD volume);
BASS_API BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart);
BASS_API DWORD WINAPI BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BASS_API BOOL WINAPI BASS_ChannelStop(DWORD handle);
BASS_API BOOL WINAPI BASS_Stop(void);
BASS_API BOOL WINAPI BASS_Free(void);

}  // extern "C"
