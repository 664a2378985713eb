/*
 * Synthesises the game's sound effects and menu music from oscillators, seeded noise and filters.
 * Each generator fills a buffer of doubles at 44100 samples a second, scales it to a chosen peak
 * and hands it back as a SoundFile with a description. Filters and phases carry state from sample
 * to sample, so each voice needs its own and must be run in order. The engine loop and the music
 * wrap whatever rings past their end back to the start, so that they repeat without a gap. The
 * list at the end pairs file names with generators, which run only when a job is called.
 */
#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>

#include "canvas.h"

namespace brimble::assetgen {

namespace {

constexpr int kRate = 44100;
constexpr double kTwoPi = 2 * M_PI;

// RBJ biquad sections: enough to shape noise into resonances and tones.
struct Biquad {
    // The defaults pass the input through unchanged. The z values are the filter's memory, and
    // copying a Biquad copies them too.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    double process(double x) {
        double y = b0 * x + z1;
        // The order counts: z1 needs the old z2, so z2 is updated after it.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    // Divides all coefficients by a0 so that process need not, and leaves z1 and z2 at zero, so a
    // new filter starts from silence.
    static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2) {
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }
    // The gain is 1 at hz and falls to 0 at both ends of the spectrum; a higher q narrows the band
    // and makes it ring longer.
    static Biquad bandpass(double hz, double q) {
        double w = kTwoPi * hz / kRate, alpha = std::sin(w) / (2 * q);
        return make(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
    }
    // The coefficients give a gain of exactly 1 at zero frequency. The default q of 0.707 has no
    // bump at the cutoff, while a larger one adds a resonance there.
    static Biquad lowpass(double hz, double q = 0.707) {
        double w = kTwoPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad highpass(double hz, double q = 0.707) {
        double w = kTwoPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
};

using Buffer = std::vector<double>;

size_t samplesOf(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

// Scales the loudest sample, of either sign, to peak. A silent buffer is left alone, which avoids
// dividing by zero.
void normalise(Buffer& b, double peak) {
    double m = 0;
    for (double x : b) m = std::max(m, std::fabs(x));
    if (m > 0)
        for (double& x : b) x *= peak / m;
}

SoundFile mono(const Buffer& b, std::string description) {
    SoundFile f;
    f.samples.assign(b.begin(), b.end());
    f.description = std::move(description);
    return f;
}

// Filters a loop as if it had been playing for ever: the chain runs over three copies and the
// last one is kept, by which time the filters' start-up has died away.
Buffer filterCircular(const Buffer& in, const std::function<double(double)>& chain) {
    // The chain must keep its state between passes, as that is what carries the end of the loop
    // into its start. Each pass overwrites the last, so out ends up with the third.
    Buffer out(in.size());
    for (int pass = 0; pass < 3; ++pass)
        for (size_t i = 0; i < in.size(); ++i) out[i] = chain(in[i]);
    return out;
}

// The kart's single-cylinder engine: each firing is a click and a hiss of exhaust ringing the
// pipe's resonances. `firing` holds the sample positions of the firings and their strength.
struct Firing {
    // May be fractional; the excitation drops the fraction.
    double at;
    double strength;
};

Buffer engineExcitation(const std::vector<Firing>& firings, size_t length, bool circular,
                        uint64_t seed) {
    Buffer e(length, 0.0);
    Rng rng(seed);
    // Decay times in samples: about 31 for the click and 198 for the hiss. A burst runs for six
    // hiss decays, 1190 samples, by which point it is down to about a quarter of a percent.
    const double click = 0.0007 * kRate, hiss = 0.0045 * kRate;
    const size_t burst = static_cast<size_t>(6 * hiss);
    for (const auto& f : firings) {
        size_t start = static_cast<size_t>(f.at);
        for (size_t i = 0; i < burst; ++i) {
            size_t at = start + i;
            // A burst crossing the end is wrapped to the start for a loop and cut off for a
            // one-shot sound.
            if (at >= length) {
                if (!circular) break;
                at %= length;
            }
            double x = static_cast<double>(i);
            // Bursts are added, not stored, because they overlap: at idle the firings are 840
            // samples apart and each burst lasts 1190.
            e[at] +=
                f.strength * (std::exp(-x / click) + 0.55 * rng.range(-1, 1) * std::exp(-x / hiss));
        }
    }
    return e;
}

// Four resonances and a dull low-passed layer run side by side on the same input, then pass
// through the overdrive and a final low-pass. The object holds seven filters' memories, so each
// sound makes its own chain and feeds it consecutive samples.
struct EngineChain {
    Biquad low = Biquad::bandpass(92, 1.3), body = Biquad::bandpass(225, 2.4);
    Biquad mid = Biquad::bandpass(530, 3.0), high = Biquad::bandpass(1300, 2.0);
    Biquad air = Biquad::lowpass(2800), tone = Biquad::lowpass(4200);
    double operator()(double x) {
        double y = 1.1 * low.process(x) + 0.9 * body.process(x) + 0.5 * mid.process(x) +
                   0.22 * high.process(x) + 0.12 * air.process(x);
        // Quiet samples pass nearly unchanged and loud ones are held under a third: 0.1 becomes
        // about 0.097 and 1 about 0.332.
        y = std::tanh(3.0 * y) / 3.0;  // a little grit, as the exhaust overdrives
        return tone.process(y);
    }
};

// Firings of a revving engine: the rate follows `hz(t)`.
std::vector<Firing> firingsAt(const std::function<double(double)>& hz, double from, double to,
                              Rng& rng) {
    std::vector<Firing> out;
    double phase = 0;
    int k = 0;
    for (size_t i = samplesOf(from); i < samplesOf(to); ++i) {
        // The phase counts firings, growing by the current rate over the sample rate. Only 1 is
        // taken off when it fires, and the remainder carries over, so rounding to whole samples
        // does not make the rate drift.
        phase += hz(static_cast<double>(i) / kRate) / kRate;
        if (phase >= 1) {
            phase -= 1;
            // Every second firing is weaker, and each varies by up to a tenth, which gives the
            // engine its uneven beat.
            out.push_back({static_cast<double>(i), (k++ % 2 ? 0.8 : 1.0) * rng.range(0.9, 1.1)});
        }
    }
    return out;
}

// A two-second loop at 52.5 firings a second: 105 firings, exactly periodic. The race plays it
// at pitch 1 (standing) to about 2.1 (flat out with nitro).
SoundFile engineLoop() {
    // 44100 / 840 is 52.5 firings a second, and 840 * 105 is 88200 samples, exactly two seconds.
    constexpr size_t kPeriod = 840, kFirings = 105;
    const size_t length = kPeriod * kFirings;
    Rng rng(11);
    std::vector<Firing> firings;
    // Each firing comes up to 24 samples late, so the rumble is not a pure tone. The last one
    // starts at 87384 at the latest, still within the loop.
    for (size_t k = 0; k < kFirings; ++k)
        firings.push_back({static_cast<double>(k * kPeriod) + rng.range(0, 24),
                           (k % 2 ? 0.8 : 1.0) * rng.range(0.9, 1.1)});
    // Circular here so that the last burst's tail runs on at the start; the filtering below needs
    // an input that already wraps.
    Buffer e = engineExcitation(firings, length, true, 12);
    EngineChain chain;
    Buffer out = filterCircular(e, [&](double x) { return chain(x); });
    normalise(out, 0.8);
    return mono(out, "kart engine, idle rumble; the race raises its pitch with the speed");
}

SoundFile engineStart() {
    const double seconds = 3.0;
    const size_t n = samplesOf(seconds);
    Rng rng(21);
    // The starter and the engine are both added into this buffer and overlap from 0.75 to 0.95
    // seconds, so the motor fades out under the first firings.
    Buffer out(n, 0.0);
    // The starter motor: a whine that labours at every compression.
    Biquad whineFilter = Biquad::bandpass(900, 1.5);
    for (size_t i = 0; i < samplesOf(0.95); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Swings between 0.1 and 1 at 8.5 times a second and drives both the loudness and the
        // pitch, so each labouring dip is also lower.
        double chug = 0.55 + 0.45 * std::sin(kTwoPi * 8.5 * t);
        double f = 260 + 40 * chug;
        double whine = std::sin(kTwoPi * f * t) + 0.5 * std::sin(kTwoPi * 2 * f * t);
        double grind = whineFilter.process(rng.range(-1, 1));
        // Fades in over 50 milliseconds and from 0.8 seconds falls in a straight line to zero at
        // 0.95, which is also where the loop ends; at 0.875 it is at half.
        double env = std::min(1.0, t / 0.05) * (t > 0.8 ? (0.95 - t) / 0.15 : 1);
        out[i] += 0.22 * env * chug * (whine + 0.8 * grind);
    }
    // The engine catches, revs and settles to idle.
    auto hz = [](double t) {
        if (t < 0.9) return 20.0 + (t - 0.75) * 500;
        if (t < 1.25) return 95.0 + 25 * std::sin((t - 0.9) / 0.35 * M_PI / 2);
        return 52.5 + 67.5 * std::exp(-(t - 1.25) / 0.35);
    };
    auto firings = firingsAt(hz, 0.75, seconds, rng);
    Buffer e = engineExcitation(firings, n, false, 22);
    EngineChain chain;
    // Runs from the first sample even though the excitation is silent until 0.75 seconds, so that
    // sample i of both layers is the same moment. The last 0.6 seconds fade to zero.
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = t > 2.4 ? std::max(0.0, (seconds - t) / 0.6) : 1.0;
        out[i] += 1.2 * env * chain(e[i]);
    }
    normalise(out, 0.85);
    return mono(out, "starter motor, the engine catches, revs and settles to idle");
}

SoundFile skid() {
    const double seconds = 0.8;
    const size_t n = samplesOf(seconds);
    Rng rng(31);
    Buffer out(n);
    Biquad hissBand = Biquad::bandpass(2600, 1.6), flutterLp = Biquad::lowpass(30);
    // Phases in turns, summed sample by sample, so the vibrato bends the pitch without breaking
    // the wave.
    double p1 = 0, p2 = 0, p3 = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // A 30 Hz low-pass leaves little of the noise, hence the factor of 4. The result wavers
        // about 1 and is clamped to 0.2 to 1.6 below, so the squeal neither drops out nor flips
        // sign.
        double flutter = 1 + 4 * flutterLp.process(rng.range(-1, 1));
        double vib = 1 + 0.025 * std::sin(kTwoPi * 7.3 * t) + 0.01 * std::sin(kTwoPi * 17 * t);
        p1 += 1080 * vib / kRate;
        p2 += 1630 * vib / kRate;
        p3 += 2170 * vib / kRate;
        double squeal =
            std::sin(kTwoPi * p1) + 0.55 * std::sin(kTwoPi * p2) + 0.3 * std::sin(kTwoPi * p3);
        double env = std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / 0.3);
        out[i] = env * (0.5 * squeal * std::clamp(flutter, 0.2, 1.6) +
                        0.9 * hissBand.process(rng.range(-1, 1)));
    }
    normalise(out, 0.7);
    return mono(out, "tyre squeal of a drifting kart");
}

SoundFile crash() {
    const double seconds = 1.1;
    const size_t n = samplesOf(seconds);
    Rng rng(41);
    Buffer out(n);
    Biquad thudLp = Biquad::lowpass(900), rattle = Biquad::bandpass(3200, 2);
    const double partials[] = {420, 1130, 1875, 2630, 3410};
    const double decays[] = {0.45, 0.35, 0.28, 0.2, 0.15};
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The thump's pitch drops from 165 Hz toward 55 within a few hundredths of a second;
        // summing the phase keeps the falling tone smooth.
        phase += (55 + 110 * std::exp(-t / 0.05)) / kRate;
        double thump = std::sin(kTwoPi * phase) * std::exp(-t / 0.14);
        double noise = thudLp.process(rng.range(-1, 1)) * std::exp(-t / 0.09);
        double clang = 0;
        // Higher partials are weaker, by 1 / (1 + p), and die sooner. Each also starts p radians
        // on, so they do not all begin together.
        for (int p = 0; p < 5; ++p)
            clang += std::sin(kTwoPi * partials[p] * t + p) * std::exp(-t / decays[p]) / (1 + p);
        double rattles = 0;
        // Four knocks, each fading in 12 milliseconds, shape the noise before it enters the rattle
        // filter, so the filter rings on after each knock.
        for (double at : {0.06, 0.13, 0.21, 0.34})
            if (t > at) rattles += std::exp(-(t - at) / 0.012);
        out[i] = 1.0 * thump + 1.4 * noise + 0.35 * clang +
                 0.5 * rattle.process(rng.range(-1, 1) * rattles);
    }
    normalise(out, 0.9);
    return mono(out, "kart hitting a barrier: thump, clang and rattle");
}

// Phase is in turns. Only the third and fifth harmonics are added, both weaker than in a true
// square wave, for a hollow but mild tone.
double softSquare(double phase) {
    return std::sin(kTwoPi * phase) + 0.22 * std::sin(3 * kTwoPi * phase) +
           0.08 * std::sin(5 * kTwoPi * phase);
}

SoundFile beepTone(double hz, double seconds, double release, const char* what) {
    const size_t n = samplesOf(seconds);
    Buffer out(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The two ramps multiply: 4 milliseconds in, then a straight fall to zero over the last
        // release seconds. The high beep of 0.75 seconds with a release of 0.15 starts to fade at
        // 0.6.
        double env = std::min(1.0, t / 0.004) * std::min(1.0, (seconds - t) / release);
        out[i] = env * softSquare(hz * t);
    }
    normalise(out, 0.6);
    return mono(out, what);
}

// The coins counting up: a quick run of ticks that the result screen stops when it is done.
SoundFile countTicks() {
    const double seconds = 4.0, every = 1.0 / 15;
    const size_t n = samplesOf(seconds);
    Buffer out(n, 0.0);
    int k = 0;
    // Stopping 0.05 seconds early leaves room for a whole tick. The last of the sixty starts at
    // 59/15, about 3.93 seconds. Odd and even ticks alternate between 2600 and 2200 Hz.
    for (double at = 0; at < seconds - 0.05; at += every, ++k) {
        double hz = k % 2 ? 2600 : 2200;
        for (size_t i = 0; i < samplesOf(0.05); ++i) {
            double t = static_cast<double>(i) / kRate;
            size_t idx = samplesOf(at) + i;
            if (idx >= n) break;
            out[idx] += std::sin(kTwoPi * hz * t) * std::exp(-t / 0.011) +
                        0.3 * std::sin(kTwoPi * hz * 1.5 * t) * std::exp(-t / 0.006);
        }
    }
    normalise(out, 0.55);
    return mono(out, "coin count-up: fifteen ticks a second for four seconds");
}

SoundFile purchase() {
    const double seconds = 1.4;
    const size_t n = samplesOf(seconds);
    Rng rng(61);
    Buffer out(n, 0.0);
    Biquad clickBand = Biquad::bandpass(1800, 1.2);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The drawer's clack, then two strikes of the till's bell.
        double clack = clickBand.process(rng.range(-1, 1)) * std::exp(-t / 0.02);
        double bell = 0;
        for (auto [at, base] : {std::pair{0.07, 2093.0}, std::pair{0.16, 2637.0}}) {
            if (t < at) continue;
            // Time since the strike, so each partial starts at zero and the bell enters without a
            // click.
            double u = t - at;
            const double ratios[] = {1, 1.5, 2.01, 2.76, 4.07};
            // The partials are not whole multiples of the base, which makes the tone metallic.
            // Each lasts 0.5 / (1 + p) seconds, so the fundamental rings longest.
            for (int p = 0; p < 5; ++p)
                bell += std::sin(kTwoPi * base * ratios[p] * u) * std::exp(-u / (0.5 / (1 + p))) /
                        (1 + p);
        }
        out[i] = 1.4 * clack + 0.6 * bell;
    }
    normalise(out, 0.8);
    return mono(out, "cash register: ka-ching");
}

