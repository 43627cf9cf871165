/*
 * Composes the music in two steps. plan_sections first divides the wanted duration into sections,
 * each with a kind, key, chord progression and seed; compose then has one Composer write each
 * section's notes, bar by bar, into a shared score and sorts them by time. Every section starts
 * its own random sequence from its seed and sees the section after it, so that the bass and fills
 * can lead into the change.
 */
#include "make_music/arrangement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/random.h"

namespace {

// The time grid of the parts: slots 0 to 7 are the eighths of a bar, and half slots are
// sixteenths.
constexpr double kEighth = kBarSeconds / 8.0;
// Semitones above the tonic for each of the seven degrees.
constexpr std::array<int, 7> kMajorScale = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinorScale = {0, 2, 3, 5, 7, 8, 10};

// Chords as scale degrees counted from 0, one per bar: {0, 3, 4, 3} is I, IV, V, IV.
const std::vector<std::vector<int>> kMajorProgressions = {
    {0, 3, 4, 3}, {0, 5, 3, 4}, {0, 4, 5, 3}, {1, 4, 0, 0}, {0, 0, 3, 4}, {0, 3, 0, 4}, {5, 3, 0, 4},
};
const std::vector<std::vector<int>> kMinorProgressions = {
    {0, 6, 5, 4}, {0, 3, 6, 2}, {0, 5, 2, 6}, {0, 3, 4, 0}, {0, 0, 5, 6}, {3, 4, 0, 0},
};

// A triad on a scale degree, as pitch classes above the key's tonic; in a
// minor key the chord on the fifth degree is major, as the tune expects.
std::array<int, 3> triad(const Key& key, int degree)
{
    const auto& scale = key.minor ? kMinorScale : kMajorScale;
    std::array<int, 3> chord{};
    for (int i = 0; i < 3; ++i) {
        // Stacks thirds by taking every second degree, with an octave added past the seventh. In C
        // major, degree 4 takes steps 4, 6 and 8: 7, 11 and 14, which is G, B, D.
        const int step = degree + 2 * i;
        chord[i] = key.tonic + scale[step % 7] + 12 * (step / 7);
    }
    if (key.minor && degree == 4) {
        // Raises the third by a semitone: in A minor the chord E, G, B becomes E, G sharp, B.
        chord[1] += 1;
    }
    return chord;
}

// The pitch of pitch class `pc` closest to `near`.
int place_near(int pc, int near)
{
    // First finds the pitch at or below `near`, then goes up an octave if that is closer. For pc 0
    // near 67 it finds 60, seven away, and returns 72. The double modulo keeps the remainder
    // positive when near is below pc.
    int pitch = near - ((near - pc) % 12 + 12) % 12;
    if (near - pitch > 6) {
        pitch += 12;
    }
    return pitch;
}

// The pitch of pitch class `pc` within [low, low + 11].
int place_from(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

// The bass keeps to the octave from D2 to C#3, where its fundamental drives
// the show's lowest analysed band; only passing notes step outside it.
constexpr int kBassLow = 38;
int bass_note(int pc) { return place_from(pc, kBassLow); }

// Keeps no state but the score. The random source is handed from part to part, so the order of
// calls is part of the result: one extra draw changes everything after it in that section.
class Composer {
public:
    explicit Composer(Score& score) : score_(score) {}

    void section(const Section& s, const Section* next)
    {
        Random random(s.seed);
        // Written once before the bars, so that the same phrases return throughout the section.
        const std::vector<std::vector<Motif>> horn_phrases = write_phrases(random);
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.first_bar + b;
            const int degree = s.progression[b % s.progression.size()];
            // The last bar looks ahead to the next section's first chord; the final section,
            // having none, uses its own first chord.
            const int next_degree = b + 1 < s.bars ? s.progression[(b + 1) % s.progression.size()]
                                    : next != nullptr ? next->progression[0]
                                                      : s.progression[0];
            const std::array<int, 3> chord = triad(s.key, degree);
            // The chord ahead has to be built in the next section's key, which may differ.
            const std::array<int, 3> next_chord = triad(next != nullptr && b + 1 == s.bars ? next->key : s.key,
                                                        next_degree);
            const bool last = b + 1 == s.bars;
            const bool fill = last && next != nullptr && next->kind != s.kind;
            // A crash marks the start of a section, except for the two quiet kinds.
            if (b == 0 && s.kind != SectionKind::Intro && s.kind != SectionKind::Bridge) {
                add(bar, 0, 4.0, Instrument::Crash, 0, 0.55, 0.3);
            }
            play_bar(s, b, bar, chord, next_chord, fill, random);
            // In a bridge the horns wait for the fifth bar; in the outro they leave the last bar
            // to the closing chord.
            if (s.kind == SectionKind::Chorus || (s.kind == SectionKind::Bridge && b >= 4) ||
                (s.kind == SectionKind::Outro && !last)) {
                // The phrases take turns every four bars: bar 6 plays motif 2 of phrase 1.
                const auto& phrase = horn_phrases[(b / 4) % horn_phrases.size()];
                horns(bar, phrase[b % 4], chord, s.kind == SectionKind::Bridge ? 0.55 : 0.85, random);
            }
        }
    }

private:
    // One bar of melody: (eighth slot, length in eighths, chord tone step).
    struct MotifNote {
        // The step counts chord tones upwards from the root: 0 to 2 are the triad, 3 and 4 the
        // root and third an octave higher.
        int slot, eighths, step;
    };
    using Motif = std::vector<MotifNote>;

    // Every note enters the score here, where bar and slot become seconds: slot 3 of bar 2 starts
    // 2 * 8 + 3 = 19 eighths into the piece. Drum parts pass a pitch of 0.
    void add(int bar, double slot, double eighths, Instrument instrument, double pitch, double velocity, double pan,
             bool echo = false)
    {
        Note note;
        note.start = bar * kBarSeconds + slot * kEighth;
        note.length = eighths * kEighth;
        note.instrument = instrument;
        note.pitch = pitch;
        note.velocity = velocity;
        note.pan = pan;
        note.echo = echo;
        score_.notes.push_back(note);
    }

    // Chooses the layers for one bar by the kind of section. `b` counts within the section and
    // shapes its course, while `bar` counts from the start of the piece and places the notes.
    void play_bar(const Section& s, int b, int bar, const std::array<int, 3>& chord,
                  const std::array<int, 3>& next_chord, bool fill, Random& random)
    {
        switch (s.kind) {
        case SectionKind::Intro:
            organ_chord(bar, chord, 8, 0.7);
            if (b >= s.bars / 2) {
                skank(bar, chord, random, false, 0.8);
            }
            shaker(bar, random, 0.5);
            rims(bar, {2, 6}, random);
            root_bass(bar, chord, 0.6);
            if (fill) {
                snare_fill(bar, random);
            }
            break;
        case SectionKind::Verse:
            drums_backbeat(bar, random, false);
            shaker(bar, random, b >= 4 ? 0.85 : 0.65);
            // With the organ bubble, the bass rests in the last two bars of every eight, which
            // opens up the texture.
            if (b % 8 < 6 || !s.organ_bubble) {
                walking_bass(bar, chord, next_chord, random);
            }
            skank(bar, chord, random, false, 1.0);
            if (s.organ_bubble) {
                organ_bubble(bar, chord);
            }
            if (fill) {
                snare_fill(bar, random);
            }
            break;
        case SectionKind::Chorus:
        case SectionKind::Outro:
            // The outro plays like a chorus until its last bar, where the closing chord replaces
            // the whole band.
            if (s.kind == SectionKind::Outro && b + 1 == s.bars) {
                final_chord(bar, chord);
                break;
            }
            drums_backbeat(bar, random, true);
            shaker(bar, random, 1.0);
            busy_bass(bar, chord, next_chord, random);
            skank(bar, chord, random, false, 1.0);
            if (fill) {
                snare_fill(bar, random);
            }
            break;
        case SectionKind::Break:
            stops(bar, chord, b, random);
            break;
        case SectionKind::Dub:
            one_drop(bar, random);
            shaker(bar, random, b % 8 >= 4 ? 0.7 : 0.5);
            dub_bass(bar, chord, random);
            skank(bar, chord, random, true, 0.9);
            // A soft organ chord marks the end of every four bars.
            if (b % 4 == 3) {
                organ_chord(bar, chord, 4, 0.45);
            }
            break;
        case SectionKind::Bridge:
            organ_chord(bar, chord, 8, 0.6);
            rims(bar, {2, 6}, random);
            hats(bar, random, 0.35, false);
            shaker(bar, random, 0.45);
            if (b >= s.bars / 2) {
                root_bass(bar, chord, 0.55);  // the second half builds up again
            } else if (b % 2 == 1) {
                // Placed from E3 upwards, above the usual bass octave, so the low end stays empty
                // until the second half.
                add(bar, 0, 8, Instrument::Bass, place_from(chord[0], 52), 0.45, 0.0);  // high and soft
            }
            if (fill) {
                snare_fill(bar, random);
            }
            break;
        }
    }

    void hats(int bar, Random& random, double level, bool open_offbeats)
    {
        for (int slot = 0; slot < 8; ++slot) {
            const bool offbeat = slot % 2 == 1;
            // When driving, slots 1, 3 and 5 are open and slot 7 is open half the time; otherwise
            // only slot 7 can open, one time in four.
            const bool open = offbeat && (open_offbeats ? slot != 7 || random.below(2) == 0 : slot == 7 && random.below(4) == 0);
            add(bar, slot, 1, open ? Instrument::OpenHat : Instrument::ClosedHat, 0,
                level * (offbeat ? 0.9 : 0.6) * random.uniform(0.85, 1.0), 0.35);
        }
    }

    void rims(int bar, std::initializer_list<int> slots, Random& random)
    {
        for (int slot : slots) {
            add(bar, slot, 1, Instrument::Rim, 0, random.uniform(0.5, 0.65), -0.15);
        }
    }

    void drums_backbeat(int bar, Random& random, bool driving)
    {
        // Driving puts the kick on all four beats, otherwise on one and three only.
        for (int slot = 0; slot < 8; slot += driving ? 2 : 4) {
            add(bar, slot, 1, Instrument::Kick, 0, 0.95, 0.0);
        }
        // The draw happens only when not driving, since && stops at the first false operand.
        if (!driving && random.below(3) == 0) {
            add(bar, 5, 1, Instrument::Kick, 0, 0.6, 0.0);
        }
        add(bar, 2, 1, Instrument::Snare, 0, 0.8, 0.05);
        add(bar, 6, 1, Instrument::Snare, 0, 0.85, 0.05);
        hats(bar, random, 0.55, driving);
    }

    // Sixteenths, leaning on the off-beats.
    void shaker(int bar, Random& random, double level)
    {
        static constexpr std::array<double, 4> kAccents = {0.55, 0.35, 1.0, 0.45};
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
            add(bar, sixteenth * 0.5, 0.5, Instrument::Shaker, 0,
                level * kAccents[sixteenth % 4] * random.uniform(0.85, 1.0), 0.55);
        }
    }

