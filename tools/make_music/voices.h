// The instruments: each renders one note as mono samples, starting at the
// note's start, for as long as the note sounds including its release.
#pragma once

#include <vector>

#include "make_music/score.h"

constexpr int kSampleRate = 44100;

// How long a note sounds, in seconds, release and decay included.
double sounding_seconds(const Note& note);

// The note's samples (sounding_seconds(note) x kSampleRate of them, roughly
// within -1 to 1 before velocity). Deterministic: the same note always gives
// the same samples.
std::vector<float> render_note(const Note& note);
