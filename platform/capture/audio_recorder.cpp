/*
 * Cuts a stream of stereo blocks to a chosen range of sample frames and writes it as raw samples.
 * Until start_at() names the first frame, receive() only keeps a sliding window of recent sound;
 * after that it passes blocks on to keep(), which does the writing. open() has to come before
 * start_at(), as keep() drops what it gets without a file.
 */
#include "platform/capture/audio_recorder.h"

#include <algorithm>
#include <unistd.h>

namespace capture {

namespace {

// Samples are handed over as the clock moves, so the first written frame's
// sound is never older than this.
constexpr size_t kRecentFrames = 4 * AudioRecorder::kSampleRate;

}  // namespace

AudioRecorder::~AudioRecorder()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool AudioRecorder::open(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "w+b");
    return file_ != nullptr;
}

void AudioRecorder::receive(const int16_t* stereo_samples, size_t frames)
{
    received_ += static_cast<int64_t>(frames);
    if (!recording_) {
        recent_.insert(recent_.end(), stereo_samples, stereo_samples + frames * 2);
        // Trimmed now and then rather than at every hand-over.
        if (recent_.size() > kRecentFrames * 4) {
            // The vector counts single samples, two to a frame: past 8 seconds (705,600 values) it
            // is cut back to the newest 4 seconds (352,800).
            recent_.erase(recent_.begin(), recent_.end() - kRecentFrames * 2);
        }
        return;
    }
    const size_t skipped = static_cast<size_t>(std::min<int64_t>(to_skip_, static_cast<int64_t>(frames)));
    to_skip_ -= static_cast<int64_t>(skipped);
    keep(stereo_samples + skipped * 2, frames - skipped);
}

void AudioRecorder::start_at(int64_t first)
{
    recording_ = true;
    const int64_t recent_first = received_ - static_cast<int64_t>(recent_.size() / 2);
    if (first >= received_) {
        to_skip_ = first - received_;
    } else {
        // Anything older than what was kept is lost; silence stands in for it.
        for (int64_t i = first; i < recent_first; ++i) {
            const int16_t silence[2] = {0, 0};
            keep(silence, 1);
        }
        // With 1000 frames received, the window starting at 400 and first at 600, from is 200 and
        // the last 400 frames are written.
        const int64_t from = std::max(first, recent_first) - recent_first;
        keep(recent_.data() + from * 2, static_cast<size_t>(received_ - recent_first - from));
    }
    recent_.clear();
    recent_.shrink_to_fit();
}

void AudioRecorder::keep(const int16_t* stereo_samples, size_t frames)
{
    if (file_ == nullptr || frames == 0) {
        return;
    }
    if (std::fwrite(stereo_samples, sizeof(int16_t) * 2, frames, file_) != frames) {
        failed_ = true;
    }
    kept_ += static_cast<int64_t>(frames);
}

bool AudioRecorder::finish(int64_t frames)
{
    if (file_ == nullptr) {
        return false;
    }
    const int16_t silence[2] = {0, 0};
    while (kept_ < frames && !failed_) {
        keep(silence, 1);
    }
    if (std::fflush(file_) != 0) {
        failed_ = true;
    }
    // The cut acts on the descriptor, so the flush has to come before it. A stereo frame takes 4
    // bytes.
    if (kept_ > frames && ftruncate(fileno(file_), frames * 4) != 0) {
        failed_ = true;
    }
    // fclose stands first so that it runs even when failed_ is already set.
    failed_ = std::fclose(file_) != 0 || failed_;
    file_ = nullptr;
    return !failed_;
}

}  // namespace capture
