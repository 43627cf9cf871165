// Small signal-processing pieces for the synthesizer.
#pragma once

#include <cmath>
#include <numbers>

// Note 69 gives 440 Hz and twelve steps double the frequency, so 81 gives 880 and 57 gives 220.
inline double midi_to_hz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// A second-order filter (the "cookbook" biquad forms).
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass };

    // Replaces the coefficients but keeps the past samples, so a filter can be retuned mid-signal.
    // q must not be zero, and hz should stay below half of sample_rate.
    void set(Kind kind, double hz, double q, double sample_rate)
    {
        const double w = 2.0 * std::numbers::pi * hz / sample_rate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case Kind::LowPass:
            b0 = b2 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            break;
        case Kind::HighPass:
            b0 = b2 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            break;
        case Kind::BandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
        }
        // Dividing by a0 here spares process() a division on every sample.
        const double a0 = 1.0 + alpha;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b2 / a0;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double process(double x)
    {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    // Until set() is called, these values pass the input through unchanged.
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A sawtooth with the step smoothed (polyBLEP), so it does not alias badly.
class Saw {
public:
    explicit Saw(double phase = 0.0) : phase_(phase) {}

    double next(double increment)  // increment = hz / sample rate
    {
        double value = 2.0 * phase_ - 1.0;
        value -= blep(phase_, increment);
        phase_ += increment;
        phase_ -= std::floor(phase_);
        return value;
    }

private:
    // The correction applies within one sample of the wrap. It is -1 at t = 0 and nears +1 as t
    // nears 1, so next() meets the jump from 1 to -1 close to 0 on both sides.
    static double blep(double t, double dt)
    {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double phase_;
};
