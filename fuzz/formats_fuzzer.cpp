// Any bytes through the format detection and whichever format's reader it
// picks (MPEG audio, FLAC native and in Ogg, Ogg Opus, WAV, AIFF, Ogg
// Vorbis): opened from disk and decoded to its end (a bounded number of
// frames), rewound and read again; then the same bytes as a download that
// breaks off two thirds of the way, read as the decoder thread reads, with
// pauses while bytes are still to come.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bass/files/arriving_bytes.h"
#include "platform/bass/formats/open_music.h"

namespace {

constexpr size_t kReadFrames = 4096;
constexpr size_t kMostFramesDecoded = size_t(1) << 21;  // about 47 s at 44.1 kHz

std::string music_path;

void check_frames(const float* stereo, size_t frames) {
    for (size_t i = 0; i < 2 * frames; ++i) {
        if (!std::isfinite(stereo[i]) || std::fabs(stereo[i]) > 8.0f) __builtin_trap();
    }
}

void decode(bass::Source& source) {
    std::vector<float> stereo(2 * kReadFrames);
    size_t total = 0;
    while (total < kMostFramesDecoded) {
        const size_t frames = source.read(stereo.data(), kReadFrames);
        check_frames(stereo.data(), frames);
        if (frames == 0) break;
        total += frames;
    }
    source.rewind();
    check_frames(stereo.data(), source.read(stereo.data(), kReadFrames));
}

struct Download {
    const std::vector<unsigned char>* bytes = nullptr;
    bass::ArrivingFile* file = nullptr;
    unsigned char* target = nullptr;
    size_t given = 0;
    size_t piece = 0;
    size_t stop_at = 0;

    void give_up_to(size_t end) {
        end = std::min(end, stop_at);
        if (!target || end <= given) return;
        std::copy(bytes->begin() + long(given), bytes->begin() + long(end), target + given);
        file->add(uint32_t(end - given));
        given = end;
    }
} download;

void next_piece() {
    if (!download.target) {
        download.target = download.file->reserve(uint32_t(download.bytes->size()));
        if (!download.target) download.file->end();
    } else if (download.given >= download.stop_at) {
        download.file->end();
    } else {
        download.give_up_to(download.given + download.piece);
    }
}

void decode_downloading(const std::vector<unsigned char>& bytes) {
    bass::ArrivingFile file;
    file.expect("arriving", next_piece);
    download = Download{&bytes, &file, nullptr, 0, 1 + bytes.size() / 7, bytes.size() * 2 / 3};
    bass::OpenedSource opened = bass::open_arriving_music(file, 0, 0);
    if (!opened.source) return;
    std::vector<float> stereo(2 * kReadFrames);
    size_t total = 0;
    while (total < kMostFramesDecoded) {
        const size_t frames = opened.source->read(stereo.data(), kReadFrames);
        check_frames(stereo.data(), frames);
        total += frames;
        if (frames > 0) continue;
        if (!opened.source->waiting_for_bytes()) break;
        next_piece();  // what the download does while the decoder waits
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TMPDIR");
    music_path = std::string(folder ? folder : "/tmp") + "/ombrix-formats-fuzz-" + std::to_string(getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    FILE* file = std::fopen(music_path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bass::OpenedSource opened = bass::open_music(music_path.c_str(), 0, 0);
    if (opened.source) decode(*opened.source);
    opened.source.reset();
    std::remove(music_path.c_str());
    if (!bytes.empty()) decode_downloading(bytes);
    return 0;
}
