/*
 * Synthesises one note as mono samples from sine waves, saws and filtered noise. render_note sizes
 * a silent buffer from sounding_seconds, seeds a generator from the note and lets the voice for
 * its instrument fill the buffer in place; velocity is applied at the end. The voices keep their
 * filters and oscillators as locals, so these carry nothing over from one note to the next. The
 * times in sounding_seconds and the release times in the voices belong together: a release longer
 * than the time added for it would be cut off before it reaches zero.
 */
#include "make_music/voices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "common/random.h"
#include "make_music/dsp.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDt = 1.0 / kSampleRate;

// Noise that depends only on the note, so a note always sounds the same.
Random note_noise(const Note& note)
{
    // The start counts in samples and the pitch in sixteenths, so a start of 0.5 s adds 22050 x
    // 131 = 2888550 to the key. Length and velocity are left out: notes that differ only in those
    // draw the same noise.
    const auto key = static_cast<uint64_t>(std::llround(note.start * kSampleRate)) * 131 +
                     static_cast<uint64_t>(note.instrument) * 7919 + static_cast<uint64_t>(note.pitch * 16);
    return Random(key);
}

double white(Random& random) { return random.uniform() * 2.0 - 1.0; }

// Attack, then held, then released linearly after `gate` seconds.
double gate_envelope(double t, double attack, double gate, double release)
{
    // The rise goes on past the gate, so a gate shorter than the attack causes no jump in level.
    const double rise = std::min(1.0, t / attack);
    if (t <= gate) {
        return rise;
    }
    // With gate 0.1 and release 0.04, t = 0.12 gives 1 - 0.02 / 0.04 = 0.5. From t = 0.14 on, max
    // holds the level at 0 instead of letting it turn negative.
    return rise * std::max(0.0, 1.0 - (t - gate) / release);
}

void kick(std::vector<float>& out, const Note&, Random& random)
{
    double phase = 0.0;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        const double hz = 46.0 + 120.0 * std::exp(-t / 0.03);
        // The phase is summed sample by sample because the pitch falls, from 166 Hz at the start
        // to about 90 Hz at 0.03 s and on towards 46 Hz. Multiplying a changing hz by t would give
        // a different sweep.
        phase += kTwoPi * hz * kDt;
        const double body = std::sin(phase) * std::exp(-t / 0.2) * std::min(1.0, t / 0.001);
        // Unlike the body, the click has no 1 ms ramp, so it sounds from the first sample on.
        const double click = white(random) * std::exp(-t / 0.004) * 0.3;
        out[n] = static_cast<float>(body + click);
    }
}

void snare(std::vector<float>& out, const Note&, Random& random)
{
    Biquad band;
    band.set(Biquad::Kind::BandPass, 2600.0, 0.6, kSampleRate);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        const double tone = (0.6 * std::sin(kTwoPi * 190.0 * t) + 0.3 * std::sin(kTwoPi * 330.0 * t)) *
                            std::exp(-t / 0.05);
        // The slower decay (0.11 against 0.05) lets the rattle ring on after the tone has gone.
        const double rattle = band.process(white(random)) * std::exp(-t / 0.11);
        out[n] = static_cast<float>(0.55 * tone + 1.3 * rattle);
    }
}

void rim(std::vector<float>& out, const Note&, Random& random)
{
    Biquad band;
    band.set(Biquad::Kind::BandPass, 3000.0, 1.5, kSampleRate);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        const double tone = (0.5 * std::sin(kTwoPi * 1700.0 * t) + 0.6 * std::sin(kTwoPi * 480.0 * t)) *
                            std::exp(-t / 0.018);
        out[n] = static_cast<float>(tone + band.process(white(random)) * std::exp(-t / 0.006));
    }
}