    // Leaves the first beat without a drum accent and puts kick and rim together on the third.
    void one_drop(int bar, Random& random)
    {
        add(bar, 4, 1, Instrument::Kick, 0, 1.0, 0.0);
        add(bar, 4, 1, Instrument::Rim, 0, 0.7, -0.15);
        for (int slot = 0; slot < 8; ++slot) {
            // Odd slots come a sixteenth late, so slot 1 sounds at 1.5; this gives the hats their
            // uneven gait.
            add(bar, slot + 0.5 * (slot % 2), 0.5, Instrument::ClosedHat, 0, random.uniform(0.25, 0.4), 0.35);
        }
    }

    void snare_fill(int bar, Random& random)
    {
        // Sixteenths 8 to 15 are the second half of the bar; the base velocity climbs from 0.45 to
        // 0.80 into the next section.
        for (int sixteenth = 8; sixteenth < 16; ++sixteenth) {
            add(bar, sixteenth * 0.5, 0.5, Instrument::Snare, 0, 0.45 + 0.05 * (sixteenth - 8) + random.uniform(0, 0.05),
                0.05);
        }
    }

    void walking_bass(int bar, const std::array<int, 3>& chord, const std::array<int, 3>& next, Random& random)
    {
        const int root = bass_note(chord[0]);
        const int middle = bass_note(chord[random.below(2) == 0 ? 1 : 2]);
        const int target = bass_note(next[0]);
        // A semitone below or above the coming root, so the fourth beat pulls into the next bar:
        // for a root of 43 it plays 42 or 44.
        const int approach = target + (random.below(2) == 0 ? -1 : 1);
        const std::array<int, 4> line = {root, middle, bass_note(chord[random.below(3)]), approach};
        for (int beat = 0; beat < 4; ++beat) {
            // Each note fills 1.7 of its 2 eighths, leaving a short gap before the next.
            add(bar, beat * 2, 1.7, Instrument::Bass, line[beat], beat == 0 ? 0.95 : 0.85, 0.0);
        }
    }