// ---- The menu music: 32 bars at 126 beats a minute in D major, rendered as one loop. ----

constexpr size_t kBeat = 21000;  // samples: 126 beats a minute at 44.1 kHz
// All divide evenly: 10500, 5250 and 84000 samples. The 32 bars come to 2688000 samples, about 61
// seconds, and no rounding builds up along the way.
constexpr size_t kEighth = kBeat / 2, kSixteenth = kBeat / 4, kBar = 4 * kBeat;
constexpr int kBars = 32;

// Note 69 is 440 Hz and twelve steps double it, so 57 gives 220.
double midiHz(double m) {
    return 440.0 * std::pow(2.0, (m - 69) / 12);
}

// Reads a capital letter, an optional sharp or flat and an octave: C4 gives 0 + 12 * 5 = 60 and
// F#5 gives 6 + 72 = 78. An unknown letter or a missing octave throws.
int noteNumber(const std::string& name) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    int n = base.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') ++n, ++i;
    if (name[i] == 'b') --n, ++i;
    return n + 12 * (std::stoi(name.substr(i)) + 1);
}

struct Stereo {
    Buffer l, r;
    explicit Stereo(size_t n) : l(n, 0.0), r(n, 0.0) {}
    size_t size() const { return l.size(); }
    // Adds a note's samples from `start`, wrapping round the loop; pan -1 left .. 1 right.
    void add(size_t start, const Buffer& s, double gain, double pan) {
        // Square roots keep the power the same at any pan, as the squares of both gains add up to
        // gain squared. The centre gives each side about 0.71; pan must stay within -1 and 1 or a
        // root turns negative.
        double gl = gain * std::sqrt((1 - pan) / 2), gr = gain * std::sqrt((1 + pan) / 2);
        for (size_t i = 0; i < s.size(); ++i) {
            size_t at = (start + i) % size();
            l[at] += gl * s[i];
            r[at] += gr * s[i];
        }
    }
};

