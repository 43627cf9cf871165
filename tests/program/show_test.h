// Runs the whole program on the fake platform and records what each
// presented frame showed.
#pragma once

#include <cstdint>
#include <vector>

#include "program_test.h"

class ShowTest : public ProgramTest {
protected:
    struct Frame {
        uint64_t window;      // hash of the panorama window
        int32_t current_slot;
        int32_t slide_time;
        char colour;          // 'g' grey, 'r' red, 'k' black, '?' mixed
    };

    void SetUp() override;

    int run();
    // From the start of the music on, records every flip of the flip chain.
    void record_frames();
    // A steady quiet spectrum: grey gain 25599, red gain 15359.
    static void steady_music();

    static char window_colour();

    std::vector<Frame> frames;
    bool showing = false;
};
