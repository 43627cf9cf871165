// One music stream: its decoder thread, its play state, and a history of what
// it has rendered, for the spectrum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bass/sample_ring.h"
#include "platform/bass/spectrum.h"
#include "platform/bass/threads.h"
#include "platform/bass/vorbis_source.h"

namespace bass {

constexpr size_t kRenderChunk = 4096;  // frames the mixer renders at a time

class Channel {
public:
    // Null when the decoder thread cannot start.
    static std::unique_ptr<Channel> start(std::unique_ptr<VorbisSource> source);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The rest is called with the mixer's lock held.

    // Plays on from where it was, or from the beginning with `restart`.
    void play(bool restart);
    // Silent from the next rendered frame on; the position is kept.
    void stop();

    // Adds the next `frames` (at most kRenderChunk) frames to `mix`
    // (interleaved stereo) for output frames first_frame..., and records
    // them in the history. `wait`: block for the decoder rather than let a
    // gap through.
    void render(float* mix, size_t frames, int64_t first_frame, bool wait);

    // Whether nothing of the stream is heard at output frame `frame`:
    // stopped, not started, or ended by then.
    bool silent_at(int64_t frame) const;

    // The kFftSize mono samples that the output rendered for this stream
    // just before output frame `end_frame`, oldest first.
    void copy_history(int64_t end_frame, float* mono) const;

    // How far back copy_history reaches.
    static constexpr size_t kHistoryFrames = 16384;

private:
    enum class State { stopped, playing, ended };

    explicit Channel(std::unique_ptr<VorbisSource> source);
    void decode_ahead();

    std::unique_ptr<VorbisSource> source_;
    SampleRing ring_;
    State state_ = State::stopped;
    int64_t ended_at_ = 0;  // output frame after the last one played
    std::unique_ptr<float[]> chunk_;    // kRenderChunk stereo frames
    std::unique_ptr<float[]> history_;  // mono, indexed by output frame modulo kHistoryFrames
    Thread decoder_;
};

}  // namespace bass
