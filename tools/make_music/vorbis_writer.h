// Ogg Vorbis encoding with libvorbisenc: one encoder for the music tool (which
// writes its track to a file) and the tests (which make short files in memory).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

struct VorbisSettings {
    int channels = 2;
    int sample_rate = 44100;
    float quality = 0.3f;                // -0.1 to 1
    int serial = 0;                      // the Ogg stream's serial number
    std::vector<std::string> comments;   // "TAG=value"
};

// Encodes planar float sound and hands out the Ogg pages as they are made:
// the three header packets first, each stream's last page marked as its end.
class VorbisEncoder {
public:
    using PageSink = std::function<void(const unsigned char* bytes, size_t size)>;

    // Throws std::runtime_error when the encoder refuses the settings.
    VorbisEncoder(const VorbisSettings& settings, PageSink sink);
    ~VorbisEncoder();
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    // planes: one array of `frames` samples (-1 to 1) per channel.
    void write(const float* const* planes, size_t frames);
    // Ends the stream; nothing may be written after it.
    void finish();

private:
    void drain();
    void put(const ogg_page& page);

    PageSink sink_;
    int channels_;
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
};

// A whole stream in memory; sample(channel, frame).
std::vector<unsigned char> encode_vorbis(const VorbisSettings& settings, size_t frames,
                                         const std::function<float(int channel, size_t frame)>& sample);

// A stereo Ogg Vorbis file, written as path + ".part" and moved into place
// by finish(); dropped if the writer goes away before.
class VorbisWriter {
public:
    // Throws std::runtime_error when the file cannot be made or the encoder
    // refuses the settings.
    VorbisWriter(const std::string& path, int sample_rate, float quality, const std::string& title);
    ~VorbisWriter();
    VorbisWriter(const VorbisWriter&) = delete;
    VorbisWriter& operator=(const VorbisWriter&) = delete;

    void write(const std::vector<float>& left, const std::vector<float>& right);

    // Ends the stream and moves the file into place. Throws on a write error.
    void finish();

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::vector<unsigned char> headers_;  // pages made before the file was
    VorbisEncoder encoder_;
};
