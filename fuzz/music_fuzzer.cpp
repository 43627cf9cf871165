// The music path on the virtual output: a file opened as the show opens its
// music, played with the spectrum fetched as the frame loop does, restarted,
// freed; then the same bytes as a download (as the web page's music arrives)
// that breaks off two thirds of the way; then the file decoded to its end.
// Inputs are Ogg files whose page checksums the fuzzer repairs first.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/ogg_repair.h"
#include "platform/api/bass_api.h"
#include "platform/bass/files/arriving_file.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/formats/vorbis_source.h"

namespace {

constexpr int kDevice = 1;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kFramesPlayed = 40;  // two thirds of a second of the show
constexpr int kFramesRestarted = 10;
constexpr size_t kReadFrames = 4096;
constexpr size_t kMostFramesDecoded = size_t(1) << 22;  // about 95 s at the output rate

std::string music_path;

void drop_sound(const int16_t*, size_t, void*) {}

// What leaves the library is finite and bounded (a full-scale sine gives 0.5).
void check_spectrum(const float* bins) {
    for (int i = 0; i < 1024; ++i) {
        if (!(bins[i] >= 0.0f && bins[i] <= 64.0f)) __builtin_trap();
    }
}

void play(double& clock_ms, HSTREAM stream, int frames) {
    float bins[1024];
    for (int i = 0; i < frames; ++i) {
        clock_ms += kFrameMs;
        bass::virtual_set_time_ms(clock_ms);
        if (BASS_ChannelGetData(stream, bins, BASS_DATA_FFT2048) == 4096) check_spectrum(bins);
    }
}

void play_stream(HSTREAM stream) {
    double clock_ms = 0.0;
    BASS_ChannelPlay(stream, FALSE);
    play(clock_ms, stream, kFramesPlayed);
    BASS_ChannelPlay(stream, TRUE);
    play(clock_ms, stream, kFramesRestarted);
    BASS_ChannelStop(stream);
}

// The bytes of the download, handed over a piece at each of the library's waits.
struct Download {
    const std::vector<unsigned char>* bytes = nullptr;
    unsigned char* target = nullptr;
    size_t given = 0;
    size_t piece = 0;

    void give_up_to(size_t end) {
        if (!target || end <= given) return;
        std::copy(bytes->begin() + long(given), bytes->begin() + long(end), target + given);
        bass::arriving_file_add(uint32_t(end - given));
        given = end;
    }
} download;

void next_piece() {
    if (!download.target) {
        download.target = bass::arriving_file_reserve(uint32_t(download.bytes->size()));
        if (!download.target) bass::arriving_file_end();
    } else if (download.given == download.bytes->size()) {
        bass::arriving_file_end();
    } else {
        download.give_up_to(std::min(download.bytes->size(), download.given + download.piece));
    }
}

void play_downloading(const std::vector<unsigned char>& bytes) {
    download = Download{&bytes, nullptr, 0, 1 + bytes.size() / 7};
    bass::expect_arriving_file("arriving.ogg", next_piece);
    BASS_Init(kDevice, 44100, 0, nullptr, nullptr);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, "arriving.ogg", 0, 0, 0);
    download.give_up_to(std::max(download.given, bytes.size() * 2 / 3));
    bass::arriving_file_end();
    if (stream) play_stream(stream);
    BASS_Stop();
    BASS_Free();
    bass::expect_arriving_file(nullptr, nullptr);
}

void decode_to_end() {
    bass::OpenedSource opened = bass::VorbisSource::open(music_path.c_str(), 0, 0);
    if (!opened.source) return;
    std::vector<float> stereo(2 * kReadFrames);
    size_t total = 0;
    while (total < kMostFramesDecoded) {
        const size_t frames = opened.source->read(stereo.data(), kReadFrames);
        if (frames == 0) break;
        for (size_t i = 0; i < 2 * frames; ++i) {
            if (!std::isfinite(stereo[i])) __builtin_trap();
        }
        total += frames;
    }
    opened.source->rewind();
    opened.source->read(stereo.data(), kReadFrames);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TMPDIR");
    music_path = std::string(folder ? folder : "/tmp") + "/ombrix-music-fuzz-" + std::to_string(getpid()) + ".ogg";
    bass::select_output(bass::OutputKind::virtual_clock);
    bass::virtual_set_sink(drop_sound, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    fuzz::repair_page_checksums(bytes);
    FILE* file = std::fopen(music_path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    BASS_Init(kDevice, 44100, 0, nullptr, nullptr);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, music_path.c_str(), 0, 0, 0);
    if (stream) play_stream(stream);
    BASS_Stop();
    BASS_Free();

    play_downloading(bytes);
    decode_to_end();
    std::remove(music_path.c_str());
    return 0;
}
