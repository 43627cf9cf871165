// The BASS calls and the output controls, over the library's one instance.
// Each call is reported to the observer of the platform's calls, if any.
#include "platform/api/bass_api.h"

#include "platform/bass/bass_output.h"
#include "platform/bass/library.h"
#include "platform/bass/spectrum/spectrum.h"
#include "platform/common/call_observer.h"

using bass::Library;

namespace {

// The DWORD form of -1, the failure result of BASS_ChannelGetData, whose successful result is a
// byte count.
constexpr DWORD kFailed = 0xFFFFFFFFu;

// Nothing may leave the library as an exception (out of memory, say): the
// call fails instead.
template <typename Result, typename Call>
Result guarded(Result failure, Call call) {
    // Callers hand in the value that means failure for their call, and it fixes the return type:
    // FALSE for the BOOL calls, 0 for a stream handle, kFailed for the data call.
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

BOOL as_bool(bool ok) { return ok ? TRUE : FALSE; }

}  // namespace

extern "C" {

BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid) {
    using namespace calls;
    // Only the device reaches the library; the rate, flags, window and GUID are here for the
    // observer.
    const Argument arguments[] = {number(device), number(freq), number(flags), pointer(Kind::handle, window),
                                  pointer(Kind::place, clsid)};
    return observed<BOOL>({"BASS_Init", nullptr, arguments}, [&] {
        return guarded(FALSE, [&] { return as_bool(Library::instance().init(device)); });
    });
}

HSTREAM WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags) {
    using namespace calls;
    // With `mem` set the pointer is the address of data, not a path, and must not be recorded as
    // text.
    const Argument arguments[] = {number(mem), pointer(mem ? Kind::place : Kind::text, file), number(offset),
                                  number(length), number(flags)};
    return observed<HSTREAM>({"BASS_StreamCreateFile", nullptr, arguments}, [&] {
        if (mem) return HSTREAM{0};  // only files are read
        return guarded(HSTREAM{0}, [&] {
            return Library::instance().create_stream(static_cast<const char*>(file), offset, length);
        });
    });
}

BOOL WINAPI BASS_SetVolume(DWORD volume) {
    const calls::Argument arguments[] = {calls::number(volume)};
    return calls::observed<BOOL>({"BASS_SetVolume", nullptr, arguments}, [&] {
        return guarded(FALSE, [&] { return as_bool(Library::instance().set_volume(volume)); });
    });
}

BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart) {
    const calls::Argument arguments[] = {calls::number(handle), calls::number(restart)};
    return calls::observed<BOOL>({"BASS_ChannelPlay", nullptr, arguments}, [&] {
        // Any nonzero BOOL asks for a restart, not just TRUE.
        return guarded(FALSE, [&] { return as_bool(Library::instance().play(handle, restart != FALSE)); });
    });
}

DWORD WINAPI BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
    const calls::Argument arguments[] = {calls::number(handle), calls::pointer(calls::Kind::place, buffer),
                                         calls::flags(length)};
    return calls::observed<DWORD>({"BASS_ChannelGetData", nullptr, arguments}, [&] {
        // `length` is a request code here rather than a buffer size: just the 2048-sample spectrum
        // is served, and the buffer must have room for bass::kSpectrumBins floats.
        if (length != BASS_DATA_FFT2048) return kFailed;
        return guarded(kFailed, [&] {
            if (!Library::instance().fetch_spectrum(handle, static_cast<float*>(buffer))) return kFailed;
            // The number of bytes written, one float per bin. The cast is needed because both
            // returns of the lambda must have the same type as kFailed.
            return DWORD(bass::kSpectrumBins * sizeof(float));
        });
    });
}

BOOL WINAPI BASS_ChannelStop(DWORD handle) {
    const calls::Argument arguments[] = {calls::number(handle)};
    return calls::observed<BOOL>({"BASS_ChannelStop", nullptr, arguments}, [&] {
        return guarded(FALSE, [&] { return as_bool(Library::instance().stop(handle)); });
    });
}

BOOL WINAPI BASS_Stop(void) {
    return calls::observed<BOOL>({"BASS_Stop", nullptr, {}}, [] {
        return guarded(FALSE, [] { return as_bool(Library::instance().stop_all()); });
    });
}

BOOL WINAPI BASS_Free(void) {
    return calls::observed<BOOL>({"BASS_Free", nullptr, {}}, [] {
        return guarded(FALSE, [] { return as_bool(Library::instance().free()); });
    });
}

}  // extern "C"

namespace bass {

// These controls go straight to the library: unlike the BASS calls they are not reported to the
// observer, and an exception would reach the caller.
void select_output(OutputKind kind) { Library::instance().select_output(kind); }

OutputKind active_output() { return Library::instance().active_output(); }

void virtual_set_time_ms(double ms) { Library::instance().set_virtual_time_ms(ms); }

void virtual_set_sink(SampleSink sink, void* user) { Library::instance().set_virtual_sink(sink, user); }

}  // namespace bass
