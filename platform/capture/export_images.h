// --export-images: the three PCX pictures compiled into the show, as files.
#pragma once

#include <string>

namespace capture {

// Writes image-a.pcx, image-b.pcx and digit-strip.pcx into the folder
// (made when missing); false with a message in `error`.
bool export_embedded_images(const std::string& directory, std::string& error);

}  // namespace capture
