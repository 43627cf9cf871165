// The BASS calls and the output controls, over the library's one instance.
#include "platform/api/bass_api.h"

#include "platform/bass/bass_output.h"
#include "platform/bass/library.h"
#include "platform/bass/spectrum.h"

using bass::Library;

namespace {

constexpr DWORD kFailed = 0xFFFFFFFFu;

}  // namespace

extern "C" {

BOOL WINAPI BASS_Init(int device, DWORD, DWORD, HWND, const GUID*) {
    return Library::instance().init(device) ? TRUE : FALSE;
}

HSTREAM WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD) {
    if (mem) return 0;  // only files are read
    return Library::instance().create_stream(static_cast<const char*>(file), offset, length);
}

BOOL WINAPI BASS_SetVolume(DWORD volume) { return Library::instance().set_volume(volume) ? TRUE : FALSE; }

BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart) {
    return Library::instance().play(handle, restart != FALSE) ? TRUE : FALSE;
}

DWORD WINAPI BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    if (length != BASS_DATA_FFT2048) return kFailed;
    if (!Library::instance().fetch_spectrum(handle, static_cast<float*>(buffer))) return kFailed;
    return DWORD(bass::kSpectrumBins * sizeof(float));
}

BOOL WINAPI BASS_ChannelStop(DWORD handle) { return Library::instance().stop(handle) ? TRUE : FALSE; }

BOOL WINAPI BASS_Stop(void) { return Library::instance().stop_all() ? TRUE : FALSE; }

BOOL WINAPI BASS_Free(void) { return Library::instance().free() ? TRUE : FALSE; }

}  // extern "C"

namespace bass {

void select_output(OutputKind kind) { Library::instance().select_output(kind); }

OutputKind active_output() { return Library::instance().active_output(); }

void virtual_set_time_ms(double ms) { Library::instance().set_virtual_time_ms(ms); }

void virtual_set_sink(SampleSink sink, void* user) { Library::instance().set_virtual_sink(sink, user); }

}  // namespace bass
