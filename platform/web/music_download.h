// The program's music as the page hands it over (platform/web/page/music.js):
// the show's download, started as the page opens, or the viewer's own file.
// Each piece goes to the audio library as it arrives
// (platform/bass/files/arriving_file.h), so the program opens its music stream
// while the rest is still on its way.
#pragma once

namespace web {

// From now on BASS_StreamCreateFile(name) takes the page's music; the page
// hands over what has arrived so far, then each piece as it comes.
void receive_music_download(const char* name);

}  // namespace web
