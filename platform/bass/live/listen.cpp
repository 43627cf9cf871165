/*
 * Connects a live capture to the Library: while listening, the opener here makes a channel from
 * the capture wherever a file would have been opened.
 */
#include "platform/bass/live/listen.h"

#include <cstdio>

#include "platform/bass/mixing/channel.h"
#include "platform/bass/library.h"
#include "platform/bass/live/pulse_capture.h"

namespace bass {

namespace {

std::unique_ptr<Channel> open_live_channel(const std::string& source, const std::string& program) {
    OpenedCapture capture = open_pulse_capture(source, program);
    if (!capture.decoder) {
        if (!program.empty()) {
            std::fprintf(stderr, "%s: cannot listen to %s: %s; the show runs without music\n", program.c_str(),
                         describe_source(source).c_str(), capture.failure.c_str());
        }
        return nullptr;
    }
    return Channel::start(kCaptureRate, std::move(capture.decoder));
}

}  // namespace

void listen_to(const char* source) {
    // Null clears the opener, so files are read again; an empty string is a source of its own and
    // keeps it set.
    Library::instance().open_streams_with(source ? &open_live_channel : nullptr, source ? source : "");
}

}  // namespace bass