// A correction that rounds off the saw's jump, which would otherwise add harsh false tones. Phase
// t runs from 0 to 1 and dt is its step per sample; only within one step of the wrap is the result
// not zero. At phase 0 it is -1, which moves the saw from -1 to 0, the middle of the jump.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double sawAt(double phase, double dt) {
    return 2 * phase - 1 - polyBlep(phase, dt);
}

// Subtracting a shifted saw from another cancels the slopes and leaves two flat levels, duty - 1
// and duty. At 0.32 the wave is -0.68 for 32 percent of the cycle and 0.32 for the rest, so it
// averages zero.
double pulseAt(double phase, double dt, double duty) {
    double p2 = phase + (1 - duty);
    p2 -= std::floor(p2);
    return (sawAt(phase, dt) - sawAt(p2, dt)) / 2;
}

// The buffer is longer than length by a 0.12 second tail, in which the note dies away. The caller
// moves on without counting the tail, so it rings under the next note.
Buffer leadNote(double hz, size_t length) {
    size_t tail = samplesOf(0.12);
    Buffer s(length + tail);
    Biquad lp = Biquad::lowpass(3800);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Vibrato of 0.4 percent sets in after 0.15 seconds, so short notes stay plain. It changes
        // the step dt, which the pulse also needs to round its edges at the right width.
        double vib = t > 0.15 ? 1 + 0.004 * std::sin(kTwoPi * 5.5 * t) : 1;
        double dt = hz * vib / kRate;
        phase += dt;
        phase -= std::floor(phase);
        double env = std::min(1.0, t / 0.008) * (0.7 + 0.3 * std::exp(-t / 0.12));
        // From index length on the level drops with a 30 millisecond decay, so it is near 2
        // percent when the tail ends.
        if (i >= length) env *= std::exp(-static_cast<double>(i - length) / (0.03 * kRate));
        s[i] = env * lp.process(pulseAt(phase, dt, 0.32));
    }
    return s;
}

