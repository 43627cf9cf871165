// One music stream: its decoder, its play state, the resampling to the output
// rate, and a history of what it has played at its own rate, for the
// spectrum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bass/mixing/decoder.h"
#include "platform/bass/mixing/linear_resampler.h"
#include "platform/bass/spectrum/spectrum.h"
#include "platform/bass/formats/source.h"

namespace bass {

constexpr size_t kRenderChunk = 4096;  // frames the mixer renders at a time

class Channel {
public:
    // Null when the decoder cannot start.
    static std::unique_ptr<Channel> start(std::unique_ptr<Source> source);
    // Over a decoder of another kind (a live capture, live/), at its rate.
    static std::unique_ptr<Channel> start(unsigned source_rate, std::unique_ptr<Decoder> decoder);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // The rest is called with the mixer's lock held.

    // Plays on from where it was, or from the beginning with `restart`.
    void play(bool restart);
    // Silent from the next rendered frame on; the position is kept.
    void stop();

    // Adds the next `frames` (at most kRenderChunk) frames to `mix`
    // (interleaved stereo at the output rate) for output frames
    // first_frame..., and records what they played in the history. `wait`:
    // block for the decoder rather than let a gap through.
    void render(float* mix, size_t frames, int64_t first_frame, bool wait);

    // Whether nothing of the stream is heard at output frame `frame`:
    // stopped, not started, or ended by then.
    bool silent_at(int64_t frame) const;

    // The kFftSize mono samples, at the stream's own rate, that the stream
    // played up to output frame `end_frame` (not included), oldest first.
    // Where it was silent (stopped, not started, ended, a gap) the history
    // holds silence for that time.
    void copy_history(int64_t end_frame, float* mono) const;

    // How far back copy_history reaches, in output frames.
    static constexpr size_t kHistoryFrames = 16384;

private:
    enum class State { stopped, playing, ended };

    Channel(unsigned source_rate, std::unique_ptr<Decoder> decoder);
    // Resamples ring frames into chunk_ for output frames first_frame...;
    // returns how many it could make.
    size_t resample(size_t frames, int64_t first_frame, bool wait);
    // Output frames that play nothing: silence for their time in the history.
    void record_silence(size_t frames, int64_t first_frame);

    std::unique_ptr<Decoder> decoder_;  // stereo frames at the source rate
    LinearResampler resampler_;
    State state_ = State::stopped;
    int64_t ended_at_ = 0;  // output frame after the last one played
    std::unique_ptr<float[]> chunk_;  // kRenderChunk stereo frames at the output rate
    std::unique_ptr<size_t[]> consumed_at_;  // kRenderChunk, from the resampler

    // Source frames taken from the decoder and not yet resampled.
    std::unique_ptr<float[]> pending_;
    size_t pending_frames_ = 0;
    size_t pending_used_ = 0;

    // The history: every source frame played, as mono, and silence at the
    // source rate for the output frames that played nothing, one after the
    // other. history_end_ counts the samples written so far; the last
    // history_mask_ + 1 of them are kept.
    std::unique_ptr<float[]> history_;
    size_t history_mask_;
    int64_t history_end_ = 0;
    double silence_owed_ = 0.0;  // source frames of silence not yet written
    double source_frames_per_output_frame_;
    // For each of the last kHistoryFrames output frames: history_end_ after it.
    std::unique_ptr<int64_t[]> history_end_at_;
};

}  // namespace bass
