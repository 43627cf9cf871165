// The three pictures of the show, encoded as the PCX files it embeds.
#pragma once

#include <cstdint>
#include <vector>

#include "pcx/pcx_writer.h"

// Window, bytes per line and resolution of each picture.
constexpr PcxLayout kImageALayout{10191, 539, 10192, 96};
constexpr PcxLayout kImageBLayout{10193, 539, 10194, 96};
constexpr PcxLayout kDigitStripLayout{512, 32, 512, 72};

constexpr uint8_t kImageBBrightest = 110;
constexpr size_t kDigitStripRleBytes = 4416;

std::vector<uint8_t> make_image_a_pcx();
std::vector<uint8_t> make_image_b_pcx();
std::vector<uint8_t> make_digit_strip_pcx();
