/*
 * Encodes float samples to Ogg Vorbis and passes the finished pages to a callback. Samples go
 * through the encoder's analysis buffer into blocks, then packets, then pages, and drain moves
 * along whatever is ready after each chunk. encode_vorbis gathers the pages in memory, while
 * VorbisWriter sends them to a temporary file that is renamed at the end. Header pages leave
 * during construction; after that come the writes and then one finish, without which the stream
 * has no end.
 */
#include "make_music/vorbis_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kChunkFrames = 4096;  // frames handed to the encoder at a time

}  // namespace

VorbisEncoder::VorbisEncoder(const VorbisSettings& settings, PageSink sink)
    : sink_(std::move(sink)), channels_(settings.channels)
{
    vorbis_info_init(&info_);
    // A destructor does not run for an object whose constructor throws, so info_ is cleared here
    // by hand.
    if (settings.channels < 1 ||
        vorbis_encode_init_vbr(&info_, settings.channels, settings.sample_rate, settings.quality) != 0) {
        vorbis_info_clear(&info_);
        throw std::runtime_error("the Vorbis encoder does not accept " + std::to_string(settings.channels) +
                                 " channels at " + std::to_string(settings.sample_rate) + " Hz, quality " +
                                 std::to_string(settings.quality));
    }
    vorbis_comment_init(&comment_);
    for (const std::string& entry : settings.comments) {
        // Splits at the first '=', so "TITLE=a=b" gives the value "a=b". An entry without '='
        // becomes a tag with an empty value.
        const size_t equals = entry.find('=');
        const std::string tag = entry.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
        vorbis_comment_add_tag(&comment_, tag.c_str(), value.c_str());
    }
    // Each step builds on the one before: the analysis state on info_, the block on the analysis
    // state.
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, settings.serial);

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &identification);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    ogg_page page;
    // flush forces out pages that are not full, so the sound starts on a fresh page, as the Vorbis
    // mapping for Ogg requires. The sink is thus called before the constructor returns and must be
    // ready by then.
    while (ogg_stream_flush(&stream_, &page) != 0) {
        put(page);
    }
}

// Clears in the reverse order of setup. It does not end the stream; that is left to finish.
VorbisEncoder::~VorbisEncoder()
{
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
}

void VorbisEncoder::write(const float* const* planes, size_t frames)
{
    // 10000 frames go in as 4096, 4096 and 1808. With 0 frames the loop does not run, which
    // matters because a count of 0 would tell the encoder that the stream is over.
    for (size_t done = 0; done < frames; done += kChunkFrames) {
        const size_t count = std::min(kChunkFrames, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(count));
        for (int c = 0; c < channels_; ++c) {
            std::memcpy(buffer[c], planes[c] + done, count * sizeof(float));
        }
        vorbis_analysis_wrote(&dsp_, static_cast<int>(count));
        drain();
    }
}

void VorbisEncoder::finish()
{
    // A count of 0 marks the end of the sound, so the encoder releases its last blocks and marks
    // the last packet.
    vorbis_analysis_wrote(&dsp_, 0);
    drain();
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) {
        put(page);
    }
}

// Takes out all that is ready and keeps the rest for the next call: a chunk may complete no block
// at all, and pageout holds packets back until a page is worth sending.
void VorbisEncoder::drain()
{
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
        // No packet is asked for here because the bitrate step below hands the packets out.
        vorbis_analysis(&block_, nullptr);
        vorbis_bitrate_addblock(&block_);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
            ogg_stream_packetin(&stream_, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream_, &page) != 0) {
                put(page);
            }
        }
    }
}

// One page makes two sink calls, header then body. The bytes belong to the Ogg stream and may
// change with its next call, so a sink must copy or write them at once.
void VorbisEncoder::put(const ogg_page& page)
{
    sink_(page.header, static_cast<size_t>(page.header_len));
    sink_(page.body, static_cast<size_t>(page.body_len));
}

