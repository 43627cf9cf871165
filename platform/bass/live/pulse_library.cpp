/*
 * Opens PulseAudio's client libraries at run time and fills tables of function pointers from them.
 * Each of the two entry points does so once, keeping its table and failure text in function
 * statics; later calls only repeat that result, so a failed load is not tried again. A table is
 * handed out only when every symbol asked for was found, so callers need not test single pointers.
 */
#include "platform/bass/live/pulse_library.h"

#include <dlfcn.h>

#include <mutex>

namespace bass {

namespace {

// One library opened, and its calls looked up; failure() names the first
// thing missing.
class Loader {
public:
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // library's names out of the lookups of others.
    explicit Loader(const char* file) : file_(file), handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) {
            // dlerror() clears its message when read, so a second call in the same expression
            // could give null.
            const char* why = dlerror();
            failure_ = std::string(file) + " cannot be loaded (" + (why ? why : "no reason given") + ")";
        }
    }

    template <typename Pointer>
    void get(Pointer& pointer, const char* name) {
        // The load failure stays the reason given. On glibc a null handle would also make dlsym
        // search the whole program instead of this library.
        if (!handle_) return;
        void* symbol = dlsym(handle_, name);
        if (!symbol && failure_.empty()) failure_ = std::string(file_) + " has no " + name;
        pointer = reinterpret_cast<Pointer>(symbol);
    }

    // Empty when everything asked for was found.
    const std::string& failure() const { return failure_; }

private:
    // Kept as a pointer, not copied; the callers here pass string literals.
    const char* file_;
    void* handle_;  // never closed: the library's threads and atexit handlers stay valid
    std::string failure_;
};

}  // namespace

const PulseSimple* pulse_simple(std::string& why) {
    static PulseSimple calls;
    static std::string failure;
    static std::once_flag once;
    // Threads that arrive during the first load wait here until the table and the failure text are
    // complete.
    std::call_once(once, [] {
        Loader simple("libpulse-simple.so.0");
        simple.get(calls.simple_new, "pa_simple_new");
        simple.get(calls.simple_read, "pa_simple_read");
        simple.get(calls.simple_free, "pa_simple_free");
        simple.get(calls.simple_get_latency, "pa_simple_get_latency");
        Loader pulse("libpulse.so.0");
        pulse.get(calls.strerror, "pa_strerror");
        // With both libraries at fault, only the first is named.
        failure = !simple.failure().empty() ? simple.failure() : pulse.failure();
    });
    // Assigned on success too, which leaves the caller's text empty.
    why = failure;
    return failure.empty() ? &calls : nullptr;
}

const PulseIntrospection* pulse_introspection(std::string& why) {
    static PulseIntrospection calls;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        Loader pulse("libpulse.so.0");
        pulse.get(calls.mainloop_new, "pa_mainloop_new");
        pulse.get(calls.mainloop_get_api, "pa_mainloop_get_api");
        pulse.get(calls.mainloop_iterate, "pa_mainloop_iterate");
        pulse.get(calls.mainloop_free, "pa_mainloop_free");
        pulse.get(calls.context_new, "pa_context_new");
        pulse.get(calls.context_connect, "pa_context_connect");
        pulse.get(calls.context_get_state, "pa_context_get_state");
        pulse.get(calls.context_errno, "pa_context_errno");
        pulse.get(calls.context_disconnect, "pa_context_disconnect");
        pulse.get(calls.context_unref, "pa_context_unref");
        pulse.get(calls.context_get_server_info, "pa_context_get_server_info");
        pulse.get(calls.context_get_source_info_list, "pa_context_get_source_info_list");
        pulse.get(calls.operation_get_state, "pa_operation_get_state");
        pulse.get(calls.operation_unref, "pa_operation_unref");
        pulse.get(calls.strerror, "pa_strerror");
        failure = pulse.failure();
    });
    why = failure;
    return failure.empty() ? &calls : nullptr;
}

}  // namespace bass
