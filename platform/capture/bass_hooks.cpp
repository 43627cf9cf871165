// The audio library's calls that the trace shows. The program calls the
// library directly; the link (--wrap) routes these calls through here first.
#include "platform/api/bass_api.h"
#include "platform/capture/capture_backend.h"

extern "C" {

// Under the linker's --wrap, the __real_ names resolve to the library's own functions, and calls
// to the plain names land in the __wrap_ ones.
DWORD WINAPI __real_BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BOOL WINAPI __real_BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL WINAPI __real_BASS_ChannelStop(DWORD handle);

DWORD WINAPI __wrap_BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    const DWORD result = __real_BASS_ChannelGetData(handle, buffer, length);
    if (capture::TraceWriter* trace = capture::running_trace()) {
        // Read after the real call, which is what fills the buffer. Only this request is passed on
        // as float magnitudes; any other is traced with a null pointer.
        const bool spectrum = length == BASS_DATA_FFT2048 && buffer != nullptr;
        trace->spectrum(spectrum ? static_cast<const float*>(buffer) : nullptr);
    }
    return result;
}

BOOL WINAPI __wrap_BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    const BOOL result = __real_BASS_ChannelPlay(handle, restart);
    if (capture::TraceWriter* trace = capture::running_trace()) {
        // The extra text is a JSON member with its leading comma, so it can follow earlier
        // members.
        trace->call("BASS_ChannelPlay", result, restart ? ",\"restart\":true" : ",\"restart\":false");
    }
    return result;
}

BOOL WINAPI __wrap_BASS_ChannelStop(DWORD handle)
{
    const BOOL result = __real_BASS_ChannelStop(handle);
    if (capture::TraceWriter* trace = capture::running_trace()) {
        trace->call("BASS_ChannelStop", result);
    }
    return result;
}

}  // extern "C"
