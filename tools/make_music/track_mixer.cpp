/*
 * Turns a score into stereo blocks and hands them to a sink in playing order. Worker threads each
 * claim a block number, render the notes that start in it and leave the result in a map under a
 * mutex. The calling thread takes the blocks out in order, adds the ring-out carried over from the
 * block before, runs the echo and the limiter, and calls the sink. The echo and the carried tails
 * depend on what came earlier, so that part stays on one thread. A window on how far rendering may
 * run ahead of mixing bounds the memory in use.
 */
#include "make_music/track_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numbers>
#include <thread>

#include "make_music/dsp.h"
#include "make_music/voices.h"

namespace {

constexpr size_t kBlockFrames = kSampleRate * 8;
// Samples that reach beyond the block plus this tail are cut off in render_block().
constexpr size_t kTailFrames = kSampleRate * 4;  // the longest ring-out of a note started in a block

double instrument_level(Instrument instrument)
{
    switch (instrument) {
    case Instrument::Kick: return 0.32;
    case Instrument::Snare: return 0.4;
    case Instrument::Rim: return 0.2;
    case Instrument::ClosedHat: return 0.5;
    case Instrument::OpenHat: return 0.26;
    case Instrument::Crash: return 0.14;
    case Instrument::Shaker: return 0.85;
    case Instrument::Bass: return 0.32;
    case Instrument::Skank: return 0.3;
    case Instrument::Organ: return 0.3;
    case Instrument::Horn: return 0.16;
    }
    // Reached only by a value outside the enum. Leaving out a default case lets compilers warn
    // about an instrument without a level.
    return 0.0;
}

// The notes that start within one block, rendered into dry and echo buses
// that run on past the block's end by the tail.
struct RenderedBlock {
    std::vector<float> left, right, echo_left, echo_right;
};

RenderedBlock render_block(const Score& score, size_t block)
{
    const size_t frames = kBlockFrames + kTailFrames;
    RenderedBlock out{std::vector<float>(frames), std::vector<float>(frames), std::vector<float>(frames),
                      std::vector<float>(frames)};
    const double begin = double(block * kBlockFrames) / kSampleRate;
    const double end = double((block + 1) * kBlockFrames) / kSampleRate;
    // The binary search relies on the notes being sorted by start. The range includes begin and
    // excludes end, so a note at exactly 8.0 s belongs to block 1 alone.
    auto note = std::lower_bound(score.notes.begin(), score.notes.end(), begin,
                                 [](const Note& n, double t) { return n.start < t; });
    for (; note != score.notes.end() && note->start < end; ++note) {
        const std::vector<float> samples = render_note(*note);
        // Position inside this block: at 44.1 kHz a note at 9.5 s is frame 418950, less 352800 for
        // block 1, which gives 66150.
        const auto offset = static_cast<size_t>(std::llround(note->start * kSampleRate)) - block * kBlockFrames;
        // Constant-power panning.
        const double angle = (note->pan + 1.0) * std::numbers::pi / 4.0;
        const double level = instrument_level(note->instrument);
        const auto gain_left = static_cast<float>(level * std::cos(angle) * std::numbers::sqrt2);
        const auto gain_right = static_cast<float>(level * std::sin(angle) * std::numbers::sqrt2);
        // The inner min keeps the unsigned subtraction from wrapping if offset lies past the
        // buffer.
        const size_t count = std::min(samples.size(), frames - std::min(frames, offset));
        for (size_t i = 0; i < count; ++i) {
            out.left[offset + i] += samples[i] * gain_left;
            out.right[offset + i] += samples[i] * gain_right;
        }
        if (note->echo) {
            for (size_t i = 0; i < count; ++i) {
                out.echo_left[offset + i] += samples[i] * gain_left;
                out.echo_right[offset + i] += samples[i] * gain_right;
            }
        }
    }
    return out;
}

// A ping-pong echo of three eighths at 150 beats per minute, darker with
// every repeat.
class Echo {
public:
    Echo() : left_(kDelay, 0.0f), right_(kDelay, 0.0f)
    {
        tone_left_.set(Biquad::Kind::LowPass, 2200.0, 0.7, kSampleRate);
        tone_right_.set(Biquad::Kind::LowPass, 2200.0, 0.7, kSampleRate);
    }

