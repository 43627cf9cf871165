// The Ogg Vorbis decoder (stb_vorbis, public domain, from the system's stb
// headers), compiled once for the library.
#include "stb_vorbis.h"
