// BASS_ChannelGetData(BASS_DATA_FFT2048) as the show calls it once per frame,
// the FFT alone, and rendering on the virtual output.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/api/bass_api.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/spectrum/spectrum.h"
#include "tests/bass/ogg_writer.h"

namespace {

const std::string& music_path() {
    static const std::string path = [] {
        const std::string p = "/tmp/bass_bench_" + std::to_string(getpid()) + ".ogg";
        const size_t frames = 44100 * 20;
        bass_test::write_file(p, bass_test::encode_vorbis(2, 44100, frames, [](int c, size_t i) {
            const double t = double(i) / 44100.0;
            return float(0.4 * std::sin(2 * M_PI * 440.0 * t) + 0.3 * std::sin(2 * M_PI * (c ? 97.0 : 1234.0) * t));
        }));
        return p;
    }();
    return path;
}

// The library open on the virtual output with the music playing, at `ms`.
HSTREAM open_playing(double ms) {
    bass::select_output(bass::OutputKind::virtual_clock);
    BASS_Init(1, 44100, 0, nullptr, nullptr);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    BASS_ChannelPlay(stream, FALSE);
    bass::virtual_set_time_ms(ms);
    return stream;
}

void BM_SpectrumAnalyse(benchmark::State& state) {
    bass::SpectrumAnalyser analyser;
    std::vector<float> samples(bass::kFftSize), magnitudes(bass::kSpectrumBins);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(std::sin(0.1 * double(i)));
    for (auto _ : state) {
        analyser.analyse(samples.data(), magnitudes.data());
        benchmark::DoNotOptimize(magnitudes.data());
    }
}
BENCHMARK(BM_SpectrumAnalyse);

void BM_FetchSpectrumPlaying(benchmark::State& state) {
    const HSTREAM stream = open_playing(1000);
    float spectrum[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(BASS_ChannelGetData(stream, spectrum, BASS_DATA_FFT2048));
    }
    BASS_Free();
}
BENCHMARK(BM_FetchSpectrumPlaying);

void BM_FetchSpectrumStopped(benchmark::State& state) {
    const HSTREAM stream = open_playing(1000);
    BASS_ChannelStop(stream);
    float spectrum[1024];
    for (auto _ : state) {
        benchmark::DoNotOptimize(BASS_ChannelGetData(stream, spectrum, BASS_DATA_FFT2048));
    }
    BASS_Free();
}
BENCHMARK(BM_FetchSpectrumStopped);

// One frame of a 60 fps capture: the clock moves on 1000/60 ms (decoding on
// the stream's own thread, mixing), then the spectrum is fetched. Timed on
// the wall clock, since the decoding runs on another thread.
void BM_VirtualFrameAt60Fps(benchmark::State& state) {
    const HSTREAM stream = open_playing(0);
    float spectrum[1024];
    double now = 0.0, started = 0.0;
    for (auto _ : state) {
        now += 1000.0 / 60.0;
        if (now - started > 19000.0) {  // the music is 20 s long
            BASS_ChannelPlay(stream, TRUE);
            started = now;
        }
        bass::virtual_set_time_ms(now);
        benchmark::DoNotOptimize(BASS_ChannelGetData(stream, spectrum, BASS_DATA_FFT2048));
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
    BASS_Free();
}
BENCHMARK(BM_VirtualFrameAt60Fps)->UseRealTime();

}  // namespace