    void process(float in_left, float in_right, float& out_left, float& out_right)
    {
        // Read before the slot is overwritten: it holds what was stored kDelay frames ago.
        const float delayed_left = left_[position_], delayed_right = right_[position_];
        // New input enters the left line only, as mono, and the right line is fed from the left.
        // Before filtering, a hit returns left at 0.7, right at 0.35, then left at 0.175.
        left_[position_] = static_cast<float>(tone_left_.process(in_left + in_right + kFeedback * delayed_right));
        right_[position_] = static_cast<float>(tone_right_.process(kFeedback * delayed_left));
        position_ = (position_ + 1) % kDelay;
        out_left = delayed_left * kWet;
        out_right = delayed_right * kWet;
    }

private:
    // 0.6 s, or three eighths of 0.2 s. It is not derived from kBeatsPerMinute, so a tempo change
    // must be repeated here.
    static constexpr size_t kDelay = kSampleRate * 6 / 10;
    static constexpr float kFeedback = 0.5f;
    static constexpr float kWet = 0.7f;
    std::vector<float> left_, right_;
    Biquad tone_left_, tone_right_;
    size_t position_ = 0;
};

// The whole mix before the limiter.
constexpr float kMasterGain = 1.3f;

float limit(float x)
{
    // Linear up to the knee, then a soft curve that never passes the
    // ceiling. The ceiling leaves the encoder room to overshoot without
    // reaching full scale.
    constexpr float kKnee = 0.5f;
    constexpr float kCeiling = 0.7f;
    const float magnitude = std::abs(x);
    if (magnitude <= kKnee) {
        return x;
    }
    // The curve leaves the knee with slope 1, so there is no kink. An input of 0.7 gives over = 1
    // and comes out near 0.65.
    const float over = (magnitude - kKnee) / (kCeiling - kKnee);
    return std::copysign(kKnee + (kCeiling - kKnee) * std::tanh(over), x);
}

}  // namespace

void mix_score(const Score& score, int threads, const BlockSink& sink)
{
    const auto total_frames = static_cast<size_t>(std::ceil(score.seconds * kSampleRate));
    // Rounds up, so 20 s makes three blocks, the last one 4 s long. An empty score makes none, and
    // the sink is not called.
    const size_t blocks = (total_frames + kBlockFrames - 1) / kBlockFrames;
    // Four threads may work up to five blocks ahead, counted from the next one to mix.
    const size_t ahead = static_cast<size_t>(std::max(1, threads)) + 1;

    std::mutex mutex;
    std::condition_variable changed;
    std::map<size_t, RenderedBlock> ready;
    size_t next_to_render = 0;
    size_t next_to_mix = 0;

    auto worker = [&] {
        while (true) {
            size_t block = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next_to_render >= blocks || next_to_render < next_to_mix + ahead; });
                if (next_to_render >= blocks) {
                    return;
                }
                block = next_to_render++;
            }
            // Rendered outside the lock so that the workers can run in parallel.
            RenderedBlock rendered = render_block(score, block);
            {
                std::lock_guard lock(mutex);
                ready.emplace(block, std::move(rendered));
            }
            // Workers and mixer wait on the same condition variable for different things, so
            // waking just one could pick the wrong thread.
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < std::max(1, threads); ++i) {
        workers.emplace_back(worker);
    }

    Echo echo;
    std::vector<float> carry_left(kTailFrames), carry_right(kTailFrames);
    std::vector<float> carry_echo_left(kTailFrames), carry_echo_right(kTailFrames);
    for (size_t block = 0; block < blocks; ++block) {
        RenderedBlock rendered;
        {
            std::unique_lock lock(mutex);
            // Blocks can finish out of order; a later one stays in the map until its turn.
            changed.wait(lock, [&] { return ready.count(block) != 0; });
            rendered = std::move(ready[block]);
            ready.erase(block);
            // Moving the window on lets a waiting worker claim another block.
            next_to_mix = block + 1;
        }
        changed.notify_all();

        for (size_t i = 0; i < kTailFrames; ++i) {
            rendered.left[i] += carry_left[i];
            rendered.right[i] += carry_right[i];
            rendered.echo_left[i] += carry_echo_left[i];
            rendered.echo_right[i] += carry_echo_right[i];
        }
        // What lies past the block's end is kept for the next block. After the last block it is
        // dropped, so score.seconds has to cover the final ring-out.
        std::copy(rendered.left.begin() + kBlockFrames, rendered.left.end(), carry_left.begin());
        std::copy(rendered.right.begin() + kBlockFrames, rendered.right.end(), carry_right.begin());
        std::copy(rendered.echo_left.begin() + kBlockFrames, rendered.echo_left.end(), carry_echo_left.begin());
        std::copy(rendered.echo_right.begin() + kBlockFrames, rendered.echo_right.end(), carry_echo_right.begin());

        const size_t frames = std::min(kBlockFrames, total_frames - block * kBlockFrames);
        std::vector<float> left(frames), right(frames);
        for (size_t i = 0; i < frames; ++i) {
            float wet_left = 0.0f, wet_right = 0.0f;
            // Runs for silent frames too, because repeats of earlier notes are still in the delay
            // lines.
            echo.process(rendered.echo_left[i], rendered.echo_right[i], wet_left, wet_right);
            left[i] = limit(kMasterGain * (rendered.left[i] + wet_left));
            right[i] = limit(kMasterGain * (rendered.right[i] + wet_right));
        }
        sink(left, right, double(block + 1) / double(blocks));
    }
    // The workers use this function's locals by reference, so they must end before it returns.
    for (std::thread& thread : workers) {
        thread.join();
    }
}
