#include "platform/web/listening.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/bass/live/pushed_samples.h"

namespace {

constexpr uint32_t kMostFrames = 8192;  // a push at most
float pushed[2 * kMostFrames];

EM_JS(int, js_listening_chosen, (), { return ombrixPage.listening && ombrixPage.listening.state === "on" ? 1 : 0; });

}  // namespace

// The page's calls: where it writes interleaved stereo at 44.1 kHz, how
// much fits, and that it has written `frames`.
extern "C" EMSCRIPTEN_KEEPALIVE float* ombrix_listen_buffer() { return pushed; }
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t ombrix_listen_capacity() { return kMostFrames; }
extern "C" EMSCRIPTEN_KEEPALIVE void ombrix_listen_push(uint32_t frames) {
    bass::push_listened_samples(pushed, std::min(frames, kMostFrames));
}

namespace web {

void listen_if_chosen() {
    if (js_listening_chosen() != 0) bass::listen_to_pushed_samples();
}

}  // namespace web
