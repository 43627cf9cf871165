/*
 * Sums the channels chunk by chunk into a float buffer and turns the sum into int16 samples. The
 * counter rendered_ is the common clock: channels get it as the first frame of a chunk, and the
 * spectrum is looked up against it. The methods share one mutex, so a stream starts, stops or
 * changes only between whole render calls.
 */
#include "platform/bass/mixing/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/bass/outputs/output.h"

namespace bass {

Mixer::Mixer() : mix_(new float[2 * kRenderChunk]) {}

void Mixer::render(int16_t* stereo, size_t frames, bool wait) {
    Lock lock(mutex_);
    while (frames > 0) {
        const size_t chunk = std::min(frames, kRenderChunk);
        // Channels add to the buffer, so it must start from zero for each chunk.
        std::fill(mix_.get(), mix_.get() + 2 * chunk, 0.0f);
        for (auto& [handle, channel] : channels_) channel->render(mix_.get(), chunk, rendered_, wait);
        for (size_t i = 0; i < 2 * chunk; ++i) {
            // Clipped before the conversion, because several loud streams can sum beyond int16: a
            // sample of 1.0 at gain 1 gives 32768 and becomes 32767.
            const float value = std::clamp(mix_[i] * gain_ * 32768.0f, -32768.0f, 32767.0f);
            stereo[i] = static_cast<int16_t>(std::lrint(value));
        }
        rendered_ += int64_t(chunk);
        stereo += 2 * chunk;
        frames -= chunk;
    }
}

int64_t Mixer::rendered_frames() const {
    Lock lock(mutex_);
    return rendered_;
}

void Mixer::reset() {
    std::map<uint32_t, std::unique_ptr<Channel>> closing;
    {
        Lock lock(mutex_);
        closing.swap(channels_);
        gain_ = 1.0f;
        rendered_ = 0;
    }
    // The channels' decoder threads are joined here, outside the lock.
}

void Mixer::add(uint32_t handle, std::unique_ptr<Channel> channel) {
    Lock lock(mutex_);
    channels_[handle] = std::move(channel);
}

bool Mixer::play(uint32_t handle, bool restart) {
    Lock lock(mutex_);
    const auto found = channels_.find(handle);
    if (found == channels_.end()) return false;
    found->second->play(restart);
    return true;
}

bool Mixer::stop(uint32_t handle) {
    Lock lock(mutex_);
    const auto found = channels_.find(handle);
    if (found == channels_.end()) return false;
    found->second->stop();
    return true;
}

void Mixer::stop_all() {
    Lock lock(mutex_);
    for (auto& [handle, channel] : channels_) channel->stop();
}

void Mixer::set_volume(float gain) {
    Lock lock(mutex_);
    gain_ = gain;
}

bool Mixer::spectrum(uint32_t handle, const Output& output, float* magnitudes) {
    Lock lock(mutex_);
    const auto found = channels_.find(handle);
    if (found == channels_.end()) return false;
    const Channel& channel = *found->second;
    // The history reaches back kHistoryFrames from the last rendered frame.
    const int64_t oldest_end = rendered_ - int64_t(Channel::kHistoryFrames - kFftSize);
    // Early after a reset oldest_end is negative and 0 is the lower bound. The upper bound is
    // rendered_, as later frames have no history yet.
    const int64_t heard = std::clamp(output.heard_frames(rendered_), std::max<int64_t>(0, oldest_end), rendered_);
    // A known but silent stream still counts as success, so the caller gets zeros and true.
    if (channel.silent_at(heard)) {
        std::fill(magnitudes, magnitudes + kSpectrumBins, 0.0f);
        return true;
    }
    channel.copy_history(heard, window_samples_);
    analyser_.analyse(window_samples_, magnitudes);
    return true;
}

}  // namespace bass
