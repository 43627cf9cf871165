#include "platform/bass/outputs/alsa_messages.h"

#include <dlfcn.h>

namespace bass {

namespace {

// alsa-lib's error handler and the call that installs one, by their C types.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void drop_alsa_messages() {
    static const bool installed = [] {
        // Kept loaded for good: the handler is stored inside the library.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        const auto set_handler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set_handler && set_handler(&ignore_alsa_error) == 0;
    }();
    (void)installed;
}

}  // namespace bass