    // Roots held on one and three, soft: the quiet passages' floor.
    void root_bass(int bar, const std::array<int, 3>& chord, double level)
    {
        add(bar, 0, 3.5, Instrument::Bass, bass_note(chord[0]), level, 0.0);
        add(bar, 4, 3.5, Instrument::Bass, bass_note(chord[0]), level * 0.9, 0.0);
    }

    void busy_bass(int bar, const std::array<int, 3>& chord, const std::array<int, 3>& next, Random& random)
    {
        const int root = bass_note(chord[0]);
        const int fifth = bass_note(chord[2]);
        const int third = bass_note(chord[1]);
        const int target = bass_note(next[0]);
        // Root and fifth in pairs first, then a run through the chord that ends a semitone from
        // the next root.
        const std::array<int, 8> line = {root, root, fifth, fifth, root, third, fifth,
                                         target + (random.below(2) == 0 ? -1 : 1)};
        for (int slot = 0; slot < 8; ++slot) {
            add(bar, slot, 0.85, Instrument::Bass, line[slot], slot % 2 == 0 ? 0.95 : 0.75, 0.0);
        }
    }

    void dub_bass(int bar, const std::array<int, 3>& chord, Random& random)
    {
        const int root = bass_note(chord[0]);
        // The long root leaves room in the first half; the movement comes after beat three.
        add(bar, 0, 3.5, Instrument::Bass, root, 1.0, 0.0);
        add(bar, 4, 1.5, Instrument::Bass, bass_note(chord[2]), 0.9, 0.0);
        add(bar, 6, 0.9, Instrument::Bass, random.below(2) == 0 ? bass_note(chord[1]) : root, 0.85, 0.0);
        add(bar, 7, 0.9, Instrument::Bass, root, 0.8, 0.0);
    }

