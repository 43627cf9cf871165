// Writes the piece: a ska-style tune in sections (intro, verses, choruses,
// breaks, dub and bridge passages, an outro) through several keys.
#pragma once

#include <cstdint>
#include <vector>

#include "make_music/score.h"

enum class SectionKind { Intro, Verse, Chorus, Break, Dub, Bridge, Outro };

struct Key {
    int tonic = 7;  // pitch class, 0 = C
    bool minor = false;
};

struct Section {
    SectionKind kind = SectionKind::Verse;
    int first_bar = 0;
    int bars = 0;
    Key key;
    std::vector<int> progression;  // scale degrees (0 based), one chord per bar, repeated
    bool organ_bubble = false;
    uint64_t seed = 0;
};

constexpr double kBeatsPerMinute = 150.0;
constexpr double kBarSeconds = 4 * 60.0 / kBeatsPerMinute;

// The sections of a piece that lasts at least `seconds` (the last one is an
// outro with a held final chord).
std::vector<Section> plan_sections(double seconds, uint64_t seed);

// The notes of those sections.
Score compose(const std::vector<Section>& sections);
