// Decoding a minute of music in each format the audio library reads, on the
// calling thread (one core): the file opened by content and read to its end
// as the decoder thread reads it. The "audio_s" rate is seconds of music
// decoded per second: 100 means 100 times real time. The files are made
// once by ffmpeg (a chord and some noise, so the encoders have work).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bass/formats/open_music.h"

namespace {

constexpr double kSeconds = 60.0;

struct Format {
    const char* name;
    const char* options;
    const char* extension;
};

const Format kFormats[] = {
    {"mp3_44100_stereo_192k", "-ar 44100 -ac 2 -c:a libmp3lame -b:a 192k", "mp3"},
    {"mp2_48000_stereo_256k", "-ar 48000 -ac 2 -c:a mp2 -b:a 256k", "mp2"},
    {"ogg_vorbis_44100_stereo", "-ar 44100 -ac 2 -c:a libvorbis", "ogg"},
    {"ogg_opus_48000_stereo_128k", "-ar 48000 -ac 2 -c:a libopus -b:a 128k", "opus"},
    {"flac_44100_stereo_16bit", "-ar 44100 -ac 2 -c:a flac", "flac"},
    {"flac_96000_stereo_24bit", "-ar 96000 -ac 2 -c:a flac -sample_fmt s32", "flac"},
    {"wav_44100_stereo_s16", "-ar 44100 -ac 2 -c:a pcm_s16le", "wav"},
    {"wav_48000_stereo_s24", "-ar 48000 -ac 2 -c:a pcm_s24le", "wav"},
    {"aiff_44100_stereo_s16", "-ar 44100 -ac 2 -c:a pcm_s16be", "aiff"},
};

std::string make_minute(const Format& format) {
    const std::string path = "/tmp/bass_decode_bench_" + std::to_string(getpid()) + "_" + format.name + "." +
                             format.extension;
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i "
        "'aevalsrc=0.3*sin(2*PI*220*t)+0.2*sin(2*PI*277*t)+0.2*sin(2*PI*330*t)+0.05*(random(0)-0.5)|"
        "0.3*sin(2*PI*221*t)+0.2*sin(2*PI*440*t)+0.05*(random(1)-0.5):s=96000:d=60' " +
        std::string(format.options) + " '" + path + "'";
    if (std::system(command.c_str()) != 0) return {};
    return path;
}

void BM_DecodeMinute(benchmark::State& state, const Format* format) {
    const std::string path = make_minute(*format);
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    std::vector<float> stereo(2 * 4096);
    size_t frames = 0;
    for (auto _ : state) {
        bass::OpenedSource opened = bass::open_music(path.c_str(), 0, 0);
        if (!opened.source) {
            state.SkipWithError(opened.failure.c_str());
            break;
        }
        frames = 0;
        for (size_t got; (got = opened.source->read(stereo.data(), 4096)) > 0;) frames += got;
        benchmark::DoNotOptimize(stereo.data());
    }
    state.counters["audio_s"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames"] = double(frames);
    std::remove(path.c_str());
}

const bool registered = [] {
    for (const Format& format : kFormats) {
        benchmark::RegisterBenchmark((std::string("BM_DecodeMinute/") + format.name).c_str(), BM_DecodeMinute, &format)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