Buffer bassNote(double hz, size_t length) {
    size_t tail = samplesOf(0.03);
    Buffer s(length + tail);
    Biquad lp = Biquad::lowpass(650, 1.1);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double dt = hz / kRate;
        phase += dt;
        phase -= std::floor(phase);
        double env = std::min(1.0, t / 0.004) * (0.6 + 0.4 * std::exp(-t / 0.08));
        if (i >= length) env *= std::exp(-static_cast<double>(i - length) / (0.008 * kRate));
        // The low-passed saw gives the bass its edge, and the sine on the same phase keeps the
        // fundamental strong.
        s[i] = env * (0.7 * lp.process(sawAt(phase, dt)) + 0.6 * std::sin(kTwoPi * phase));
    }
    return s;
}

Buffer pluckNote(double hz) {
    // Always 0.3 seconds, while sixteenths come every 0.12, so the plucks overlap and blend into
    // the chord.
    Buffer s(samplesOf(0.3));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / 0.002) * std::exp(-t / 0.09);
        s[i] = env * (std::sin(kTwoPi * hz * t) + 0.35 * std::sin(kTwoPi * 2 * hz * t) +
                      0.12 * std::sin(kTwoPi * 3 * hz * t));
    }
    return s;
}

Buffer padChord(const std::vector<double>& hz, size_t length, uint64_t seed) {
    Buffer s(length + samplesOf(0.2), 0.0);
    Rng rng(seed);
    for (double f : hz) {
        // Each note is three saws, two of them 0.4 percent off pitch, which beat slowly against
        // each other. A triad thus takes nine voices.
        for (double detune : {0.996, 1.0, 1.004}) {
            // Made anew for each voice, since one filter's memory cannot serve nine separate
            // passes over the buffer.
            Biquad lp = Biquad::lowpass(1400);
            // A random start phase keeps the voices from all jumping at once at the start.
            double phase = rng.uniform(), dt = f * detune / kRate;
            for (size_t i = 0; i < s.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                double env = std::min(1.0, t / 0.12);
                if (i >= length) env *= std::exp(-static_cast<double>(i - length) / (0.06 * kRate));
                phase += dt;
                phase -= std::floor(phase);
                s[i] += env * lp.process(sawAt(phase, dt));
            }
        }
    }
    return s;
}

