/*
 * Builds each sound as floats at kRate straight from formulas, with no recorded material. The
 * three effects fill a mono buffer one sample at a time. Tune instead derives chords, bass and a
 * random-walk melody from a small table and has Note add each one into a shared stereo buffer.
 * That sum may go beyond -1..1 while notes pile up, so Finish has to run once, after the last
 * note, to scale and fade it.
 */
#include "tools/samplemedia/sound.h"

#include <algorithm>
#include <cmath>

#include "tools/samplemedia/image.h"

namespace samplemedia::sound {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The frame count is truncated before multiplying by channels, so the buffer holds whole frames:
// 28 s in stereo gives 617400 frames and 1234800 floats.
std::vector<float> Silence(double seconds, int channels) {
    return std::vector<float>(size_t(seconds * kRate) * size_t(channels), 0.0f);
}

// Equal-tempered pitch in Hz: 69 gives 440, and 12 less, 57, gives 220.
double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

enum class Timbre { kPiano, kPad, kBass, kBell, kPluck };

// A sine kept by rotating a unit vector: one multiply-add per sample instead of a sine call.
struct Phasor {
    double c, s, x = 1, y = 0;
    explicit Phasor(double freq) : c(std::cos(kTwoPi * freq / kRate)), s(std::sin(kTwoPi * freq / kRate)) {}
    double Next() {
        const double v = y;
        // The new x waits in nx because the next line still needs the old one.
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        return v;
    }
};

// An exponential decay exp(-rate t), one multiply per sample.
struct Decay {
    double v = 1, k;
    // A rate of 0 makes k exactly 1, so the value stays at 1; the tables in Note use 0 for "no
    // decay".
    explicit Decay(double rate) : k(std::exp(-rate / kRate)) {}
    double Next() {
        const double out = v;
        v *= k;
        return out;
    }
};

// Adds one note into interleaved stereo samples.
void Note(std::vector<float>& out, double start, double length, double freq, double amp, double pan,
          Timbre timbre) {
    const size_t frames = out.size() / 2;
    const size_t first = size_t(start * kRate);
    // Extra seconds rendered past the nominal length so that the release can ring out.
    const double tail = timbre == Timbre::kPad ? 0.6 : 0.35;
    const size_t count = size_t((length + tail) * kRate);
    // Equal-power panning: 0 is left only, 1 is right only, and 0.5 gives both sides about 0.707
    // of amp.
    const double left = amp * std::cos(pan * M_PI / 2), right = amp * std::sin(pan * M_PI / 2);
    // Partials: frequency ratio, weight and the decay of that partial's own weight.
    struct Partial {
        double ratio, weight, decay;
    };
    std::vector<Partial> partials;
    // Defaults that a case overrides only where it differs; bass, for example, keeps this attack
    // and release.
    double attack = 0.008, decay = 3.5, release = 14;
    switch (timbre) {
    case Timbre::kPad:
        partials = {{1, 0.6, 0}, {2.003, 0.25, 0}, {3.01, 0.15, 0}};
        attack = 0.25, decay = 0, release = 6;
        break;
    case Timbre::kBass:
        partials = {{1, 0.8, 0}, {2, 0.2, 0}};
        decay = 2.2;
        break;
    case Timbre::kBell:
        partials = {{1, 0.6, 0}, {2.76, 0.3, 4}, {5.4, 0.1, 0}};
        attack = 0.002, decay = 3.0, release = 0;
        break;
    case Timbre::kPluck:
        partials = {{1, 0.55, 0}, {2, 0.3, 9}, {3, 0.15, 0}};
        attack = 0.004, decay = 7.0, release = 0;
        break;
    default:
        partials = {{1, 0.6, 0}, {2, 0.25, 2}, {3, 0.15, 0}};
    }
    std::vector<Phasor> osc;
    std::vector<Decay> fades;
    for (const Partial& p : partials) {
        osc.emplace_back(freq * p.ratio);
        fades.emplace_back(p.decay);
    }
    Decay body(decay), tailDecay(release);
    const size_t held = size_t(length * kRate);
    // The second test drops whatever would run past the end of the buffer.
    for (size_t i = 0; i < count && first + i < frames; ++i) {
        const double t = double(i) / kRate;
        double env = std::min(1.0, t / attack) * body.Next();
        // tailDecay first advances once the held part is over, so it starts from 1 and the level
        // doesn't jump. With release 0 the body decay alone shapes the tail.
        if (i >= held && release > 0)
            env *= tailDecay.Next();
        double v = 0;
        for (size_t k = 0; k < osc.size(); ++k)
            v += partials[k].weight * fades[k].Next() * osc[k].Next();
        out[2 * (first + i)] += float(v * env * left);
        out[2 * (first + i) + 1] += float(v * env * right);
    }
}

// A gentle limiter, then the whole piece faded in and out.
void Finish(std::vector<float>& out) {
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    // Brings the loudest sample to 0.8, so a peak of 1.6 gives a gain of 0.5. An all-zero buffer
    // keeps gain 1 and avoids dividing by zero.
    const float gain = peak > 0 ? 0.8f / peak : 1.0f;
    const size_t frames = out.size() / 2;
    const size_t fade = size_t(kRate * 1.5);
    for (size_t i = 0; i < frames; ++i) {
        float g = gain;
        if (i < kRate / 10)
            g *= float(i) / (kRate / 10);
        // i stays below frames, so the unsigned difference is at least 1.
        if (frames - i < fade)
            g *= float(frames - i) / float(fade);
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
}

} // namespace

std::vector<float> Click() {
    std::vector<float> s = Silence(0.04, 1);
    Random rnd(7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double noise = rnd.Unit() * 2 - 1;
        s[i] = float((0.5 * std::sin(kTwoPi * 1800 * t) + 0.4 * noise) * std::exp(-t * 160));
    }
    return s;
}

std::vector<float> Roll() {
    std::vector<float> s = Silence(0.16, 1);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        // Phase is accumulated because the pitch moves, from 500 Hz to about 884 Hz. Multiplying
        // the current frequency by t instead would sweep twice as fast.
        phase += kTwoPi * (500 + 2400 * t) / kRate;
        s[i] = float(0.5 * std::sin(phase) * std::sin(M_PI * t / 0.16));
    }
    return s;
}

