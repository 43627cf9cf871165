// The sound device on SDL2: SDL's audio thread pulls frames from the mixer.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/bass/outputs/alsa_messages.h"
#include "platform/bass/mixing/mixer.h"
#include "platform/bass/outputs/output.h"

namespace bass {

namespace {

constexpr Uint16 kDeviceBufferFrames = 1024;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class SdlOutput : public Output {
public:
    explicit SdlOutput(Mixer& mixer) : mixer_(mixer) {}

    ~SdlOutput() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to return
        if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open() {
        drop_alsa_messages();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_started_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = int(kOutputRate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = kDeviceBufferFrames;
        wanted.callback = &SdlOutput::fill;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // The mixer renders exactly this format; SDL converts if the device differs.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) return false;
        buffer_frames_ = obtained.samples;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // The frames of the buffer handed to SDL before the last one are playing
    // when SDL asks for more; they are heard through in the time one buffer
    // lasts.
    int64_t heard_frames(int64_t rendered) const override {
        const int64_t asked_at = asked_at_ns_.load(std::memory_order_acquire);
        const int64_t start = asked_frames_.load(std::memory_order_acquire) - buffer_frames_;
        const int64_t since = (now_ns() - asked_at) * int64_t(kOutputRate) / 1000000000;
        const int64_t heard = start + std::min<int64_t>(since, buffer_frames_);
        return std::clamp<int64_t>(heard, 0, rendered);
    }

private:
    static void SDLCALL fill(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<SdlOutput*>(user);
        const size_t frames = size_t(bytes) / (2 * sizeof(int16_t));
        const int64_t before = self->mixer_.rendered_frames();
        self->mixer_.render(reinterpret_cast<int16_t*>(stream), frames, false);
        self->asked_frames_.store(before, std::memory_order_release);
        self->asked_at_ns_.store(now_ns(), std::memory_order_release);
    }

    Mixer& mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_started_ = false;
    int64_t buffer_frames_ = kDeviceBufferFrames;
    std::atomic<int64_t> asked_frames_{0};
    std::atomic<int64_t> asked_at_ns_{0};
};

}  // namespace

std::unique_ptr<Output> open_device_output(Mixer& mixer) {
    auto output = std::make_unique<SdlOutput>(mixer);
    if (!output->open()) return nullptr;
    return output;
}

}  // namespace bass