    void skank(int bar, const std::array<int, 3>& chord, Random& random, bool echo, double level)
    {
        // Close voicing between C4 and B4, pushed a little towards the left.
        std::array<int, 3> voicing{};
        for (int i = 0; i < 3; ++i) {
            // Folding each tone into one octave produces inversions: a G chord of 7, 11, 14
            // becomes 67, 71, 62.
            voicing[i] = place_from(chord[i], 60);
        }
        for (int slot = 1; slot < 8; slot += 2) {
            // With echo, only the off-beats after two and four are struck, so the repeats have
            // space to sound.
            if (echo && slot != 3 && slot != 7) {
                continue;
            }
            const double velocity = level * random.uniform(0.75, 0.9);
            for (int pitch : voicing) {
                add(bar, slot, 0.45, Instrument::Skank, pitch, velocity, -0.45, echo);
            }
        }
    }

    void organ_chord(int bar, const std::array<int, 3>& chord, double eighths, double level)
    {
        // The root is doubled an octave lower at half the level, as a soft foundation.
        add(bar, 0, eighths, Instrument::Organ, place_from(chord[0], 48), level * 0.4, 0.45);
        for (int i = 0; i < 3; ++i) {
            add(bar, 0, eighths, Instrument::Organ, place_from(chord[i], 60), level * 0.8, 0.45);
        }
    }

    void organ_bubble(int bar, const std::array<int, 3>& chord)
    {
        for (int slot = 1; slot < 8; slot += 2) {
            for (int i = 0; i < 3; ++i) {
                // Folding from D4 instead of C4 can give a different inversion from the skank,
                // which plays on the same off-beats.
                add(bar, slot, 0.7, Instrument::Organ, place_from(chord[i], 62), 0.45, 0.5);
            }
        }
    }

    void stops(int bar, const std::array<int, 3>& chord, int b, Random& random)
    {
        // Band hits on one and on the "and" of two; the drums answer.
        const int root = bass_note(chord[0]);
        for (double slot : {0.0, 3.0}) {
            add(bar, slot, 0.9, Instrument::Kick, 0, 0.9, 0.0);
            add(bar, slot, 0.9, Instrument::Bass, root, 0.95, 0.0);
            for (int i = 0; i < 3; ++i) {
                // Pans the three horns to -1, 0 and 1: left, centre and right.
                add(bar, slot, 0.6, Instrument::Horn, place_from(chord[i], 64), 0.7, i - 1.0);
            }
        }
        add(bar, 0, 4, Instrument::Crash, 0, 0.4, -0.3);
        // Every second bar answers with the full fill, the others with a single snare hit.
        if (b % 2 == 1) {
            snare_fill(bar, random);
        } else {
            add(bar, 6, 1, Instrument::Snare, 0, 0.7, 0.05);
        }
    }

