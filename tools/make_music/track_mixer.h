// Mixes a score into stereo sound, block after block: the notes are rendered
// on worker threads, then an echo and a soft limiter run over the mix in
// order.
#pragma once

#include <functional>
#include <vector>

#include "make_music/score.h"

// Receives the mix in order: left and right samples of one block, and the
// share of the piece done so far (0 to 1).
using BlockSink = std::function<void(const std::vector<float>& left, const std::vector<float>& right, double done)>;

// Renders the whole score (score.seconds long) with `threads` workers.
void mix_score(const Score& score, int threads, const BlockSink& sink);