std::vector<unsigned char> encode_vorbis(const VorbisSettings& settings, size_t frames,
                                         const std::function<float(int channel, size_t frame)>& sample)
{
    std::vector<unsigned char> bytes;
    // The encoder comes before the planes, so a channel count below 1 throws before it is used as
    // a size.
    VorbisEncoder encoder(settings, [&](const unsigned char* data, size_t size) {
        bytes.insert(bytes.end(), data, data + size);
    });
    const int channels = settings.channels;
    std::vector<std::vector<float>> planes(static_cast<size_t>(channels), std::vector<float>(kChunkFrames));
    std::vector<const float*> pointers;
    for (const std::vector<float>& plane : planes) {
        pointers.push_back(plane.data());
    }
    for (size_t done = 0; done < frames; done += kChunkFrames) {
        const size_t count = std::min(kChunkFrames, frames - done);
        // sample is called channel by channel within a chunk, not frame by frame: up to 4096
        // frames of channel 0, then the same frames of channel 1.
        for (int c = 0; c < channels; ++c) {
            for (size_t i = 0; i < count; ++i) {
                planes[static_cast<size_t>(c)][i] = sample(c, done + i);
            }
        }
        encoder.write(pointers.data(), count);
    }
    encoder.finish();
    return bytes;
}

namespace {

std::FILE* create_part_file(const std::string& path)
{
    // Mode "wb" empties a part file left from an earlier run.
    std::FILE* file = std::fopen((path + ".part").c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot create " + path + ".part: " + std::strerror(errno));
    }
    return file;
}

VorbisSettings stereo_track(int sample_rate, float quality, const std::string& title)
{
    VorbisSettings settings;
    settings.channels = 2;
    settings.sample_rate = sample_rate;
    settings.quality = quality;
    settings.serial = 0x0B1C;
    settings.comments = {"TITLE=" + title, "ENCODER=ombrix-make-music"};
    return settings;
}

}  // namespace

// The encoder emits its header pages while file_ is still null, so they wait in headers_. This
// relies on encoder_ being declared last: the sink uses the other members, which must be set up
// first.
VorbisWriter::VorbisWriter(const std::string& path, int sample_rate, float quality, const std::string& title)
    : path_(path),
      encoder_(stereo_track(sample_rate, quality, title), [this](const unsigned char* data, size_t size) {
          if (file_ == nullptr) {
              headers_.insert(headers_.end(), data, data + size);
          } else {
              // A failed write is only remembered here; finish reports it.
              failed_ |= std::fwrite(data, 1, size, file_) != size;
          }
      })
{
    // The file is made once the encoder has accepted the settings; the header
    // pages it made meanwhile go first.
    file_ = create_part_file(path_);
    failed_ |= std::fwrite(headers_.data(), 1, headers_.size(), file_) != headers_.size();
    headers_.clear();
}

VorbisWriter::~VorbisWriter()
{
    // file_ is still set only if finish did not get as far as closing it, so a finished track is
    // left alone.
    if (file_ != nullptr) {
        std::fclose(file_);
        std::remove((path_ + ".part").c_str());
    }
}

void VorbisWriter::write(const std::vector<float>& left, const std::vector<float>& right)
{
    const float* planes[2] = {left.data(), right.data()};
    // The shorter side sets the number of frames; extra samples on the other are dropped.
    encoder_.write(planes, std::min(left.size(), right.size()));
}

void VorbisWriter::finish()
{
    encoder_.finish();
    // fclose writes out what is still buffered and can fail, so its result counts too. file_ is
    // reset before anything below can throw, or the destructor would close it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const std::string part = path_ + ".part";
    if (failed_ || !closed) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot write " + part);
    }
    // The final name appears only after everything has been written and closed, so path_ never
    // holds a half-written track.
    if (std::rename(part.c_str(), path_.c_str()) != 0) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot rename " + part + " to " + path_ + ": " + std::strerror(errno));
    }
}
