/*
 * Encodes stereo sound to Ogg Vorbis and writes each page straight to a temporary file. The
 * constructor sets up the encoder and writes the header pages, write feeds in samples chunk by
 * chunk, and finish ends the stream and renames the file. drain runs after every chunk and carries
 * finished packets into pages. Write errors gather in failed_ and surface only in finish.
 */
#include "music/vorbis_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

VorbisWriter::VorbisWriter(const std::string& path, int sample_rate, float quality, const std::string& title)
    : path_(path)
{
    vorbis_info_init(&info_);
    // The settings are tried before the file is opened, so refused ones leave no part file behind.
    if (vorbis_encode_init_vbr(&info_, 2, sample_rate, quality) != 0) {
        vorbis_info_clear(&info_);
        throw std::runtime_error("the Vorbis encoder does not accept quality " + std::to_string(quality));
    }
    file_ = std::fopen((path_ + ".part").c_str(), "wb");
    if (file_ == nullptr) {
        // The destructor will not run after a throw from here, so info_ must be cleared first; the
        // other encoder states are not set up yet.
        vorbis_info_clear(&info_);
        throw std::runtime_error("cannot create " + path_ + ".part: " + std::strerror(errno));
    }
    vorbis_comment_init(&comment_);
    vorbis_comment_add_tag(&comment_, "TITLE", title.c_str());
    vorbis_comment_add_tag(&comment_, "ENCODER", "ombrix-make-music");
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, 0x0B1C);

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &identification);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    ogg_page page;
    // Forces the three header packets out, so the sound begins on a new page. put_page needs
    // file_, which is why the file is opened earlier.
    while (ogg_stream_flush(&stream_, &page) != 0) {
        put_page(page);
    }
}

VorbisWriter::~VorbisWriter()
{
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    // Still open means finish never closed it, so the incomplete part file is removed.
    if (file_ != nullptr) {
        std::fclose(file_);
        std::remove((path_ + ".part").c_str());
    }
}

void VorbisWriter::write(const std::vector<float>& left, const std::vector<float>& right)
{
    constexpr size_t kChunk = 4096;
    // left sets the number of frames, so right must hold at least as many. Empty input skips the
    // loop and so never passes the count 0 that ends the stream.
    for (size_t done = 0; done < left.size(); done += kChunk) {
        const size_t count = std::min(kChunk, left.size() - done);
        float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(count));
        std::memcpy(buffer[0], left.data() + done, count * sizeof(float));
        std::memcpy(buffer[1], right.data() + done, count * sizeof(float));
        vorbis_analysis_wrote(&dsp_, static_cast<int>(count));
        drain();
    }
}

void VorbisWriter::finish()
{
    // The 0 announces the end of the sound; drain then fetches the remaining blocks, and the flush
    // below sends the last page even if it is not full.
    vorbis_analysis_wrote(&dsp_, 0);
    drain();
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) {
        put_page(page);
    }
    // Closing writes out buffered data, so its failure counts as a write error. With file_ null,
    // the destructor leaves the file alone.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    const std::string part = path_ + ".part";
    if (failed_ || !closed) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot write " + part);
    }
    if (std::rename(part.c_str(), path_.c_str()) != 0) {
        std::remove(part.c_str());
        throw std::runtime_error("cannot rename " + part + " to " + path_ + ": " + std::strerror(errno));
    }
}

void VorbisWriter::drain()
{
    // Runs until the encoder needs more samples; incomplete blocks and pages stay inside for the
    // next call.
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
        vorbis_analysis(&block_, nullptr);
        vorbis_bitrate_addblock(&block_);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
            ogg_stream_packetin(&stream_, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream_, &page) != 0) {
                put_page(page);
            }
        }
    }
}

void VorbisWriter::put_page(const ogg_page& page)
{
    // |= keeps an earlier failure even when later writes succeed.
    failed_ |= std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file_) !=
               static_cast<size_t>(page.header_len);
    failed_ |= std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file_) != static_cast<size_t>(page.body_len);
}
