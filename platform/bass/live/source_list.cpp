// The sound server's sources, asked through libpulse's introspection on a
// main loop of our own (libpulse loaded at run time, see pulse_library.h).
#include <string>
#include <vector>

#include "platform/bass/live/listen.h"
#include "platform/bass/live/pulse_library.h"

namespace bass {

namespace {

// Holds copies, since libpulse's own strings are valid only during the callback.
struct Source {
    std::string name;
    std::string description;
    std::string monitor_of;  // the sink whose sound it is; empty for an input
};

// Filled by the callbacks through their user pointer, and turned into text only after both
// requests have finished.
struct Answers {
    std::string default_sink;
    std::string default_source;
    std::vector<Source> sources;
};

void on_server_info(pa_context*, const pa_server_info* info, void* user) {
    auto* answers = static_cast<Answers*>(user);
    // Without info the names stay empty, and listing_of() then marks no source as a default.
    if (!info) return;
    answers->default_sink = info->default_sink_name ? info->default_sink_name : "";
    answers->default_source = info->default_source_name ? info->default_source_name : "";
}

void on_source(pa_context*, const pa_source_info* info, int end, void* user) {
    // libpulse calls this once for each source and once more with a non-zero end to close the
    // list; that last call carries no source.
    if (end != 0 || !info) return;
    static_cast<Answers*>(user)->sources.push_back(
        {info->name ? info->name : "", info->description ? info->description : "",
         info->monitor_of_sink != PA_INVALID_INDEX && info->monitor_of_sink_name ? info->monitor_of_sink_name : ""});
}

// The main loop turned until `done`; false when the connection failed.
template <typename Done>
bool turn_until(const PulseIntrospection& pa, pa_mainloop* loop, pa_context* context, Done done) {
    while (!done()) {
        // Checked before each blocking turn: after a lost connection done() might not become true,
        // and the loop could wait without end.
        const pa_context_state_t state = pa.context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) return false;
        // The 1 makes the call block until there is something to handle. The callbacks run inside
        // it, on this thread, so Answers needs no lock.
        if (pa.mainloop_iterate(loop, 1, nullptr) < 0) return false;
    }
    return true;
}

std::string listing_of(const Answers& answers) {
    size_t width = 0;
    for (const Source& source : answers.sources) width = std::max(width, source.name.size());
    std::string text = "Sound sources (ombrix --listen=NAME):\n";
    for (const Source& source : answers.sources) {
        // Pads names to the longest plus two, to line up the descriptions: with a longest name of
        // 10, a name of 4 gets 8 spaces.
        std::string line = "  " + source.name + std::string(width - source.name.size() + 2, ' ') + source.description;
        // A monitor is recognised by the sink it belongs to, not by its own name. The test for
        // empty keeps inputs from matching when the default sink is unknown.
        if (!source.monitor_of.empty() && source.monitor_of == answers.default_sink) {
            line += "  [what the desktop plays: --listen]";
        } else if (source.monitor_of.empty() && source.name == answers.default_source) {
            line += "  [the default input: --listen=mic]";
        }
        text += line + "\n";
    }
    if (answers.sources.empty()) text += "  (none)\n";
    return text;
}

}  // namespace

bool list_sound_sources(std::string& listing, std::string& error) {
    const PulseIntrospection* pa = pulse_introspection(error);
    if (!pa) return false;
    pa_mainloop* loop = pa->mainloop_new();
    if (!loop) {
        error = "no main loop for the sound server";
        return false;
    }
    pa_context* context = pa->context_new(pa->mainloop_get_api(loop), "ombrix");
    Answers answers;
    // Connecting only begins with context_connect(); the context becomes ready while the loop
    // turns. The null server name means the default server.
    bool ok = context != nullptr && pa->context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0 &&
              turn_until(*pa, loop, context, [&] { return pa->context_get_state(context) == PA_CONTEXT_READY; });
    if (ok) {
        // Both requests are sent before the loop turns again, so one wait covers the two answers.
        pa_operation* server = pa->context_get_server_info(context, on_server_info, &answers);
        pa_operation* sources = pa->context_get_source_info_list(context, on_source, &answers);
        auto running = [&](pa_operation* operation) {
            // Anything but running counts as finished, so a cancelled operation ends the wait too.
            return operation && pa->operation_get_state(operation) == PA_OPERATION_RUNNING;
        };
        ok = server && sources && turn_until(*pa, loop, context, [&] { return !running(server) && !running(sources); });
        if (server) pa->operation_unref(server);
        if (sources) pa->operation_unref(sources);
    }
    // The error code is kept in the context, so it is read before the context is released below.
    if (!ok) error = context ? pa->strerror(pa->context_errno(context)) : "no connection to the sound server";
    if (context) {
        pa->context_disconnect(context);
        pa->context_unref(context);
    }
    // Last, because the context uses the API object that belongs to this loop.
    pa->mainloop_free(loop);
    // On failure the caller's listing is left as it was.
    if (ok) listing = listing_of(answers);
    return ok;
}

}  // namespace bass
