/*
 * Records from the sound server on a thread of its own and offers the frames as a Decoder. The
 * thread reads a fragment, limits its samples and writes it to the ring; the channel reads from
 * the ring alone, so it does not wait for the server. Both sides hold the Shared state through a
 * shared_ptr, because closing may leave the thread running behind the decoder. Once the thread has
 * started, it is the one that frees the stream.
 */
#include "platform/bass/live/pulse_capture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/bass/live/live_ring.h"
#include "platform/bass/live/pulse_library.h"

namespace bass {

namespace {

constexpr size_t kRingFrames = 16384;               // about 370 ms
// 1323 frames: a fragment of 882 and another 441, so a burst that comes up to 10 ms late still
// finds frames in the ring.
constexpr size_t kLeadFrames = kCaptureRate * 30 / 1000;      // a fragment and 10 ms
constexpr size_t kMostLeadFrames = kCaptureRate * 60 / 1000;  // beyond: the oldest are dropped
constexpr float kLargestSample = 8.0f;  // as decoded files: the spectrum stays finite
// How long closing waits for the capture thread; a server that no longer
// answers (stopped, not gone) would hold it in its read for good.
constexpr auto kCloseWait = std::chrono::seconds(1);

// Between the capture thread and the decoder; outlives whichever goes last.
struct Shared {
    Shared() : ring(kRingFrames, kLeadFrames, kMostLeadFrames) {}
    LiveRing ring;
    std::atomic<bool> quit{false};
    std::mutex mutex;
    std::condition_variable finished_changed;
    // Guarded by mutex, and set only after the stream is freed, so a closer that sees it true can
    // join without waiting on the server.
    bool finished = false;
};

// The strings and the shared state are taken by value because the thread may outlive the decoder
// that started it. The table of calls may be a reference, as pulse_simple() keeps it in a static.
void capture(const PulseSimple& pulse, pa_simple* stream, std::shared_ptr<Shared> shared, std::string program,
             std::string described) {
    std::unique_ptr<float[]> fragment(new float[2 * kCaptureFragmentFrames]);
    const size_t bytes = 2 * kCaptureFragmentFrames * sizeof(float);
    while (!shared->quit.load()) {
        int error = 0;
        if (pulse.simple_read(stream, fragment.get(), bytes, &error) < 0) {
            // A read that fails once closing was asked for is no news to the user, so it is not
            // reported.
            if (!shared->quit.load() && !program.empty()) {
                std::fprintf(stderr, "%s: the capture of %s stopped (%s); the picture goes dark\n", program.c_str(),
                             described.c_str(), pulse.strerror(error));
            }
            break;
        }
        float* samples = fragment.get();
        for (size_t i = 0; i < 2 * kCaptureFragmentFrames; ++i) {
            const float value = samples[i];
            // Written as a negated range test because comparisons with NaN are false: NaN enters
            // here, fails both tests below and becomes 0. A sample of 9.5 becomes 8, and -20
            // becomes -8.
            if (!(value >= -kLargestSample && value <= kLargestSample)) {  // NaN: silence
                samples[i] = value > kLargestSample ? kLargestSample : value < -kLargestSample ? -kLargestSample : 0.0f;
            }
        }
        shared->ring.write(samples, kCaptureFragmentFrames);
    }
    // Reached by quitting and by a failed read alike; the channel can then take what is left and
    // see the stream as drained.
    shared->ring.end();
    pulse.simple_free(stream);
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->finished = true;
    shared->finished_changed.notify_all();
}

class CaptureDecoder : public Decoder {
public:
    CaptureDecoder(const PulseSimple& pulse, pa_simple* stream, const std::string& program,
                   const std::string& described)
        : shared_(std::make_shared<Shared>()), thread_(capture, std::cref(pulse), stream, shared_, program, described) {}

    ~CaptureDecoder() override {
        // The thread looks at this flag only between reads, so it normally notices within about
        // one fragment.
        shared_->quit.store(true);
        std::unique_lock<std::mutex> lock(shared_->mutex);
        const bool finished = shared_->finished_changed.wait_for(lock, kCloseWait, [&] { return shared_->finished; });
        lock.unlock();
        if (finished) {
            thread_.join();
        } else {
            thread_.detach();  // it holds its own share of the state
        }
    }

    // The wait flag is ignored, as a live source cannot be hurried. A result of 0 may only mean
    // that the lead is gathering; drained() tells that from the end.
    size_t read(float* stereo, size_t frames, bool) override { return shared_->ring.read(stereo, frames); }
    bool drained() const override { return shared_->ring.drained(); }
    void restart() override { shared_->ring.restart(); }

private:
    // Declared before thread_ and so built first: the thread's arguments copy this pointer.
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace

std::string describe_source(const std::string& source) {
    if (source.empty()) return "the desktop's sound (the monitor of the default output)";
    if (source == "mic") return "the default input";
    return "the sound source " + source;
}

OpenedCapture open_pulse_capture(const std::string& source, const std::string& program) {
    OpenedCapture opened;
    const PulseSimple* pulse = pulse_simple(opened.failure);
    if (!pulse) return opened;
    const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, kCaptureRate, 2};
    pa_buffer_attr buffering;
    // In PulseAudio the value -1 leaves a field to the server. Only fragsize is chosen, 2 * 882 *
    // 4 = 7056 bytes, so that data arrives in steps of the size the thread reads.
    buffering.maxlength = uint32_t(-1);
    buffering.tlength = uint32_t(-1);
    buffering.prebuf = uint32_t(-1);
    buffering.minreq = uint32_t(-1);
    buffering.fragsize = uint32_t(2 * kCaptureFragmentFrames * sizeof(float));
    // A null device is PulseAudio's way to ask for the default source; the monitor of the default
    // output needs its special name.
    const char* device = source.empty() ? "@DEFAULT_MONITOR@" : source == "mic" ? nullptr : source.c_str();
    int error = 0;
    pa_simple* stream = pulse->simple_new(nullptr, "ombrix", PA_STREAM_RECORD, device, "listening", &format, nullptr,
                                          &buffering, &error);
    if (!stream) {
        opened.failure = error == PA_ERR_NOENTITY ? "the sound server has no such source" : pulse->strerror(error);
        return opened;
    }
    try {
        opened.decoder = std::make_unique<CaptureDecoder>(*pulse, stream, program, describe_source(source));
    } catch (...) {  // no thread could be made
        // The thread is the last member built, so an exception means that it is not running and
        // the stream must be freed here.
        pulse->simple_free(stream);
        opened.failure = "no thread could be started for it";
    }
    return opened;
}

}  // namespace bass
