#include "platform/web/music_download.h"

#include <emscripten.h>

#include <cstdint>

#include "platform/bass/files/arriving_file.h"

namespace web {

namespace {

// Returns once the page has handed over more of the music, or ended it.
EM_ASYNC_JS(void, js_wait_for_music, (), { await ombrixPage.music.nextDelivery(); });

// The page hands over what it has, and the rest as it comes.
EM_JS(void, js_receive_music, (), { ombrixPage.music.startDelivery(); });

}  // namespace

void receive_music_download(const char* name) {
    bass::expect_arriving_file(name, [] { js_wait_for_music(); });
    js_receive_music();
}

}  // namespace web

// The page's calls (platform/web/page/page.js).

extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* ombrix_music_reserve(uint32_t size) {
    return bass::arriving_file_reserve(size);
}

extern "C" EMSCRIPTEN_KEEPALIVE void ombrix_music_add(uint32_t count) { bass::arriving_file_add(count); }

extern "C" EMSCRIPTEN_KEEPALIVE void ombrix_music_end() { bass::arriving_file_end(); }