    void final_chord(int bar, const std::array<int, 3>& chord)
    {
        add(bar, 0, 4, Instrument::Crash, 0, 0.8, 0.0);
        add(bar, 0, 1, Instrument::Kick, 0, 1.0, 0.0);
        // 14 eighths run past the end of the bar on purpose; compose extends the score beyond the
        // last bar so that the chord can ring.
        add(bar, 0, 14, Instrument::Bass, bass_note(chord[0]), 1.0, 0.0);
        for (int i = 0; i < 3; ++i) {
            add(bar, 0, 14, Instrument::Organ, place_from(chord[i], 60), 0.6, 0.45);
            add(bar, 0, 12, Instrument::Horn, place_from(chord[i], 65), 0.7, i - 1.0);
        }
    }

    // Four one-bar motifs per phrase: a call, its answer, the call again and
    // a closing bar; a chorus has two phrases.
    std::vector<std::vector<Motif>> write_phrases(Random& random)
    {
        std::vector<std::vector<Motif>> phrases;
        for (int p = 0; p < 2; ++p) {
            // Kept in a variable because it is used twice: the third bar must repeat the first
            // exactly.
            const Motif call = write_motif(random, false);
            const Motif answer = write_motif(random, false);
            phrases.push_back({call, answer, call, write_motif(random, true)});
        }
        return phrases;
    }

    Motif write_motif(Random& random, bool closing)
    {
        // Pairs of slot and length in eighths. No pair runs past slot 8, so a motif stays within
        // its bar. The last rhythm, two long notes, is the one for closing bars, though other bars
        // may draw it too.
        static const std::vector<std::vector<std::pair<int, int>>> kRhythms = {
            {{0, 2}, {2, 1}, {3, 3}, {6, 2}},
            {{1, 1}, {2, 1}, {3, 1}, {4, 3}},
            {{0, 3}, {3, 1}, {4, 1}, {5, 3}},
            {{0, 1}, {1, 1}, {2, 2}, {5, 1}, {6, 2}},
            {{2, 2}, {4, 2}, {6, 1}, {7, 1}},
            {{0, 4}, {4, 4}},
        };
        Motif motif;
        const auto& rhythm = closing ? kRhythms[5] : kRhythms[random.below(static_cast<uint32_t>(kRhythms.size()))];
        int step = static_cast<int>(random.below(3));
        for (const auto& [slot, eighths] : rhythm) {
            motif.push_back({slot, eighths, step});
            // The melody moves by at most one chord tone at a time and is held within steps 0 to
            // 4.
            step = std::clamp(step + static_cast<int>(random.below(3)) - 1, 0, 4);
        }
        if (closing) {
            // Ends the phrase on the root, so it sounds finished.
            motif.back().step = 0;
        }
        return motif;
    }

    void horns(int bar, const Motif& motif, const std::array<int, 3>& chord, double level, Random& random)
    {
        for (const MotifNote& m : motif) {
            // Chord tone `step` counted up from the root near A4, and a third
            // (chord tone) below it for the second horn.
            const int octave = m.step / 3;
            // Step 4 is the third one octave up: 4 % 3 picks the tone and 4 / 3 the octave.
            const int lead = place_from(chord[m.step % 3], 67) + 12 * octave;
            // Adding 2 modulo 3 picks the next lower chord tone. On a C chord with the lead at 72,
            // the tone G is placed near 68 and gives 67.
            const int under = place_near(chord[(m.step + 2) % 3], lead - 4);
            const double velocity = level * random.uniform(0.85, 1.0);
            // Only soft horns echo, which in these sections means the bridge at 0.55.
            const bool echo = level < 0.7;
            add(bar, m.slot, m.eighths - 0.2, Instrument::Horn, lead, velocity, 0.25, echo);
            add(bar, m.slot, m.eighths - 0.2, Instrument::Horn, under, velocity * 0.8, -0.25, echo);
        }
    }

    Score& score_;
};

