// The audio library in tests: scripted version, stream and spectra, every
// call reported to the observer of calls as the real library reports it.
#include <algorithm>

#include "platform/fake/fake_state.h"

using calls::Argument;
using calls::Kind;
using calls::observed;
using fake::detail::state;

namespace {

// A transform over 2048 samples yields 1024 values, so a buffer must hold that many floats and a
// successful fetch returns 1024 * 4 = 4096.
constexpr DWORD kSpectrumBins = 1024;
constexpr DWORD kFetchFailed = 0xFFFFFFFFu;

// Every call after BASS_Free is a fault of the program.
void check_not_freed(const calls::Call& call)
{
    // Only records the fault. The call then goes on and answers from the state, which BASS_Free
    // has left uninitialised and without a stream.
    if (state().bass_freed) {
        calls::misuse(call, "after BASS_Free");
    }
}

bool is_stream(DWORD handle)
{
    // The stored stream is 0 before one is created and after BASS_Free, so without the first test
    // a handle of 0 would pass as valid.
    return handle != 0 && handle == state().stream;
}

BOOL when_initialised()
{
    return state().bass_initialised ? TRUE : FALSE;
}

}  // namespace

extern "C" {

DWORD WINAPI BASS_GetVersion(void)
{
    const calls::Call call = {"BASS_GetVersion", nullptr, {}};
    return observed<DWORD>(call, [&] {
        check_not_freed(call);
        // Answers without regard to BASS_Init, so a program may check the version first.
        return state().bass_version;
    });
}

BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid)
{
    const Argument arguments[] = {calls::number(device), calls::number(freq), calls::number(flags),
                                  calls::pointer(Kind::handle, window), calls::pointer(Kind::place, clsid)};
    const calls::Call call = {"BASS_Init", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        check_not_freed(call);
        // Succeeds whatever the arguments, also when repeated. It does not clear bass_freed, so
        // calls after a BASS_Free keep being reported.
        state().bass_initialised = true;
        return TRUE;
    });
}

HSTREAM WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    // `mem` decides what `file` is: a memory block, reported as a bare place, or a path, reported
    // as text.
    const Argument arguments[] = {calls::number(mem), calls::pointer(mem ? Kind::place : Kind::text, file),
                                  calls::number(offset), calls::number(length), calls::number(flags)};
    const calls::Call call = {"BASS_StreamCreateFile", nullptr, arguments};
    return observed<HSTREAM>(call, [&] {
        check_not_freed(call);
        // Before BASS_Init the result is 0. Afterwards it is the scripted handle, the same one
        // each time, and it is stored for is_stream to compare with; scripting 0 makes creation
        // fail.
        state().stream = state().bass_initialised ? state().stream_handle : 0;
        return state().stream;
    });
}

BOOL WINAPI BASS_SetVolume(DWORD volume)
{
    const Argument arguments[] = {calls::number(volume)};
    const calls::Call call = {"BASS_SetVolume", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        check_not_freed(call);
        return when_initialised();
    });
}

BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    const Argument arguments[] = {calls::number(handle), calls::number(restart)};
    const calls::Call call = {"BASS_ChannelPlay", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        check_not_freed(call);
        // `restart` is only reported; success depends on the handle alone.
        return is_stream(handle) ? TRUE : FALSE;
    });
}

DWORD WINAPI BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    const Argument arguments[] = {calls::number(handle), calls::pointer(Kind::place, buffer), calls::flags(length)};
    const calls::Call call = {"BASS_ChannelGetData", nullptr, arguments};
    return observed<DWORD>(call, [&] {
        check_not_freed(call);
        // `length` is a flag that selects the transform, not a byte count. A wrong handle or
        // another flag fails here, before the fetch is counted.
        if (!is_stream(handle) || length != BASS_DATA_FFT2048) {
            return kFetchFailed;
        }
        if (buffer == nullptr) {
            calls::misuse(call, "into no buffer");
            return kFetchFailed;
        }
        fake::detail::State& s = state();
        float* bins = static_cast<float*>(buffer);
        // Numbers successful fetches from 0; the fill function receives this number.
        const uint64_t fetch = s.fetches++;
        // Zeroed first, so a short spectrum leaves a silent rest: with 3 queued values, bins 3 to
        // 1023 stay 0. With no script at all, the whole result is silence.
        std::fill(bins, bins + kSpectrumBins, 0.0f);
        // A fill function takes precedence, and queued spectra then stay in the queue untouched.
        if (s.spectrum_fill) {
            s.spectrum_fill(fetch, bins);
        } else if (!s.spectrum_queue.empty()) {
            const std::vector<float>& next = s.spectrum_queue.front();
            std::copy_n(next.begin(), std::min<size_t>(next.size(), kSpectrumBins), bins);
            // Removed only after the copy, because `next` refers to the element in the queue.
            s.spectrum_queue.pop_front();
        }
        return kSpectrumBins * static_cast<DWORD>(sizeof(float));
    });
}

BOOL WINAPI BASS_ChannelStop(DWORD handle)
{
    const Argument arguments[] = {calls::number(handle)};
    const calls::Call call = {"BASS_ChannelStop", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        check_not_freed(call);
        return is_stream(handle) ? TRUE : FALSE;
    });
}

BOOL WINAPI BASS_Stop(void)
{
    const calls::Call call = {"BASS_Stop", nullptr, {}};
    return observed<BOOL>(call, [&] {
        check_not_freed(call);
        return when_initialised();
    });
}

BOOL WINAPI BASS_Free(void)
{
    const calls::Call call = {"BASS_Free", nullptr, {}};
    return observed<BOOL>(call, [&] {
        check_not_freed(call);
        // Read before the flag is cleared below, or the first BASS_Free would return FALSE too. A
        // second one is reported and does return FALSE.
        const BOOL result = when_initialised();
        state().bass_freed = true;
        state().bass_initialised = false;
        state().stream = 0;
        return result;
    });
}

}  // extern "C"

namespace fake {

void set_bass_version(DWORD version)
{
    state().bass_version = version;
}

void set_stream_handle(HSTREAM handle)
{
    // Takes effect at the next BASS_StreamCreateFile; a stream already open keeps its handle.
    state().stream_handle = handle;
}

void set_spectrum(std::function<void(uint64_t, float*)> fill)
{
    // Passing an empty function switches back to the queued spectra.
    state().spectrum_fill = std::move(fill);
}

// Adds behind spectra still waiting. Each successful fetch without a fill function uses up one, in
// order.
void queue_spectra(std::vector<std::vector<float>> spectra)
{
    for (std::vector<float>& spectrum : spectra) {
        state().spectrum_queue.push_back(std::move(spectrum));
    }
}

}  // namespace fake
