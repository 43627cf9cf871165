// The show's music as the page downloads it: the page starts the download as
// it opens, and hands each piece to the audio library as it arrives
// (platform/bass/files/arriving_file.h), so the program opens its music stream
// while the rest is still on its way.
#pragma once

namespace web {

// From now on BASS_StreamCreateFile(name) takes the page's download; the
// page hands over what has arrived so far, then each piece as it comes.
void receive_music_download(const char* name);

}  // namespace web