// Chooses what comes after a section. A kind listed twice is twice as likely: a verse leads to a
// chorus in two cases out of five.
SectionKind follow(SectionKind kind, Random& random)
{
    auto pick = [&random](std::initializer_list<SectionKind> choices) {
        return choices.begin()[random.below(static_cast<uint32_t>(choices.size()))];
    };
    switch (kind) {
    case SectionKind::Intro: return SectionKind::Verse;
    case SectionKind::Verse:
        return pick({SectionKind::Chorus, SectionKind::Chorus, SectionKind::Break, SectionKind::Dub, SectionKind::Bridge});
    case SectionKind::Chorus:
        return pick({SectionKind::Verse, SectionKind::Break, SectionKind::Bridge, SectionKind::Bridge, SectionKind::Dub});
    case SectionKind::Break: return pick({SectionKind::Chorus, SectionKind::Verse});
    case SectionKind::Dub: return pick({SectionKind::Verse, SectionKind::Bridge, SectionKind::Chorus});
    case SectionKind::Bridge: return pick({SectionKind::Chorus, SectionKind::Verse});
    case SectionKind::Outro: return SectionKind::Outro;
    }
    return SectionKind::Verse;
}

// Lengths are multiples of four, to fit the four-bar progressions, except for the outro, which
// adds one bar for the final chord.
int section_bars(SectionKind kind, Random& random)
{
    switch (kind) {
    case SectionKind::Intro: return 8;
    case SectionKind::Break: return 4;
    case SectionKind::Bridge: return random.below(2) == 0 ? 8 : 12;
    case SectionKind::Outro: return 9;
    default: return random.below(3) == 0 ? 8 : 16;
    }
}

}  // namespace

// Strings sections together until an outro takes up the remaining bars. The order of the draws
// decides the whole plan for a seed, so a new draw in the loop changes all later sections.
std::vector<Section> plan_sections(double seconds, uint64_t seed)
{
    Random random(seed);
    static constexpr std::array<Key, 6> kKeys = {
        Key{7, false}, Key{2, true}, Key{0, false}, Key{9, true}, Key{5, false}, Key{4, true}};
    const int total_bars = static_cast<int>(std::ceil(seconds / kBarSeconds));
    std::vector<Section> sections;
    int bar = 0;
    size_t key_index = 0;
    int bars_in_key = 0;
    SectionKind kind = SectionKind::Intro;
    while (true) {
        Section s;
        s.kind = kind;
        // A new key every two to three minutes, which a quiet intro opens.
        if (bars_in_key > 80 && (kind == SectionKind::Verse || kind == SectionKind::Chorus)) {
            key_index = (key_index + 1) % kKeys.size();
            bars_in_key = 0;
            s.kind = SectionKind::Intro;
        }
        s.bars = section_bars(s.kind, random);
        // A section is kept only if nine bars remain after it for an ending; otherwise it becomes
        // the outro and takes what is left. With 100 bars in total, a 16-bar section at bar 80
        // becomes an outro of 20. The test on bar keeps the opening intro from being replaced.
        if (bar + s.bars + 9 > total_bars && bar > 0) {
            s.kind = SectionKind::Outro;
            s.bars = total_bars - bar;
        }
        s.key = kKeys[key_index];
        const auto& progressions = s.key.minor ? kMinorProgressions : kMajorProgressions;
        s.progression = progressions[random.below(static_cast<uint32_t>(progressions.size()))];
        s.organ_bubble = random.below(2) == 0;
        // A seed of its own makes a section's notes independent of how many draws the others use.
        s.seed = random.next();
        s.first_bar = bar;
        sections.push_back(s);
        bar += s.bars;
        bars_in_key += s.bars;
        if (s.kind == SectionKind::Outro) {
            break;
        }
        // Uses s.kind because a key change may have turned the planned kind into an intro, which
        // must lead to a verse.
        kind = follow(s.kind, random);
    }
    return sections;
}

// Needs at least one section, since the length is read from the last. Sections are passed with a
// pointer to their successor, or null at the end.
Score compose(const std::vector<Section>& sections)
{
    Score score;
    Composer composer(score);
    for (size_t i = 0; i < sections.size(); ++i) {
        composer.section(sections[i], i + 1 < sections.size() ? &sections[i + 1] : nullptr);
    }
    // Parts are written one after another within a bar, so the notes are not yet in time order.
    // The stable sort keeps simultaneous notes in the order they were added, which makes the
    // result repeatable.
    std::stable_sort(score.notes.begin(), score.notes.end(),
                     [](const Note& a, const Note& b) { return a.start < b.start; });
    const Section& last = sections.back();
    // Three extra seconds let the final notes fade.
    score.seconds = (last.first_bar + last.bars) * kBarSeconds + 3.0;
    return score;
}
