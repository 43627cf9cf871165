// Measures how late the spectrum the program reads follows a sound that
// reaches a source: tone bursts are played into the default sink (so they
// reach its monitor, what `--listen` captures), and the library's spectrum
// of a listening stream is read every millisecond. Each burst's latency is
// from the moment its first sample is played by the sink (the write time
// plus the playback stream's latency as the server reports it) to the first
// reading whose bin 55 (the burst's frequency) is above a tenth of the
// burst's full value. The show reads the spectrum once a frame: add up to a
// frame (17 ms at 60 fps) for what it sees.
// Usage: listen_latency [BURSTS]   (PULSE_SERVER etc. name the server)
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/api/bass_api.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/live/listen.h"
#include "platform/bass/files/music_file.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kRate = 44100;
constexpr int kBin = 55;                                  // one of the bins the show reads
constexpr double kFrequency = kBin * double(kRate) / 2048.0;  // at the bin's centre
constexpr float kAmplitude = 0.5f;                        // full value of the bin: 0.25
constexpr float kThreshold = 0.025f;
constexpr size_t kBlockFrames = kRate / 200;  // 5 ms written at a time
constexpr int kBurstMs = 100;
constexpr int kGapMs = 400;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int bursts = argc > 1 ? std::atoi(argv[1]) : 20;
    if (bursts < 1) {
        std::fprintf(stderr, "usage: listen_latency [BURSTS]\n");
        return 64;
    }
    // The player: a playback stream with a short buffer.
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, kRate, 2};
    pa_buffer_attr buffering;
    buffering.maxlength = uint32_t(-1);
    buffering.tlength = uint32_t(4 * kBlockFrames * 2 * sizeof(float));
    buffering.prebuf = uint32_t(-1);
    buffering.minreq = uint32_t(kBlockFrames * 2 * sizeof(float));
    buffering.fragsize = uint32_t(-1);
    int error = 0;
    pa_simple* player = pa_simple_new(nullptr, "listen_latency", PA_STREAM_PLAYBACK, nullptr, "bursts", &format,
                                      nullptr, &buffering, &error);
    if (!player) {
        std::fprintf(stderr, "listen_latency: no playback stream: %s\n", pa_strerror(error));
        return 69;
    }
    bass::report_music_failures("listen_latency");
    bass::listen_to("");
    if (!BASS_Init(-1, kRate, 0, nullptr, nullptr)) return 70;
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, "unused.ogg", 0, 0, 0);
    if (!stream || !BASS_ChannelPlay(stream, FALSE)) return 69;

    std::atomic<bool> done{false};
    std::vector<Clock::time_point> reached;  // when each burst's first sample is played
    std::atomic<int> started{0};
    std::thread playing([&] {
        std::vector<float> block(2 * kBlockFrames);
        const int blocks_per_burst = kBurstMs / 5;
        const int blocks_per_gap = kGapMs / 5;
        reached.resize(size_t(bursts));
        for (int burst = 0; burst < bursts; ++burst) {
            for (int i = 0; i < blocks_per_gap; ++i) {
                std::fill(block.begin(), block.end(), 0.0f);
                pa_simple_write(player, block.data(), block.size() * sizeof(float), &error);
            }
            int latency_error = 0;
            const pa_usec_t latency = pa_simple_get_latency(player, &latency_error);
            reached[size_t(burst)] = Clock::now() + std::chrono::microseconds(latency);
            started.store(burst + 1);
            for (int i = 0; i < blocks_per_burst; ++i) {
                for (size_t f = 0; f < kBlockFrames; ++f) {
                    const double t = double(size_t(i) * kBlockFrames + f) / kRate;
                    const float value = kAmplitude * float(std::sin(2.0 * M_PI * kFrequency * t));
                    block[2 * f] = block[2 * f + 1] = value;
                }
                pa_simple_write(player, block.data(), block.size() * sizeof(float), &error);
            }
        }
        for (int i = 0; i < kGapMs / 5; ++i) {
            std::fill(block.begin(), block.end(), 0.0f);
            pa_simple_write(player, block.data(), block.size() * sizeof(float), &error);
        }
        done.store(true);
    });

    std::vector<double> latencies;
    float bins[1024];
    int seen = 0;
    while (!done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int burst = started.load();
        if (burst == seen) continue;
        BASS_ChannelGetData(stream, bins, BASS_DATA_FFT2048);
        if (bins[kBin] > kThreshold) {
            const double late = ms_between(reached[size_t(burst - 1)], Clock::now());
            latencies.push_back(late);
            seen = burst;
        }
    }
    playing.join();
    pa_simple_free(player);
    BASS_Free();
    if (latencies.empty()) {
        std::fprintf(stderr, "listen_latency: no burst was seen in the spectrum\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("bursts seen: %zu of %d\n", latencies.size(), bursts);
    std::printf("latency ms: min %.1f  median %.1f  max %.1f\n", latencies.front(),
                latencies[latencies.size() / 2], latencies.back());
    return 0;
}
