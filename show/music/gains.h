// The music-reactive brightness of each frame.
#pragma once

#include <cstdint>

struct FrameGains {
    uint32_t grey;
    uint32_t red;
};

struct SmoothedSpectrum {
    float bins[1024];
};

extern SmoothedSpectrum smoothed_spectrum;

void smooth_spectrum();
FrameGains compute_gains(float brightness);
