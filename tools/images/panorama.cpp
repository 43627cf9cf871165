/*
 * Fills a grey-scale picture with a sky that darkens towards a sine-shaped ridge, above flat dark
 * ground.
 */
#include "images/panorama.h"

#include <algorithm>
#include <cmath>

std::vector<uint8_t> make_panorama(const PanoramaStyle& style)
{
    std::vector<uint8_t> samples(size_t(style.width) * style.height);
    for (int y = 0; y < style.height; ++y) {
        for (int x = 0; x < style.width; ++x) {
            const double ridge = style.height * (0.6 + 0.1 * std::sin(x * 0.003 + style.seed));
            // The sky falls from 0.8 at the top to about 0.3 at the ridge; the ground stays at
            // 0.2.
            const double level = y < ridge ? 0.8 - 0.5 * y / ridge : 0.2;
            samples[size_t(y) * style.width + x] = static_cast<uint8_t>(std::clamp(level, 0.0, 1.0) * style.brightest);
        }
    }
    return samples;
}
