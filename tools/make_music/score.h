// The notes of a piece: what plays when, on which instrument, where in the
// stereo field.
#pragma once

#include <vector>

enum class Instrument {
    Kick,
    Snare,
    Rim,
    ClosedHat,
    OpenHat,
    Crash,
    Shaker,
    Bass,
    Skank,   // off-beat guitar chop
    Organ,
    Horn,
};

struct Note {
    double start = 0;     // seconds from the start of the piece
    double length = 0;    // seconds the note is held
    Instrument instrument = Instrument::Kick;
    double pitch = 0;     // MIDI note number (60 is middle C); unused by drums
    double velocity = 1;  // 0 to 1
    double pan = 0;       // -1 left to 1 right
    bool echo = false;    // also sent to the echo
};

struct Score {
    std::vector<Note> notes;  // in order of start
    double seconds = 0;       // length of the piece, tails included
};