Buffer kick() {
    Buffer s(samplesOf(0.22));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch falls from 158 Hz toward 48; the extra burst in the first 30 samples is the
        // beater's click.
        phase += (48 + 110 * std::exp(-t / 0.03)) / kRate;
        s[i] = std::sin(kTwoPi * phase) * std::exp(-t / 0.09) +
               0.3 * std::exp(-t / 0.002) * (i < 30 ? 1 : 0);
    }
    return s;
}

Buffer snare(uint64_t seed) {
    Buffer s(samplesOf(0.2));
    Rng rng(seed);
    Biquad bp = Biquad::bandpass(2200, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] = 0.8 * bp.process(rng.range(-1, 1)) * std::exp(-t / 0.06) +
               0.5 * std::sin(kTwoPi * 190 * t) * std::exp(-t / 0.04);
    }
    return s;
}

Buffer hat(uint64_t seed, double decay) {
    // The length follows the decay: five decays leave under 1 percent. The closed hat at 0.012
    // lasts 0.06 seconds and the open one at 0.06 lasts 0.3.
    Buffer s(samplesOf(decay * 5));
    Rng rng(seed);
    Biquad hp = Biquad::highpass(7000);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] = hp.process(rng.range(-1, 1)) * std::exp(-t / decay);
    }
    return s;
}