// decay is the time in seconds in which the level falls to about 37%; body weighs the band around
// 3 kHz against the part above 6.5 kHz.
void cymbal(std::vector<float>& out, Random& random, double decay, double body)
{
    Biquad high, band;
    high.set(Biquad::Kind::HighPass, 6500.0, 0.7, kSampleRate);
    band.set(Biquad::Kind::BandPass, 3000.0, 0.9, kSampleRate);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        // One draw feeds both filters. A second draw here would shift the random sequence and
        // change the sound of the note.
        const double x = white(random);
        out[n] = static_cast<float>((high.process(x) + body * band.process(x)) * std::exp(-t / decay) *
                                    std::min(1.0, t / 0.0005));
    }
}

void shaker(std::vector<float>& out, Random& random)
{
    // Seeds in a gourd: a soft swell of bright noise around 3 kHz.
    Biquad low, high;
    low.set(Biquad::Kind::BandPass, 2700.0, 1.6, kSampleRate);
    high.set(Biquad::Kind::BandPass, 3600.0, 1.6, kSampleRate);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        const double x = white(random);
        // The inner max keeps the exponent at 0 during the 12 ms swell, so rise and decay meet at
        // exactly 1.
        const double envelope = std::min(1.0, t / 0.012) * std::exp(-std::max(0.0, t - 0.012) / 0.05);
        out[n] = static_cast<float>((low.process(x) + high.process(x)) * envelope);
    }
}

void bass(std::vector<float>& out, const Note& note, Random&)
{
    const double hz = midi_to_hz(note.pitch);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        // The pitch is constant, so the phase can come straight from t, without a running sum as
        // in kick.
        const double phase = kTwoPi * hz * t;
        // A round fundamental with a growl of upper partials that settles
        // after the pluck.
        const double growl = 0.6 + 0.4 * std::exp(-t / 0.3);
        const double wave = std::sin(phase) +
                            growl * (0.5 * std::sin(2.0 * phase) + 0.4 * std::sin(3.0 * phase) +
                                     0.3 * std::sin(4.0 * phase) + 0.12 * std::sin(5.0 * phase));
        // The release ends 0.04 s after the note's length, within the 0.05 s that sounding_seconds
        // adds. The second factor sinks from 1 towards 0.55, so a held note grows softer but does
        // not die away.
        const double envelope = gate_envelope(t, 0.004, note.length, 0.04) * (0.55 + 0.45 * std::exp(-t / 0.5));
        out[n] = static_cast<float>(0.8 * wave * envelope);
    }
}

void skank(std::vector<float>& out, const Note& note, Random& random)
{
    const double hz = midi_to_hz(note.pitch);
    // This value is drawn before the pick noise; swapping the draws would change the sound of the
    // note.
    Saw saw(random.uniform());
    Biquad tone, pick;
    tone.set(Biquad::Kind::LowPass, 3000.0, 0.9, kSampleRate);
    pick.set(Biquad::Kind::BandPass, 3200.0, 1.2, kSampleRate);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        const double envelope = gate_envelope(t, 0.002, note.length, 0.015) * std::exp(-t / 0.1);
        const double scratch = pick.process(white(random)) * std::exp(-t / 0.01);
        // hz * kDt is the pitch in cycles per sample, about 0.01 for 440 Hz. The scratch stays
        // outside the gate envelope and fades by its own decay, whatever the note's length.
        out[n] = static_cast<float>(0.5 * tone.process(saw.next(hz * kDt)) * envelope + 0.6 * scratch);
    }
}

void organ(std::vector<float>& out, const Note& note, Random&)
{
    // Drawbar mix: fundamental, octave, twelfth, fifteenth, seventeenth.
    static constexpr double kHarmonics[] = {1.0, 2.0, 3.0, 4.0, 5.0};
    // The levels add up to 2.47, so with the factor 0.3 and the tremolo's peak of 1.12 the output
    // stays within about 0.83.
    static constexpr double kLevels[] = {1.0, 0.65, 0.4, 0.3, 0.12};
    const double hz = midi_to_hz(note.pitch);
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        double wave = 0.0;
        for (int h = 0; h < 5; ++h) {
            wave += kLevels[h] * std::sin(kTwoPi * hz * kHarmonics[h] * t);
        }
        const double tremolo = 1.0 + 0.12 * std::sin(kTwoPi * 5.8 * t);
        const double envelope = gate_envelope(t, 0.008, note.length, 0.06);
        out[n] = static_cast<float>(0.3 * wave * tremolo * envelope);
    }
}

