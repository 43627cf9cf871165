// The entry point of the show in a web page: the emulated platform on the
// page's backend, the viewer's choice after the photosensitivity warning,
// the music as the page hands it over (the show's download, or the viewer's
// own file, fixed once the warning is answered), then the unchanged program;
// the page learns how it ended.
#include "platform/api/win32_api.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/files/music_file.h"
#include "platform/emulated/backend.h"
#include "platform/emulated/gentle_presentation.h"
#include "platform/web/listening.h"
#include "platform/web/music_download.h"
#include "platform/web/page_bridge.h"
#include "platform/web/viewing_choice.h"
#include "platform/web/web_backend.h"
#include "show/run/show_state.h"

int main()
{
    web::WebBackend backend(web::page_test_switches());
    if (VirtualClock* clock = backend.virtual_clock()) {
        // The music follows the virtual clock.
        bass::select_output(bass::OutputKind::virtual_clock);
        clock->on_change([](int64_t elapsed_ms) { bass::virtual_set_time_ms(static_cast<double>(elapsed_ms)); });
    }
    bass::report_music_failures("ombrix-web");  // in the browser's console
    emulated::use_backend(&backend);
    emulated::set_gentle_presentation(web::wait_for_viewing_choice());
    web::receive_music_download(kMusicFileName);
    web::listen_if_chosen();
    const int status = run_show(GetModuleHandleA(nullptr));
    emulated::use_backend(nullptr);
    web::page_show_ended(status);
    return status;
}
