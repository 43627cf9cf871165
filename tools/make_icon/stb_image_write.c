// The PNG encoder (stb_image_write, public domain, from the system's stb
// headers), compiled once for the icon tool.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
