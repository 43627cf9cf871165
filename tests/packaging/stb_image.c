// The PNG decoder the icon test reads with (stb_image, public domain, from
// the system's stb headers).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "stb_image.h"