std::vector<float> Ding() {
    std::vector<float> s = Silence(0.9, 1);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kRate;
        const double v = 0.5 * std::sin(kTwoPi * 1318.5 * t) +
                         0.25 * std::sin(kTwoPi * 2637 * t) * std::exp(-t * 6) +
                         0.15 * std::sin(kTwoPi * 3950 * t) * std::exp(-t * 9);
        // The 3 ms ramp starts the sound from zero. The weights above sum to 0.9, so the result
        // stays within 0.72.
        s[i] = float(0.8 * v * std::min(1.0, t / 0.003) * std::exp(-t * 4.5));
    }
    return s;
}

std::vector<float> Tune(int index) {
    struct Piece {
        double seconds, bpm;
        int key;
        int progression[4]; // chord roots in scale steps
        Timbre lead;
    };
    const Piece pieces[] = {
        {28, 96, 60, {0, 4, 5, 3}, Timbre::kPiano},  // bright, major
        {32, 84, 57, {0, 5, 3, 4}, Timbre::kPluck},  // calm, minor feel
        {24, 118, 62, {0, 3, 4, 4}, Timbre::kPiano}, // lively
        {36, 72, 55, {0, 5, 1, 4}, Timbre::kBell},   // dreamy
        {30, 104, 64, {0, 4, 3, 4}, Timbre::kPluck}, // sunny
    };
    const Piece& pc = pieces[std::clamp(index, 0, 4)];
    std::vector<float> out = Silence(pc.seconds, 2);
    const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    // Turns a scale step into a note number, rounding octaves down so negative steps work: step 8
    // is key + 14, and step -1 is key - 1.
    auto degree = [&](int step) {
        const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
        return pc.key + major[((step % 7) + 7) % 7] + 12 * octave;
    };
    const double beat = 60.0 / pc.bpm;
    // Whole bars only, leaving at least two seconds for tails and the closing fade. At 96 bpm a
    // bar lasts 2.5 s, so 28 s holds 10 bars.
    const int bars = int((pc.seconds - 2.0) / (4 * beat));
    Random rnd(uint32_t(100 + index));
    int melody = 7;
    for (int bar = 0; bar < bars; ++bar) {
        const int root = pc.progression[bar % 4];
        const double t0 = bar * 4 * beat;
        // Pad chord and bass.
        for (int k = 0; k < 3; ++k)
            Note(out, t0, 4 * beat, Midi(degree(root + 2 * k)), 0.10, 0.3 + 0.2 * k, Timbre::kPad);
        for (int b = 0; b < 4; ++b)
            Note(out, t0 + b * beat, beat * 0.9, Midi(degree(root) - 24 + (b == 2 ? 7 : 0)), 0.28, 0.5,
                 Timbre::kBass);
        // Melody: a walk on the scale that leans towards the chord's notes.
        for (int e = 0; e < 8; ++e) {
            // A rest leaves melody where it was and skips the later draws, so adding or removing
            // any draw changes the rest of the tune.
            if (rnd.Unit() < 0.18)
                continue; // a rest now and then
            melody += rnd.Range(-2, 2);
            if (e % 2 == 0) { // strong beats land on chord notes
                // Steps above the chord root, modulo 7; 0, 2 and 4 are chord notes. The others
                // move down one, except 6, which moves up to the next root: root 4 with melody 10
                // becomes 11.
                const int rel = ((melody - root) % 7 + 7) % 7;
                if (rel == 1 || rel == 3 || rel == 5 || rel == 6)
                    melody += (rel == 6) ? 1 : -1;
            }
            // Clamping comes last, so the range wins over the chord: with root 4, a 5 moves to 4
            // and returns to 5.
            melody = std::clamp(melody, 5, 14);
            const double len = (rnd.Unit() < 0.3 ? 2 : 1) * beat / 2;
            Note(out, t0 + e * beat / 2, len, Midi(degree(melody)), 0.22, 0.45 + 0.1 * (e % 3), pc.lead);
        }
    }
    Finish(out);
    return out;
}

} // namespace samplemedia::sound
