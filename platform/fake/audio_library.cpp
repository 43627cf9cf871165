// The audio library: scripted version, device and stream results, and one
// scripted spectrum per fetch.
#include <algorithm>

#include "platform/fake/fake_state.h"

using fake::detail::format;
using fake::detail::handle_name;
using fake::detail::log;
using fake::detail::logging;
using fake::detail::state;

namespace {

constexpr DWORD kSpectrumBins = 1024;
constexpr DWORD kFetchFailed = 0xFFFFFFFFu;

// Every call after BASS_Free is a fault of the program.
void check_not_freed(const char* call)
{
    if (state().bass.freed) {
        fake::detail::misuse(std::string(call) + " after BASS_Free");
    }
}

bool is_stream(DWORD handle)
{
    return handle != 0 && handle == state().stream;
}

}  // namespace

extern "C" {

DWORD WINAPI BASS_GetVersion(void)
{
    if (logging()) {
        log("BASS_GetVersion");
    }
    check_not_freed("BASS_GetVersion");
    return state().bass_version;
}

BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid)
{
    fake::detail::State& s = state();
    if (logging()) {
        log(format("BASS_Init(%d,%u,%u,", device, freq, flags) + handle_name(window) + "," + handle_name(clsid) +
            ")");
    }
    check_not_freed("BASS_Init");
    fake::BassRecord& record = s.bass;
    record.init_device = device;
    record.init_frequency = freq;
    record.init_flags = flags;
    record.init_window = window;
    record.init_clsid_null = clsid == nullptr;
    s.bass_initialised = s.bass_init_result != FALSE;
    return s.bass_init_result;
}

HSTREAM WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    fake::detail::State& s = state();
    const std::string name = mem || file == nullptr ? handle_name(file) : static_cast<const char*>(file);
    if (logging()) {
        log(format("BASS_StreamCreateFile(%d,", mem) + name + format(",%u,%u,%u)", offset, length, flags));
    }
    check_not_freed("BASS_StreamCreateFile");
    fake::BassRecord& record = s.bass;
    record.stream_mem = mem;
    record.stream_file = name;
    record.stream_offset = offset;
    record.stream_length = length;
    record.stream_flags = flags;
    if (!s.bass_initialised) {
        return 0;
    }
    s.stream = s.stream_handle;
    return s.stream;
}

BOOL WINAPI BASS_SetVolume(DWORD volume)
{
    if (logging()) {
        log(format("BASS_SetVolume(%u)", volume));
    }
    check_not_freed("BASS_SetVolume");
    return state().bass_initialised ? TRUE : FALSE;
}

BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    if (logging()) {
        log(format("BASS_ChannelPlay(%u,%d)", handle, restart));
    }
    check_not_freed("BASS_ChannelPlay");
    if (!is_stream(handle)) {
        return FALSE;
    }
    state().bass.playing = true;
    return TRUE;
}

DWORD WINAPI BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length)
{
    fake::detail::State& s = state();
    if (logging()) {
        log(format("BASS_ChannelGetData(%u,0x%X)", handle, length));
    }
    check_not_freed("BASS_ChannelGetData");
    if (!is_stream(handle) || length != BASS_DATA_FFT2048) {
        return kFetchFailed;
    }
    if (buffer == nullptr) {
        fake::detail::misuse("BASS_ChannelGetData into no buffer");
        return kFetchFailed;
    }
    float* bins = static_cast<float*>(buffer);
    const uint64_t fetch = s.bass.fetches++;
    if (s.spectrum_fill) {
        s.spectrum_fill(fetch, bins);
    } else if (!s.spectrum_queue.empty()) {
        const std::vector<float>& next = s.spectrum_queue.front();
        std::fill(bins, bins + kSpectrumBins, 0.0f);
        std::copy_n(next.begin(), std::min<size_t>(next.size(), kSpectrumBins), bins);
        s.spectrum_queue.pop_front();
    } else {
        std::fill(bins, bins + kSpectrumBins, 0.0f);
    }
    return kSpectrumBins * sizeof(float);
}

BOOL WINAPI BASS_ChannelStop(DWORD handle)
{
    if (logging()) {
        log(format("BASS_ChannelStop(%u)", handle));
    }
    check_not_freed("BASS_ChannelStop");
    if (!is_stream(handle)) {
        return FALSE;
    }
    state().bass.playing = false;
    return TRUE;
}

BOOL WINAPI BASS_Stop(void)
{
    if (logging()) {
        log("BASS_Stop");
    }
    check_not_freed("BASS_Stop");
    return state().bass_initialised ? TRUE : FALSE;
}

BOOL WINAPI BASS_Free(void)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("BASS_Free");
    }
    check_not_freed("BASS_Free");
    const BOOL result = s.bass_initialised ? TRUE : FALSE;
    s.bass.freed = true;
    s.bass.playing = false;
    s.bass_initialised = false;
    s.stream = 0;
    return result;
}

}  // extern "C"

namespace fake {

void set_bass_version(DWORD version)
{
    state().bass_version = version;
}

void set_bass_init_result(BOOL result)
{
    state().bass_init_result = result;
}

void set_stream_handle(HSTREAM handle)
{
    state().stream_handle = handle;
}

void set_spectrum(std::function<void(uint64_t, float*)> fill)
{
    state().spectrum_fill = std::move(fill);
}

void queue_spectra(std::vector<std::vector<float>> spectra)
{
    for (std::vector<float>& spectrum : spectra) {
        state().spectrum_queue.push_back(std::move(spectrum));
    }
}

const BassRecord& bass_record()
{
    return state().bass;
}

}  // namespace fake
