// Reads the music track and follows what the show computes from it: the
// 2048-point spectrum of every 1/60 s frame (mono mix, Hann window, a
// full-scale sine at a bin centre giving 0.5), the smoothed low bins, the
// loudness test and the grey and red gains at brightness 1.
#pragma once

#include <string>
#include <vector>

struct TrackInfo {
    bool opened = false;
    long rate = 0;
    int channels = 0;
    double seconds = 0;
    std::vector<float> mono;  // (left + right) / 2
};

TrackInfo read_track(const std::string& path);

// Magnitudes of bins 0 to 1023 of the 2048 samples that start at `first`.
std::vector<double> spectrum_at(const std::vector<float>& mono, size_t first);

struct FrameReading {
    bool loud = false;
    unsigned grey = 0;
    unsigned red = 0;
};

// One reading per frame at `fps`, in order, from the start of the track to
// its end, with the smoothing carried from frame to frame.
std::vector<FrameReading> follow_track(const std::vector<float>& mono, long rate, double fps);
