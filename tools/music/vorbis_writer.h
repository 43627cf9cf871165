// Encodes stereo sound into an Ogg Vorbis file with libvorbisenc.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

class VorbisWriter {
public:
    // Opens path + ".part" for writing; finish() renames it to path. Throws
    // std::runtime_error when the file cannot be made or the encoder refuses
    // the settings.
    VorbisWriter(const std::string& path, int sample_rate, float quality, const std::string& title);
    ~VorbisWriter();
    VorbisWriter(const VorbisWriter&) = delete;
    VorbisWriter& operator=(const VorbisWriter&) = delete;

    void write(const std::vector<float>& left, const std::vector<float>& right);

    // Ends the stream and moves the file into place. Throws on a write error.
    void finish();

private:
    void drain();
    void put_page(const ogg_page& page);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
};
