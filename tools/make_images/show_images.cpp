/*
 * Renders the day panorama, the night panorama and the digit strip, and passes their samples with
 * the matching layout to write_pcx. The seeds are fixed or searched for in a fixed range, so no
 * call depends on an earlier one.
 */
#include "make_images/show_images.h"

#include <stdexcept>

#include "make_images/digit_strip.h"
#include "make_images/panorama.h"

namespace {

constexpr uint64_t kImageASeed = 0x0A11CE5EEDull;
constexpr uint64_t kImageBSeed = 0x0B0B5EEDull;
constexpr uint64_t kDigitSeedSearchLimit = 100000;

}  // namespace

std::vector<uint8_t> make_image_a_pcx()
{
    const PanoramaStyle style{kImageALayout.width, kImageALayout.height, 255, false, kImageASeed};
    return write_pcx(kImageALayout, make_panorama(style));
}

std::vector<uint8_t> make_image_b_pcx()
{
    const PanoramaStyle style{kImageBLayout.width, kImageBLayout.height, kImageBBrightest, true, kImageBSeed};
    return write_pcx(kImageBLayout, make_panorama(style));
}

std::vector<uint8_t> make_digit_strip_pcx()
{
    const uint64_t seed = find_digit_strip_seed(kDigitStripRleBytes, kDigitSeedSearchLimit);
    // Seed 0 is reserved to mean that the search found nothing.
    if (seed == 0) {
        throw std::runtime_error("no ink pattern gives the digit strip its run-length size");
    }
    return write_pcx(kDigitStripLayout, make_digit_strip(seed));
}
