// PulseAudio's client libraries, loaded at run time (dlopen), never linked:
// the show starts where no sound server or library is installed. The
// declarations come from Debian's libpulse-dev; only their types are used
// here, every call goes through these pointers.
#pragma once

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/simple.h>

#include <string>

namespace bass {

struct PulseSimple {
    decltype(&::pa_simple_new) simple_new;
    decltype(&::pa_simple_read) simple_read;
    decltype(&::pa_simple_free) simple_free;
    decltype(&::pa_simple_get_latency) simple_get_latency;
    decltype(&::pa_strerror) strerror;
};

struct PulseIntrospection {
    decltype(&::pa_mainloop_new) mainloop_new;
    decltype(&::pa_mainloop_get_api) mainloop_get_api;
    decltype(&::pa_mainloop_iterate) mainloop_iterate;
    decltype(&::pa_mainloop_free) mainloop_free;
    decltype(&::pa_context_new) context_new;
    decltype(&::pa_context_connect) context_connect;
    decltype(&::pa_context_get_state) context_get_state;
    decltype(&::pa_context_errno) context_errno;
    decltype(&::pa_context_disconnect) context_disconnect;
    decltype(&::pa_context_unref) context_unref;
    decltype(&::pa_context_get_server_info) context_get_server_info;
    decltype(&::pa_context_get_source_info_list) context_get_source_info_list;
    decltype(&::pa_operation_get_state) operation_get_state;
    decltype(&::pa_operation_unref) operation_unref;
    decltype(&::pa_strerror) strerror;
};

// The loaded calls (loaded once, kept for the process), or null with `why`
// set ("libpulse-simple.so.0 cannot be loaded: ...").
const PulseSimple* pulse_simple(std::string& why);
const PulseIntrospection* pulse_introspection(std::string& why);

}  // namespace bass
