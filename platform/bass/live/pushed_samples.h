// For an executable that captures sound itself (the web page's microphone,
// through getUserMedia): the program's music stream made of the samples it
// hands in as they come, at 44.1 kHz. As with listen_to, the file is not
// read and no sound device opens; the spectrum is a file's at that rate.
#pragma once

#include <cstddef>

namespace bass {

constexpr unsigned kPushedSampleRate = 44100;

// From now on BASS_StreamCreateFile gives the program a stream of what is
// pushed (each stream its own from its opening on); no sound device opens.
void listen_to_pushed_samples();

// Interleaved stereo frames at kPushedSampleRate, just captured; nothing
// happens before a stream is open. Calls come from one thread.
void push_listened_samples(const float* stereo, size_t frames);

}  // namespace bass
