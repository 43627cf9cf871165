// The two outputs without a device: the null output clocked by the wall
// clock, and the virtual output clocked from outside.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/bass/mixing/channel.h"
#include "platform/bass/mixing/mixer.h"
#include "platform/bass/outputs/output.h"

namespace bass {

namespace {

// Two outputs with no device behind them, which render only when called: each works out a due
// frame from its clock and renders in chunks until the mixer's own frame count reaches it. Since
// nothing is queued, the frame heard is simply the last one rendered.
class NullOutput : public Output {
public:
    explicit NullOutput(Mixer& mixer)
        : mixer_(mixer), start_(std::chrono::steady_clock::now()), discard_(new int16_t[2 * kRenderChunk]) {}

    int64_t heard_frames(int64_t rendered) const override { return rendered; }

    void catch_up() override {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        // Whole frames only: 10 ms elapsed gives 441, and a started frame waits for a later call.
        const int64_t due =
            std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() * kOutputRate / 1000000000;
        for (int64_t rendered = mixer_.rendered_frames(); rendered < due;) {
            const size_t frames = size_t(std::min<int64_t>(due - rendered, kRenderChunk));
            mixer_.render(discard_.get(), frames, true);
            rendered += int64_t(frames);
        }
    }

private:
    Mixer& mixer_;
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<int16_t[]> discard_;
};

}  // namespace

std::unique_ptr<Output> make_null_output(Mixer& mixer) { return std::make_unique<NullOutput>(mixer); }

VirtualOutput::VirtualOutput(Mixer& mixer) : mixer_(mixer), buffer_(new int16_t[2 * kRenderChunk]) {}

VirtualOutput::~VirtualOutput() = default;

int64_t VirtualOutput::heard_frames(int64_t rendered) const { return rendered; }

void VirtualOutput::advance_to_ms(double ms, SampleSink sink, void* user) {
    if (!(ms > 0.0)) return;  // also refuses NaN
    // Counted from the opening, not from the last call, so rounding errors don't add up: 16 ms is
    // 705.6 frames, hence 706.
    const double due_frames = std::round(ms * (kOutputRate / 1000.0));
    // Also refuses infinity, and keeps the conversion to int64_t in range.
    if (due_frames > 9.0e15) return;
    const int64_t due = int64_t(due_frames);
    for (int64_t rendered = mixer_.rendered_frames(); rendered < due;) {
        const size_t frames = size_t(std::min<int64_t>(due - rendered, kRenderChunk));
        mixer_.render(buffer_.get(), frames, true);
        rendered += int64_t(frames);
        // The next pass overwrites the buffer, so the sink has to use or copy the samples before
        // it returns.
        if (sink) sink(buffer_.get(), frames, user);
    }
}

}  // namespace bass