void horn(std::vector<float>& out, const Note& note, Random& random)
{
    const double hz = midi_to_hz(note.pitch);
    Saw a(random.uniform()), b(random.uniform());
    Biquad filter;
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = n * kDt;
        // The cutoff moves slowly, so it is set only every 16 samples (about 0.36 ms); n = 0 is
        // among them, so the filter is set before its first sample. At velocity 1 the cutoff falls
        // from 3500 Hz towards 2070 Hz, so velocity shapes the tone as well as the level.
        if (n % 16 == 0) {
            const double bite = std::exp(-t / 0.12);
            filter.set(Biquad::Kind::LowPass, 900.0 + 2600.0 * note.velocity * (0.45 + 0.55 * bite), 0.8,
                       kSampleRate);
        }
        // No vibrato before 0.18 s; it then grows to its full 0.6% at 0.38 s.
        const double vibrato = 1.0 + 0.006 * std::sin(kTwoPi * 5.4 * t) * std::min(1.0, std::max(0.0, t - 0.18) / 0.2);
        // The second saw runs 0.4% higher, so the two beat slowly: 440 Hz against 441.76 Hz.
        const double wave = a.next(hz * vibrato * kDt) + b.next(hz * 1.004 * vibrato * kDt);
        const double envelope = gate_envelope(t, 0.025, note.length, 0.08) * (0.8 + 0.2 * std::exp(-t / 0.1));
        out[n] = static_cast<float>(0.3 * filter.process(wave) * envelope);
    }
}

}  // namespace

// Percussion has a fixed time and ignores note.length; the pitched voices add a little more than
// their release to it.
double sounding_seconds(const Note& note)
{
    switch (note.instrument) {
    case Instrument::Kick: return 0.45;
    case Instrument::Snare: return 0.35;
    case Instrument::Rim: return 0.08;
    case Instrument::ClosedHat: return 0.12;
    case Instrument::OpenHat: return 0.6;
    case Instrument::Crash: return 2.5;
    case Instrument::Shaker: return 0.25;
    case Instrument::Bass: return note.length + 0.05;
    case Instrument::Skank: return note.length + 0.02;
    case Instrument::Organ: return note.length + 0.07;
    case Instrument::Horn: return note.length + 0.09;
    }
    // Reached only for a value outside the cases above; render_note then leaves its buffer silent.
    return note.length;
}

std::vector<float> render_note(const Note& note)
{
    // Rounded up, so a fraction of a sample at the end still gets a place. The voices take their
    // length from out.size() and never resize it.
    std::vector<float> out(static_cast<size_t>(std::ceil(sounding_seconds(note) * kSampleRate)), 0.0f);
    Random random = note_noise(note);
    switch (note.instrument) {
    case Instrument::Kick: kick(out, note, random); break;
    case Instrument::Snare: snare(out, note, random); break;
    case Instrument::Rim: rim(out, note, random); break;
    case Instrument::ClosedHat: cymbal(out, random, 0.035, 2.0); break;
    case Instrument::OpenHat: cymbal(out, random, 0.2, 2.0); break;
    case Instrument::Crash: cymbal(out, random, 1.1, 0.8); break;
    case Instrument::Shaker: shaker(out, random); break;
    case Instrument::Bass: bass(out, note, random); break;
    case Instrument::Skank: skank(out, note, random); break;
    case Instrument::Organ: organ(out, note, random); break;
    case Instrument::Horn: horn(out, note, random); break;
    }
    for (float& sample : out) {
        sample *= static_cast<float>(note.velocity);
    }
    return out;
}
