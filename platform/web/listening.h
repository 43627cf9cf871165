// The page's "Listen (microphone)" (page/listen.js): when the viewer chose
// it and the microphone opened, the program's music stream is what the page
// hands in from it (platform/bass/live/pushed_samples.h) instead of the
// downloaded music.
#pragma once

namespace web {

// After the viewing choice, before the program opens its stream.
void listen_if_chosen();

}  // namespace web
