// What a PulseAudio source captures now, as a decoder the channel reads from
// (decoder.h): a thread reads one 20 ms fragment at a time through
// libpulse-simple into a LiveRing, and the channel takes from it at the
// output's pace. PipeWire systems answer the same calls.
#pragma once

#include <memory>
#include <string>

#include "platform/bass/mixing/decoder.h"

namespace bass {

// The rate and layout asked of the server (it converts from the source's own).
constexpr unsigned kCaptureRate = 44100;
constexpr unsigned kCaptureFragmentFrames = kCaptureRate / 50;  // 20 ms

struct OpenedCapture {
    std::unique_ptr<Decoder> decoder;
    std::string failure;  // why there is none, e.g. "Connection refused"
};

// `source`: "" the monitor of the default output (what the desktop plays),
// "mic" the default input, else a source by its name. `program`: names the
// one line on stderr when the capture stops half-way (empty: quiet).
OpenedCapture open_pulse_capture(const std::string& source, const std::string& program);

// How the source is called in messages ("the default input", ...).
std::string describe_source(const std::string& source);

}  // namespace bass
