// The sound device on Windows: waveOut with a few buffers in flight, which a
// thread of ours renders again as the device hands them back.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>

#include "platform/bass/mixing/mixer.h"
#include "platform/bass/outputs/output.h"
#include "platform/bass/threads.h"

namespace bass {

namespace {

// Keeps four buffers of 1024 frames, about 93 ms, going round between the mixer and waveOut.
// Opening renders and queues them all, then starts a thread that sleeps on an event the device
// signals when a buffer is finished, and renders that buffer again. The position heard is worked
// out from the device's sample counter.
constexpr size_t kBuffers = 4;
constexpr size_t kBufferFrames = 1024;

class WaveOutOutput : public Output {
public:
    explicit WaveOutOutput(Mixer& mixer) : mixer_(mixer) {}

    ~WaveOutOutput() override {
        // The flag goes up before the event, so the thread wakes from its endless wait and sees
        // it. It must be gone before the reset below, which marks the buffers done and would have
        // them submitted again.
        if (thread_started_) {
            quit_.store(true);
            SetEvent(event_);
            thread_.join();
        }
        if (device_) {
            // Takes back the buffers still queued; they can't be unprepared, nor the device
            // closed, while it holds them.
            waveOutReset(device_);
            for (WAVEHDR& header : headers_) {
                // After an opening that failed halfway, some headers were never prepared.
                if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header, sizeof header);
            }
            waveOutClose(device_);
        }
        if (event_) CloseHandle(event_);
    }

    bool open() {
        event_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!event_) return false;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = kOutputRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2 * sizeof(int16_t);
        format.nAvgBytesPerSec = kOutputRate * format.nBlockAlign;
        if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_), 0, CALLBACK_EVENT) !=
            MMSYSERR_NOERROR) {
            device_ = nullptr;
            return false;
        }
        // Filled before the thread exists, so submit never runs on two threads at once.
        for (size_t i = 0; i < kBuffers; ++i) {
            WAVEHDR& header = headers_[i];
            header = WAVEHDR{};
            header.lpData = reinterpret_cast<LPSTR>(samples_[i]);
            header.dwBufferLength = sizeof samples_[i];
            if (waveOutPrepareHeader(device_, &header, sizeof header) != MMSYSERR_NOERROR) return false;
            submit(header);
        }
        thread_started_ = thread_.start([](void* self) { static_cast<WaveOutOutput*>(self)->refill(); }, this);
        return thread_started_;
    }

    // The device counts the samples it has played (in 32 bits, so the
    // difference to what was rendered is taken modulo 2^32).
    int64_t heard_frames(int64_t rendered) const override {
        MMTIME time{};
        time.wType = TIME_SAMPLES;
        if (waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_SAMPLES) {
            return std::max<int64_t>(0, rendered - int64_t(kBuffers * kBufferFrames));
        }
        // With 4294967396 rendered (100 in 32 bits) and 4294967000 played, the subtraction wraps
        // to 396, the true distance.
        const uint32_t behind = uint32_t(rendered) - uint32_t(time.u.sample);
        return std::max<int64_t>(0, rendered - int64_t(behind));
    }

private:
    void submit(WAVEHDR& header) {
        mixer_.render(reinterpret_cast<int16_t*>(header.lpData), kBufferFrames, false);
        // Cleared before the write, as the device may set it again at any time afterwards.
        header.dwFlags &= ~DWORD(WHDR_DONE);
        waveOutWrite(device_, &header, sizeof header);
    }

    void refill() {
        while (!quit_.load()) {
            WaitForSingleObject(event_, INFINITE);
            // Several buffers may finish before the thread wakes, yet the event holds just one
            // signal, so all headers are looked at.
            for (WAVEHDR& header : headers_) {
                if (!quit_.load() && (header.dwFlags & WHDR_DONE)) submit(header);
            }
        }
    }

    Mixer& mixer_;
    HANDLE event_ = nullptr;
    HWAVEOUT device_ = nullptr;
    WAVEHDR headers_[kBuffers] = {};
    int16_t samples_[kBuffers][2 * kBufferFrames] = {};
    Thread thread_;
    bool thread_started_ = false;
    std::atomic<bool> quit_{false};
};

}  // namespace

std::unique_ptr<Output> open_device_output(Mixer& mixer) {
    auto output = std::make_unique<WaveOutOutput>(mixer);
    if (!output->open()) return nullptr;
    return output;
}

}  // namespace bass