struct Chord {
    int root;                // MIDI note of the root in octave 3
    std::vector<int> tones;  // semitones above the root
};

// A final m means minor and the rest names the root: Bm gives B3, note 59, with tones 0, 3 and 7,
// and D gives note 50 with 0, 4 and 7.
Chord chordOf(const std::string& name) {
    bool minor = name.size() > 1 && name.back() == 'm';
    std::string root = minor ? name.substr(0, name.size() - 1) : name;
    return {noteNumber(root + "3"), minor ? std::vector<int>{0, 3, 7} : std::vector<int>{0, 4, 7}};
}

// A melody written as "NOTE:EIGHTHS" tokens; "r" is a rest.
struct Note {
    int midi;  // -1: rest
    int eighths;
};

std::vector<Note> melody(const std::string& text) {
    std::vector<Note> out;
    std::stringstream in(text);
    std::string tok;
    while (in >> tok) {
        auto colon = tok.find(':');
        std::string pitch = tok.substr(0, colon);
        // The colon splits pitch from length, so F#5:2 becomes note 78 for two eighths.
        out.push_back({pitch == "r" ? -1 : noteNumber(pitch), std::stoi(tok.substr(colon + 1))});
    }
    return out;
}

SoundFile music() {
    const size_t length = kBar * kBars;
    Stereo mix(length);
    // Kept apart from the mix so that only the lead is echoed, and so that the taps do not feed
    // each other.
    Stereo echo(length);  // the lead's echo send

    const std::vector<std::string> verse = {"D", "A", "Bm", "G", "D", "A", "G", "A"};
    const std::vector<std::string> bridge = {"G", "D", "A", "Bm", "G", "D", "Em", "A"};
    std::vector<std::string> chords;
    // Four parts of eight chords give 32, one for each bar; the bar loop indexes this list
    // directly, so it must not be shorter than kBars.
    for (const auto* part : {&verse, &verse, &bridge, &verse})
        chords.insert(chords.end(), part->begin(), part->end());

    // Each of the three melodies adds up to 64 eighths, exactly eight bars. A token of the wrong
    // length would push everything after it off the chords.
    const auto tune = melody(
        "A4:2 D5:2 F#5:2 E5:1 D5:1  E5:2 C#5:2 A4:3 r:1  B4:2 D5:2 F#5:2 A5:2  "
        "G5:3 F#5:1 E5:2 D5:2  F#5:2 A5:2 D6:3 C#6:1  B5:2 A5:2 E5:3 r:1  "
        "G5:2 F#5:2 E5:2 D5:1 E5:1  E5:4 C#5:2 A4:2");
    const auto lift = melody(
        "B5:4 A5:2 G5:2  F#5:4 E5:2 D5:2  E5:3 F#5:1 E5:2 C#5:2  D5:4 B4:4  "
        "G5:2 B5:2 D6:2 B5:2  A5:4 F#5:4  G5:2 F#5:2 E5:2 G5:2  A5:6 r:2");
    const auto hook = melody(
        "D5:1 F#5:1 A5:1 F#5:1 D5:1 F#5:1 A5:2  C#5:1 E5:1 A5:1 E5:1 C#5:1 E5:1 A5:2  "
        "D5:1 F#5:1 B5:1 F#5:1 D5:1 F#5:1 B5:2  B4:1 D5:1 G5:1 D5:1 B4:1 D5:1 G5:2  "
        "D5:1 F#5:1 A5:1 F#5:1 D5:1 F#5:1 A5:2  C#5:1 E5:1 A5:1 E5:1 C#5:1 E5:1 A5:2  "
        "B4:1 D5:1 G5:1 D5:1 B4:1 D5:1 G5:2  C#5:2 E5:2 A5:2 r:2");

    auto playMelody = [&](const std::vector<Note>& notes, int firstBar, double gain, int octave,
                          bool withEcho) {
        size_t at = static_cast<size_t>(firstBar) * kBar;
        for (const auto& n : notes) {
            size_t len = static_cast<size_t>(n.eighths) * kEighth;
            if (n.midi >= 0) {
                // The note is held 20 milliseconds short of its slot, so repeated pitches are
                // heard apart. Time still moves by the full length, and a rest only moves time.
                Buffer s = leadNote(midiHz(n.midi + 12 * octave), len - samplesOf(0.02));
                mix.add(at, s, gain, 0);
                if (withEcho) echo.add(at, s, gain, 0);
            }
            at += len;
        }
    };
    playMelody(hook, 0, 0.10, 0, true);
    playMelody(tune, 8, 0.16, 0, true);
    playMelody(lift, 16, 0.16, 0, true);
    playMelody(tune, 24, 0.16, 0, true);
    playMelody(tune, 24, 0.06, -1, false);  // doubled an octave down for the last verse

    // Each drum is rendered once and the same samples are mixed in at every hit.
    const Buffer kk = kick(), sn = snare(71), ht = hat(72, 0.012), open = hat(73, 0.06);
    for (int bar = 0; bar < kBars; ++bar) {
        Chord c = chordOf(chords[bar]);
        size_t b = static_cast<size_t>(bar) * kBar;
        // Sections 0 to 3 are the intro, first verse, bridge and last verse, matching the start
        // bars of the melodies; fill marks the last bar of each.
        int section = bar / 8;
        bool fill = bar % 8 == 7;
        // Bass: eighths bouncing between the root and its octave.
        for (int e = 0; e < 8; ++e) {
            // For D, root 50, the line sits on 38, jumps to 50 on the third and seventh eighths,
            // and ends on 45, a fifth up, to lead into the next bar.
            int note = c.root - 12 + ((e == 2 || e == 6) ? 12 : 0) + (e == 7 ? 7 : 0);
            mix.add(b + e * kEighth, bassNote(midiHz(note), kEighth - samplesOf(0.015)), 0.22, 0);
        }
        // Arpeggio of the chord in sixteenths.
        const int pattern[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3};
        for (int s = 0; s < 16; ++s) {
            int idx = pattern[s];
            // Indexes 0 to 2 are the chord's tones and 3 and 4 the first two again an octave
            // higher: for D, 0 gives 62, 3 gives 74 and 4 gives 78.
            int note = c.root + 12 + (idx < 3 ? c.tones[idx] : 12 + c.tones[idx - 3]);
            mix.add(b + s * kSixteenth, pluckNote(midiHz(note)), section == 0 ? 0.07 : 0.05,
                    s % 2 ? -0.45 : -0.2);
        }
        // Pad under the bridge and the last verse.
        if (section >= 2) {
            std::vector<double> hz;
            for (int t : c.tones) hz.push_back(midiHz(c.root + 12 + t));
            // The bar number changes the seed, so the voices start from other phases each time.
            // The pad's tail runs into the next bar, and the last bar's wraps to the first.
            mix.add(b, padChord(hz, kBar, 80 + bar), 0.018, 0.3);
        }
        // Drums.
        for (int beat = 0; beat < 4; ++beat) {
            size_t at = b + beat * kBeat;
            // The intro is thinner: the kick plays on the first and third beats only, and the
            // snare waits until bar index 4.
            if (section > 0 || beat % 2 == 0) mix.add(at, kk, 0.55, 0);
            if ((section > 0 || bar >= 4) && beat % 2 == 1) mix.add(at, sn, 0.32, 0.1);
            mix.add(at + kEighth, beat == 3 && section > 0 ? open : ht, 0.16, 0.35);
            mix.add(at, ht, 0.08, 0.35);
        }
        // Four extra snare hits in sixteenths across the last beat lead into the next section.
        if (fill)
            for (int s = 0; s < 4; ++s) mix.add(b + 3 * kBeat + s * kSixteenth, sn, 0.22, -0.1);
    }

    // The lead's echo: dotted eighths, alternating sides, wrapping round the loop.
    const size_t delay = 3 * kSixteenth;
    double g = 0.32;
    // The three taps fall 15750, 31500 and 47250 samples after the note at gains of 0.32, 0.16 and
    // 0.08, on the left, right and left.
    for (int tap = 1; tap <= 3; ++tap, g *= 0.5) {
        for (size_t i = 0; i < length; ++i) {
            size_t to = (i + tap * delay) % length;
            double v = 0.5 * (echo.l[i] + echo.r[i]) * g;
            (tap % 2 ? mix.l[to] : mix.r[to]) += v;
        }
    }

    double peak = 0;
    // One peak is taken over both channels, so the final scaling keeps the balance between left
    // and right.
    for (size_t i = 0; i < length; ++i)
        peak = std::max({peak, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
    SoundFile f;
    f.channels = 2;
    f.samples.resize(2 * length);
    // The file starts a moment before the first downbeat, so the loop's seam falls in the
    // ring of the last bar rather than on the attack of the first kick.
    const size_t lead = samplesOf(0.03);
    for (size_t i = 0; i < length; ++i) {
        // Shifts the loop 1323 samples later, so the first downbeat lands at sample 1323 and the
        // file opens with the loop's last 30 milliseconds. Adding length first keeps the unsigned
        // subtraction from going below zero.
        size_t from = (i + length - lead) % length;
        // Left and right samples alternate, which is why the buffer holds twice the length.
        f.samples[2 * i] = static_cast<float>(mix.l[from] * 0.88 / peak);
        f.samples[2 * i + 1] = static_cast<float>(mix.r[from] * 0.88 / peak);
    }
    f.description = "menu music: bright 126 bpm tune in D major, 32 bars";
    return f;
}

}  // namespace

// Holds the functions themselves, so building the list costs little and renders nothing. The two
// start-light beeps share beepTone, the green one an octave above the red.
std::vector<SoundJob> gameSoundJobs() {
    return {
        {"music.wav", music},
        {"engine.wav", engineLoop},
        {"enginestart.mp3", engineStart},
        {"skid.mp3", skid},
        {"crash.mp3", crash},
        {"highbeep.mp3", [] { return beepTone(1568, 0.75, 0.15, "start light: green, go"); }},
        {"lowbeep.mp3", [] { return beepTone(784, 0.35, 0.04, "start light: red"); }},
        {"beep.mp3", countTicks},
        {"caching.mp3", purchase},
    };
}

}  // namespace brimble::assetgen
