// Writes the game's sound effects as 22.05 kHz mono 16-bit WAV files.
//
//   synth OUTDIR            every synthesised clip into OUTDIR
//   synth normalise IN OUT  brings a recorded clip (the spoken words) to the same loudness
//
// Everything is deterministic: the noise comes from a fixed seed, so a rebuild writes the same
// bytes. Each clip is finished the same way: DC removed, faded in and out so it starts and ends
// on zero, brought to one short-term loudness and held under -1 dBFS by a look-ahead limiter.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Samples per second for the whole tool. Times in seconds scale with it through Make and At, but
// the delays in AddReverb are plain sample counts, and ReadWav refuses a file at another rate, so
// a change here reaches both.
constexpr int kRate = 22050;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Short-term loudness that every clip is brought to (weighted RMS of its loudest 50 ms).
constexpr double kTargetLoudnessDb = -13.0;
// As a factor this is about 0.891 of full scale, so limited samples stay clear of the clamp in
// WriteWav.
constexpr double kCeilingDb = -1.0;

using Buffer = std::vector<double>;

// Starts as silence because the voices add to what is already in the buffer. Make(0.08) gives 1764
// samples.
Buffer Make(double seconds) {
    return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0);
}

// Negative times become 0, as a negative double has no valid conversion to size_t. Otherwise it
// rounds to the nearest sample: 0.0015 s is 33.075, so 33.
size_t At(double seconds) {
    return static_cast<size_t>(std::max(0.0, std::round(seconds * kRate)));
}

// The floor of 1e-12 turns silence into -240 dB instead of minus infinity.
double Db(double gain) {
    return 20 * std::log10(std::max(gain, 1e-12));
}

// Amplitude, not power, hence the 20: -13 dB gives about 0.224.
double FromDb(double db) {
    return std::pow(10.0, db / 20);
}

// Note 69 is A4 at 440 Hz and 12 steps double the pitch, so note 72 gives about 523.25 Hz.
double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12);
}

// xorshift32: the same noise on every machine.
class Noise {
public:
    // A state of zero would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    double White() {
        // Each call moves the state on by one step, so the result depends on how many draws came
        // before it. The 32-bit state divided by 2^31, less 1, lies between -1 and 1.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }
    // Takes one draw and maps it from -1..1 onto lo..hi: a draw of 0 in Uniform(600, 1150) gives
    // 875.
    double Uniform(double lo, double hi) { return lo + (hi - lo) * (White() * 0.5 + 0.5); }

private:
    uint32_t m_state;
};

// RBJ cookbook biquad; coefficients may change every sample for sweeps.
class Biquad {
public:
    void Lowpass(double freq, double q) { Set(freq, q, 0); }
    void Highpass(double freq, double q) { Set(freq, q, 1); }
    void Bandpass(double freq, double q) { Set(freq, q, 2); }
    void HighShelf(double freq, double gainDb) {
        // Dividing by 40 rather than 20 makes `a` the square root of the shelf's gain, as the
        // formulas below expect. For 4 dB, a is about 1.259 and the top of the spectrum is raised
        // by a * a, about 1.585.
        const double a = std::pow(10.0, gainDb / 40);
        const double w = kTwoPi * Clamp(freq) / kRate;
        const double cw = std::cos(w), sw = std::sin(w);
        const double alpha = sw / 2 * std::sqrt(2.0);
        const double sa = 2 * std::sqrt(a) * alpha;
        const double a0 = (a + 1) - (a - 1) * cw + sa;
        m_b0 = a * ((a + 1) + (a - 1) * cw + sa) / a0;
        m_b1 = -2 * a * ((a - 1) + (a + 1) * cw) / a0;
        m_b2 = a * ((a + 1) + (a - 1) * cw - sa) / a0;
        m_a1 = 2 * ((a - 1) - (a + 1) * cw) / a0;
        m_a2 = ((a + 1) - (a - 1) * cw - sa) / a0;
    }
    double Process(double x) {
        // The history holds past inputs and outputs, not values scaled by the coefficients, so the
        // filter can be retuned between samples without being cleared. The older slot must be
        // filled before the newer one is overwritten.
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    // The upper limit is 9922.5 Hz, below half the sample rate, and the lower is 10 Hz. Between
    // them sin(w) stays positive, so alpha does too for a positive q, and a sweep that runs out of
    // range cannot upset the filter.
    static double Clamp(double freq) { return std::clamp(freq, 10.0, kRate * 0.45); }
    // Kind 0 is low-pass, 1 is high-pass and any other value band-pass, the same numbers that
    // AddNoise takes. Every coefficient is divided by a0, so Process needs no division.
    void Set(double freq, double q, int kind) {
        const double w = kTwoPi * Clamp(freq) / kRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        if (kind == 0) {
            m_b0 = (1 - cw) / 2 / a0;
            m_b1 = (1 - cw) / a0;
            m_b2 = m_b0;
        } else if (kind == 1) {
            m_b0 = (1 + cw) / 2 / a0;
            m_b1 = -(1 + cw) / a0;
            m_b2 = m_b0;
        } else {
            m_b0 = alpha / a0;  // constant 0 dB peak gain
            m_b1 = 0;
            m_b2 = -alpha / a0;
        }
        m_a1 = -2 * cw / a0;
        m_a2 = (1 - alpha) / a0;
    }
    // Until a shape is set, these values pass the input through unchanged.
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Rises over `attack` with a half-cosine (no corner to click), then falls exponentially.
double Percussive(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
    // At t == attack both formulas give 1, so the curve has no step there. `decay` is the time in
    // seconds to fall to 1/e, about 37 %, and the curve never quite reaches zero.
    return std::exp(-(t - attack) / decay);
}

// Attack, hold at full level, then a half-cosine release to zero.
double Gate(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
    if (t < attack + hold) return 1;
    const double r = t - attack - hold;
    // Without this the cosine would climb again after the release. The gate is open for attack +
    // hold + release in all, so a caller's length should cover that sum or the release is cut
    // short.
    if (r >= release) return 0;
    return 0.5 + 0.5 * std::cos(kPi * r / release);
}

// One sine of a struck sound: `ratio` multiplies the base frequency, `amp` multiplies the level of
// the strike, and `decay` is in seconds as in Percussive.
struct Partial {
    double ratio;
    double amp;
    double decay;
};

// A struck, decaying body: partials at ratios of `freq`, each with its own decay.
void AddStruck(Buffer& out, double start, double freq, double amp, double attack,
               const std::vector<Partial>& partials, double detuneCents = 0) {
    // Where the sound begins in `out`; samples are added from here on, so voices can overlap.
    const size_t s = At(start);
    double longest = 0;
    for (const Partial& p : partials)
        longest = std::max(longest, p.decay);
    // The inner min keeps the subtraction from wrapping when the start lies past the end, which
    // leaves n at 0. Nine decays bring the slowest partial to about -78 dB, so stopping there is
    // not heard. A sound that would outlast the buffer is cut at its end.
    const size_t n = std::min(out.size() - std::min(out.size(), s), At(attack + longest * 9));
    for (const Partial& p : partials) {
        const double f = freq * p.ratio;
        // Partials close to or above half the sample rate would fold back as false tones.
        // AddStar's highest octave glint, at 3520 Hz, keeps its 2.0 partial at 7040 Hz but loses
        // the 3.01 one at about 10595 Hz.
        if (f > kRate * 0.45) continue;
        // 1200 cents make an octave, so 4 cents is a factor of about 1.0023: at 1000 Hz the two
        // voices beat about 2.3 times a second.
        const double detune = std::pow(2.0, detuneCents / 1200);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = Percussive(t, attack, p.decay);
            double v = std::sin(kTwoPi * f * t);
            // A second voice a few cents away gives the ring a slow, living beat.
            if (detuneCents != 0) v = 0.5 * (v + std::sin(kTwoPi * f * detune * t + 1.3));
            out[s + i] += amp * p.amp * env * v;
        }
    }
}

// Filtered noise with the filter's centre and the level given as functions of time.
void AddNoise(Buffer& out, Noise& noise, double start, double length, int kind, double q,
              const std::function<double(double)>& freqAt,
              const std::function<double(double)>& ampAt) {
    // Two equal filters in series give twice the slope of one. They are local, so each call starts
    // with an empty history and bursts do not leak into one another.
    Biquad f1, f2;
    const size_t s = At(start);
    const size_t n = std::min(out.size() - std::min(out.size(), s), At(length));
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double fc = freqAt(t);
        if (kind == 0) {
            f1.Lowpass(fc, q);
            f2.Lowpass(fc, q);
        } else if (kind == 1) {
            f1.Highpass(fc, q);
            f2.Highpass(fc, q);
        } else {
            f1.Bandpass(fc, q);
            f2.Bandpass(fc, q);
        }
        // One noise draw is spent for each sample written, even where the level is zero. Changing
        // a burst's length therefore shifts the random values of everything later in the same
        // clip.
        out[s + i] += ampAt(t) * f2.Process(f1.Process(noise.White()));
    }
}

// A sine whose pitch follows freqAt and level follows ampAt; phase is integrated so sweeps are
// smooth.
void AddGlide(Buffer& out, double start, double length, const std::function<double(double)>& freqAt,
              const std::function<double(double)>& ampAt, double fmRatio = 0,
              const std::function<double(double)>& fmIndexAt = nullptr) {
    const size_t s = At(start);
    const size_t n = std::min(out.size() - std::min(out.size(), s), At(length));
    // Both phases start at 0, so the first sample is 0 whatever the level. Adding up the phase
    // sample by sample keeps the pitch at freqAt(t); multiplying a moving frequency by t would
    // also bend it by how fast it moves.
    double phase = 0, modPhase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = freqAt(t);
        double mod = 0;
        // Without a ratio and an index function the tone is a plain sine. With them a second
        // oscillator at f * fmRatio shifts the phase, and a larger index makes the tone brighter.
        if (fmRatio > 0 && fmIndexAt) {
            mod = fmIndexAt(t) * std::sin(modPhase);
            modPhase += kTwoPi * f * fmRatio / kRate;
        }
        out[s + i] += ampAt(t) * std::sin(phase + mod);
        phase += kTwoPi * f / kRate;
    }
}

// The voices of the kit.

// Wood block or wooden piece: inharmonic modes that die fast, and the contact noise of the hit.
void AddWood(Buffer& out, Noise& noise, double start, double freq, double amp, double decay) {
    // Higher modes are weaker and die sooner, so the sound dulls as it fades. For Click's 1900 Hz
    // the 6.3 mode would be near 11970 Hz, and AddStruck leaves it out.
    AddStruck(out, start, freq, amp, 0.0008,
              {{1.0, 1.0, decay},
               {2.57, 0.45, decay * 0.55},
               {4.11, 0.22, decay * 0.33},
               {6.3, 0.08, decay * 0.2}});
    // A 12 ms burst of band-passed noise, centred a little over an octave above the body, that
    // gives the hit its edge.
    AddNoise(
        out, noise, start, 0.012, 2, 0.9, [&](double) { return freq * 2.2; },
        [&](double t) { return amp * 0.9 * Percussive(t, 0.0004, 0.0025); });
}

// Marimba bar: the tuned bar's 1 : 4 : 10 partials over a soft mallet.
void AddMarimba(Buffer& out, Noise& noise, double start, double freq, double amp,
                double decay = 0.45) {
    // The upper partials last only 16 % and 5 % as long as the fundamental, so the bar soon rings
    // as almost a pure tone. The 3 at the end is the detuning in cents.
    AddStruck(out, start, freq, amp, 0.002,
              {{1.0, 1.0, decay}, {3.93, 0.3, decay * 0.16}, {9.9, 0.07, decay * 0.05}}, 3);
    // The mallet noise follows the note but stops at 4000 Hz, so high notes do not turn harsh:
    // note 84 would ask for about 4186 Hz.
    AddNoise(
        out, noise, start, 0.02, 2, 1.2, [&](double) { return std::min(freq * 4, 4000.0); },
        [&](double t) { return amp * 0.25 * Percussive(t, 0.0008, 0.004); });
}

// Small bell or chime: nearly harmonic partials with a long fundamental.
void AddBell(Buffer& out, double start, double freq, double amp, double decay = 0.35) {
    // The fundamental gets the whole decay and each higher partial a smaller share, down to a
    // tenth. The second voice is 4 cents away.
    AddStruck(out, start, freq, amp, 0.0015,
              {{1.0, 1.0, decay},
               {2.0, 0.28, decay * 0.5},
               {3.01, 0.12, decay * 0.3},
               {4.2, 0.09, decay * 0.16},
               {5.43, 0.05, decay * 0.1}},
              4);
}

// Soft brass from two-operator FM: the index falls after the attack, as a horn's brightness does.
void AddHorn(Buffer& out, double start, double freq, double amp, double hold, double release,
             double vibrato = 0) {
    const double attack = 0.025;
    // The length is exactly the span of the Gate below, so the tone ends as its release reaches
    // zero. The modulator runs at the note's own frequency, and its index falls from 2.5 towards
    // 0.9.
    AddGlide(
        out, start, attack + hold + release,
        [=](double t) {
            // Vibrato is in cents at 5.5 Hz and grows in over the first 0.25 s, so short notes
            // hardly waver.
            const double v = vibrato * std::min(1.0, t / 0.25) * std::sin(kTwoPi * 5.5 * t);
            return freq * std::pow(2.0, v / 1200);
        },
        [=](double t) { return amp * Gate(t, attack, hold, release); }, 1.0,
        [=](double t) { return 0.9 + 1.6 * std::exp(-t / 0.08); });
}

// A small room: four damped combs into two all-passes (Schroeder), mixed under the dry sound.
void AddReverb(Buffer& buf, double wet, double feedback = 0.78, double damp = 0.35) {
    // Delays in samples, about 25 to 31 ms for the combs and 10 to 13 ms for the second stage.
    // Unequal lengths keep the echoes from falling on the same instants.
    const int combDelays[] = {558, 594, 638, 678};
    const int allpassDelays[] = {278, 220};
    Buffer out(buf.size(), 0.0);
    for (int d : combDelays) {
        Buffer line(static_cast<size_t>(d), 0.0);
        size_t idx = 0;
        double low = 0;
        for (size_t i = 0; i < buf.size(); ++i) {
            const double y = line[idx];
            // A one-pole low-pass inside the loop, so high frequencies die sooner than low ones,
            // as in a furnished room. `feedback` must stay below 1 or the echoes would grow
            // instead of fading.
            low = y * (1 - damp) + low * damp;
            line[idx] = buf[i] + low * feedback;
            idx = (idx + 1) % line.size();
            // A quarter from each of the four combs, so their sum is an average.
            out[i] += y * 0.25;
        }
    }
    for (int d : allpassDelays) {
        Buffer line(static_cast<size_t>(d), 0.0);
        size_t idx = 0;
        for (double& x : out) {
            const double delayed = line[idx];
            const double y = -0.5 * x + delayed;
            line[idx] = x + 0.5 * delayed;
            idx = (idx + 1) % line.size();
            x = y;
        }
    }
    // The dry sound gives up half of what the wet gains: wet 0.2 leaves 0.9 of the dry. The buffer
    // keeps its length, so the clip must be made long enough for its own tail; what remains at the
    // end is faded by Finish.
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = buf[i] * (1 - wet * 0.5) + out[i] * wet;
}

// Dividing by tanh(drive) keeps a sample of 1 at 1 while quieter ones are raised: with drive 1.6,
// 0.5 becomes about 0.72. `drive` must not be 0.
void Saturate(Buffer& buf, double drive) {
    for (double& x : buf)
        x = std::tanh(x * drive) / std::tanh(drive);
}

// Finishing: the same for every clip.

void RemoveDc(Buffer& buf) {
    Biquad hp;
    // 30 Hz lies below the lowest tone of the clips, Bomb's glide towards 38 Hz, so the offset
    // goes and the bass stays.
    hp.Highpass(30, 0.707);
    for (double& x : buf)
        x = hp.Process(x);
}

// Loudness as K-weighting sees it, roughly: low end cut, presence lifted.
double ShortTermLoudness(const Buffer& buf) {
    Biquad hp, shelf;
    hp.Highpass(100, 0.5);
    shelf.HighShelf(1700, 4);
    Buffer w(buf.size());
    for (size_t i = 0; i < buf.size(); ++i)
        w[i] = shelf.Process(hp.Process(buf[i]));
    // Windows of 50 ms that start every 110 samples, so a short hit falls well inside at least one
    // of them.
    const size_t window = At(0.05), hop = At(0.005);
    double best = 0;
    // The first window is measured even when the clip is shorter than 50 ms.
    for (size_t s = 0; s == 0 || s + window <= w.size(); s += hop) {
        double sum = 0;
        const size_t e = std::min(w.size(), s + window);
        for (size_t i = s; i < e; ++i)
            sum += w[i] * w[i];
        // Divides by the full window even when the clip fills only part of it, so a very short
        // sound measures as quieter and gets more gain. An empty buffer gives 0.
        best = std::max(best, std::sqrt(sum / static_cast<double>(window)));
        if (e == w.size()) break;
    }
    return best;
}

// Look-ahead peak limiter: the gain needed at each peak is spread over the samples around it,
// so the gain never jumps and peaks never pass the ceiling.
void Limit(Buffer& buf, double ceiling) {
    const size_t n = buf.size();
    // 33 samples to each side. The minimum and the average below must use the same reach, because
    // the limit at a peak rests on it.
    const int look = static_cast<int>(At(0.0015));
    Buffer need(n), gain(n);
    for (size_t i = 0; i < n; ++i)
        need[i] = std::min(1.0, ceiling / std::max(1e-12, std::abs(buf[i])));
    // The share of the gain reduction that is left after one sample; after 50 ms about 37 %
    // remains.
    const double release = std::exp(-1.0 / (0.05 * kRate));
    double held = 1;
    for (size_t i = 0; i < n; ++i) {
        double lowest = 1;
        // Stops at the first sample so that the unsigned index cannot wrap below zero. `n - 1` on
        // the next line is only reached when n is at least 1.
        const size_t lo = i >= static_cast<size_t>(look) ? i - look : 0;
        const size_t hi = std::min(n - 1, i + look);
        for (size_t k = lo; k <= hi; ++k)
            lowest = std::min(lowest, need[k]);
        // The gain drops at once to the lowest need in reach but recovers slowly: from 0.5 it is
        // back to about 0.82 after 50 ms.
        held = std::min(lowest, 1 - (1 - held) * release);
        gain[i] = held;
    }
    for (size_t i = 0; i < n; ++i) {
        // Averaging turns the steps of `gain` into ramps. Every gain within reach of a peak
        // already took that peak into its minimum, so their average is no higher than the peak
        // needs. Places outside the clip count as 1, which can raise the average near the ends;
        // the clamp below catches that.
        double sum = 0;
        int count = 0;
        for (int k = -look; k <= look; ++k) {
            const long j = static_cast<long>(i) + k;
            sum += (j >= 0 && j < static_cast<long>(n)) ? gain[static_cast<size_t>(j)] : 1.0;
            ++count;
        }
        buf[i] *= sum / count;
    }
    for (double& x : buf)
        x = std::clamp(x, -ceiling, ceiling);
}

void Fade(Buffer& buf, double in, double out) {
    // Both fades are cut to the clip's length, so a tiny clip is not overrun. With a length of 0
    // the loops do not run and nothing is divided by zero. The first and the last sample get a
    // factor of exactly 0.
    const size_t fi = std::min(buf.size(), At(in)), fo = std::min(buf.size(), At(out));
    for (size_t i = 0; i < fi; ++i)
        buf[i] *= 0.5 - 0.5 * std::cos(kPi * i / fi);
    for (size_t i = 0; i < fo; ++i)
        buf[buf.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / fo);
}

// What Finish measured, for PrintReport. `limitedDb` is how far the loudest sample stood above the
// ceiling before limiting, or 0 if it did not.
struct Report {
    double seconds, peakDb, loudnessDb, limitedDb;
};

// Works in place, and the order matters: the offset goes first so that the fades really end on
// zero, loudness is measured on the faded sound, and limiting comes after the gain because the
// gain is what pushes peaks over the ceiling.
Report Finish(Buffer& buf, double fadeOut = 0.012) {
    RemoveDc(buf);
    Fade(buf, 0.0015, fadeOut);
    const double loudness = ShortTermLoudness(buf);
    // A measured loudness of 0.1 (-20 dB) gives a gain of about 2.24, which is +7 dB. The floor
    // avoids dividing by zero for a silent clip, which stays silent.
    const double gain = FromDb(kTargetLoudnessDb) / std::max(loudness, 1e-9);
    for (double& x : buf)
        x *= gain;
    double before = 0;
    for (double x : buf)
        before = std::max(before, std::abs(x));
    Limit(buf, FromDb(kCeilingDb));
    // Limiting only turns down, so the ends stay at zero; fade again to be exact after rounding.
    Fade(buf, 0.0015, fadeOut);
    double peak = 0;
    for (double x : buf)
        peak = std::max(peak, std::abs(x));
    // Loudness is measured again here, as heavy limiting can leave a clip below the target.
    return {static_cast<double>(buf.size()) / kRate, Db(peak), Db(ShortTermLoudness(buf)),
            std::max(0.0, Db(before) - kCeilingDb)};
}

// Low byte first, as WAV requires, whatever the machine's own byte order: 0x1234 is written as 34
// 12.
void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Four bytes, lowest first, like Put16.
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const Buffer& buf) {
    std::string data;
    data.reserve(buf.size() * 2);
    for (double x : buf) {
        // Scaling by 32767 instead of 32768 keeps +1.0 inside 16 bits; -1.0 becomes -32767.
        const long v = std::lround(std::clamp(x, -1.0, 1.0) * 32767);
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    Put32(wav, static_cast<uint32_t>(36 + data.size()));
    wav += "WAVEfmt ";
    // The format chunk has 16 bytes: tag 1 for PCM, one channel, the rate, bytes per second (rate
    // * 2), 2 bytes per frame and 16 bits per sample.
    Put32(wav, 16);
    Put16(wav, 1);
    Put16(wav, 1);
    Put32(wav, kRate);
    Put32(wav, kRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav += "data";
    Put32(wav, static_cast<uint32_t>(data.size()));
    wav += data;
    std::ofstream file(path, std::ios::binary);
    file << wav;
    return static_cast<bool>(file);
}

// Reads a 16-bit mono PCM WAV at our rate (the make script converts to that first).
bool ReadWav(const std::string& path, Buffer& buf, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The casts to unsigned char stop bytes of 0x80 and above from being sign-extended and
    // spoiling the high byte.
    auto u16 = [&](size_t o) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[o]) |
                                     (static_cast<unsigned char>(bytes[o + 1]) << 8));
    };
    auto u32 = [&](size_t o) {
        return static_cast<uint32_t>(u16(o)) | (uint32_t{u16(o + 2)} << 16);
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = path + " is not a WAV file";
        return false;
    }
    bool format = false;
    // Walks the chunks after the 12-byte header until one holds the samples. Unknown chunks are
    // stepped over, and so is a data chunk that comes before the format, since its layout is not
    // known yet.
    for (size_t o = 12; o + 8 <= bytes.size();) {
        const std::string id = bytes.substr(o, 4);
        // The stated size is cut to what the file really holds, so a truncated recording gives the
        // samples that are there.
        const size_t size = std::min<size_t>(u32(o + 4), bytes.size() - o - 8);
        if (id == "fmt ") {
            uint16_t tag = u16(o + 8);
            // 0xFFFE marks the extensible format, where the real tag is in the first two bytes of
            // the sub-format, 24 bytes into the chunk.
            if (tag == 0xFFFE && size >= 26) tag = u16(o + 8 + 24);
            if (tag != 1 || u16(o + 10) != 1 || u32(o + 12) != kRate || u16(o + 22) != 16) {
                error = path + " must be 16-bit mono PCM at 22050 Hz";
                return false;
            }
            format = true;
        } else if (id == "data" && format) {
            // Two bytes make one sample, so an odd last byte is dropped. Dividing by 32768 maps
            // the lowest value, -32768, to exactly -1.0.
            buf.resize(size / 2);
            for (size_t i = 0; i < buf.size(); ++i)
                buf[i] = static_cast<int16_t>(u16(o + 8 + 2 * i)) / 32768.0;
            return true;
        }
        // Chunks are padded to an even length and the padding is not part of the size: a size of 5
        // moves on by 8 + 5 + 1 = 14 bytes.
        o += 8 + size + (size & 1);
    }
    error = path + " has no data";
    return false;
}

// The clips.

Buffer Click(Noise& noise) {
    Buffer b = Make(0.08);
    // The knock is at 0 s, and Finish's fade-in takes the first 33 samples, so the onset is
    // softened a little.
    AddWood(b, noise, 0.0, 1900, 0.8, 0.02);
    // A little low pop under the tick gives the button some body.
    AddGlide(
        b, 0.0, 0.05, [](double t) { return 950 - 350 * std::min(1.0, t / 0.02); },
        [](double t) { return 0.35 * Percussive(t, 0.001, 0.012); });
    return b;
}

Buffer BrokenBlockCollision(Noise& noise) {
    Buffer b = Make(0.12);
    AddWood(b, noise, 0.0, 1150, 0.6, 0.025);
    // Rising a little: the piece leaves the tray.
    AddGlide(
        b, 0.0, 0.1, [](double t) { return 520 + 300 * std::min(1.0, t / 0.05); },
        [](double t) { return 0.5 * Percussive(t, 0.003, 0.025); });
    return b;
}

Buffer PlacedBlock(Noise& noise) {
    Buffer b = Make(0.22);
    AddStruck(b, 0.0, 420, 0.8, 0.0008,
              {{1.0, 1.0, 0.055}, {1.72, 0.6, 0.04}, {2.63, 0.4, 0.025}, {3.9, 0.2, 0.012}});
    // A thump that drops from 155 Hz towards 95 Hz within a few hundredths of a second gives the
    // piece its weight.
    AddGlide(
        b, 0.0, 0.15, [](double t) { return 95 + 60 * std::exp(-t / 0.015); },
        [](double t) { return 0.7 * Percussive(t, 0.001, 0.035); });
    AddNoise(
        b, noise, 0.0, 0.03, 0, 0.7, [](double) { return 2600; },
        [](double t) { return 0.8 * Percussive(t, 0.0004, 0.004); });
    return b;
}

// Uses no noise, but takes the parameter so that it fits Clip::make.
Buffer PlacedFailed(Noise&) {
    Buffer b = Make(0.27);
    const double starts[] = {0.0, 0.12};
    const double pitches[] = {165, 150};
    for (int k = 0; k < 2; ++k) {
        // Each buzz gets its own buffer and its own fresh filters, and only the filtered result is
        // added to the clip. The second starts at 0.12 s, after the first gate has closed at 0.096
        // s.
        Buffer tone = Make(0.27);
        AddGlide(
            tone, starts[k], 0.11, [=](double t) { return pitches[k] * (1 - 0.05 * t / 0.1); },
            [](double t) { return 0.5 * Gate(t, 0.006, 0.055, 0.035); }, 1.0,
            [](double) { return 2.2; });
        Biquad lp1, lp2;
        lp1.Lowpass(1600, 0.707);
        lp2.Lowpass(1600, 0.707);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] += lp2.Process(lp1.Process(tone[i]));
    }
    return b;
}

Buffer BreakBlock(Noise& noise) {
    Buffer b = Make(0.65);
    // The row cracks apart: a quick run of wooden knocks, falling away.
    const double times[] = {0.0, 0.013, 0.027, 0.043, 0.062, 0.086, 0.114};
    // Each knock is 18 % weaker than the one before, from 0.75 down to about 0.23 at the seventh.
    // Its pitch is one draw from the generator that also feeds its contact noise.
    for (int k = 0; k < 7; ++k)
        AddWood(b, noise, times[k], noise.Uniform(600, 1150), 0.75 * std::pow(0.82, k), 0.03);
    // Then the reward: a bright upward chime and a breath of air.
    const double notes[] = {79, 84, 88};  // G5 C6 E6
    for (int k = 0; k < 3; ++k)
        AddBell(b, 0.03 + 0.05 * k, MidiHz(notes[k]), 0.28, 0.22);
    AddNoise(
        b, noise, 0.0, 0.4, 2, 1.4, [](double t) { return 1200 + 3000 * std::min(1.0, t / 0.25); },
        [](double t) { return 0.35 * Gate(t, 0.05, 0.05, 0.25); });
    AddReverb(b, 0.18);
    return b;
}

Buffer Highscore(Noise& noise) {
    Buffer b = Make(1.5);
    const double run[] = {67, 72, 76, 79};  // G4 C5 E5 G5
    // Each note lasts 0.135 s but the next starts after 0.11 s, so they overlap slightly and the
    // run sounds joined.
    for (int k = 0; k < 4; ++k)
        AddHorn(b, 0.11 * k, MidiHz(run[k]), 0.28, 0.05, 0.06);
    const double chord[] = {72, 76, 79, 84};  // C major, C6 on top
    for (double note : chord)
        AddHorn(b, 0.45, MidiHz(note), 0.2, 0.45, 0.5, 12);
    // Sparkle over the final chord.
    const double sparkle[] = {91, 96, 100};  // G6 C7 E7
    for (int k = 0; k < 3; ++k)
        AddBell(b, 0.45 + 0.06 * k, MidiHz(sparkle[k]), 0.12, 0.3);
    AddNoise(
        b, noise, 0.45, 0.8, 2, 2.0, [](double) { return 6000; },
        [](double t) { return 0.05 * Gate(t, 0.05, 0.1, 0.6); });
    AddReverb(b, 0.25);
    return b;
}

Buffer Lose(Noise& noise) {
    Buffer b = Make(1.45);
    // The classic falling three, then a long sigh on the last note.
    const double notes[] = {67, 66, 65};  // G4 F#4 F4
    // Plays one note in a buffer of its own, so that its low-pass does not touch the rest, then
    // adds it to `b`. `bend` and `vibrato` are in cents, and the bend is a fall spread over hold +
    // release.
    auto mellow = [&](double start, double freq, double amp, double hold, double release,
                      double bend, double vibrato) {
        Buffer tone = Make(1.45);
        AddGlide(
            tone, start, 0.02 + hold + release,
            [=](double t) {
                const double v = vibrato * std::min(1.0, t / 0.3) * std::sin(kTwoPi * 5 * t);
                return freq *
                       std::pow(2.0, (v - bend * std::min(1.0, t / (hold + release))) / 1200);
            },
            [=](double t) { return amp * Gate(t, 0.02, hold, release); }, 2.0,
            [](double t) { return 0.6 + 0.6 * std::exp(-t / 0.1); });
        Biquad lp;
        lp.Lowpass(2000, 0.707);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] += lp.Process(tone[i]);
    };
    for (int k = 0; k < 3; ++k)
        mellow(0.22 * k, MidiHz(notes[k]), 0.45, 0.12, 0.08, 0, 0);
    // Sinks by 60 cents, from about 330 Hz to about 318 Hz, and ends at 1.43 s, just inside the
    // buffer.
    mellow(0.66, MidiHz(64), 0.5, 0.3, 0.45, 60, 25);   // E4, sagging
    AddMarimba(b, noise, 0.66, MidiHz(40), 0.35, 0.6);  // a low wooden floor under it
    AddReverb(b, 0.2);
    return b;
}

Buffer Spin(Noise& noise) {
    Buffer b = Make(0.35);
    // The level uses min(1, ...) so that the sine never goes below zero; a negative base raised to
    // 1.5 would give NaN and spoil the clip.
    AddNoise(
        b, noise, 0.0, 0.35, 2, 2.5,
        [](double t) {
            // The power of 0.8 brings the top of the sweep forward: 2450 Hz is reached at about
            // 0.147 s instead of halfway, so the fall takes longer than the rise.
            const double x = t / 0.35;
            return 450 + 2000 * std::sin(kPi * std::pow(x, 0.8));
        },
        [](double t) { return 0.9 * std::pow(std::sin(kPi * std::min(1.0, t / 0.34)), 1.5); });
    return b;
}

Buffer Firework(Noise& noise) {
    Buffer b = Make(1.25);
    // Launch: a rising whistle with hiss around it.
    AddGlide(
        b, 0.0, 0.36, [](double t) { return 900 * std::pow(2.4, t / 0.36); },
        [](double t) { return 0.12 * Gate(t, 0.03, 0.25, 0.08); });
    AddNoise(
        b, noise, 0.0, 0.36, 2, 3.0, [](double t) { return 1800 * std::pow(2.0, t / 0.36); },
        [](double t) { return 0.3 * Gate(t, 0.05, 0.22, 0.09); });
    // Burst.
    AddNoise(
        b, noise, 0.37, 0.5, 0, 0.7, [](double t) { return 200 + 2800 * std::exp(-t / 0.06); },
        [](double t) { return 1.3 * Percussive(t, 0.0015, 0.09); });
    AddGlide(
        b, 0.37, 0.4, [](double t) { return 60 + 70 * std::exp(-t / 0.05); },
        [](double t) { return 0.8 * Percussive(t, 0.002, 0.1); });
    // Crackle of the falling sparks, thinning out.
    for (int k = 0; k < 48; ++k) {
        // The power of 1.6 crowds the sparks towards the start: a draw of 0.5 lands at about 0.68
        // s, not 0.8 s. The three draws stand in separate statements, which fixes their order;
        // inside one expression C++ would leave it open and the output could differ between
        // builds.
        const double t = 0.45 + 0.7 * std::pow(noise.Uniform(0, 1), 1.6);
        const double amp = 0.5 * std::exp(-(t - 0.45) / 0.35) * noise.Uniform(0.4, 1.0);
        const double freq = noise.Uniform(2500, 6000);
        AddNoise(
            b, noise, t, 0.01, 2, 2.0, [=](double) { return freq; },
            [=](double u) { return amp * Percussive(u, 0.0003, 0.0015); });
    }
    AddReverb(b, 0.22);
    return b;
}

// One second, tick and tock, ending in silence: looped, it repeats with no seam.
Buffer TickTimer(Noise& noise) {
    // Exactly kRate samples, as the loop's period is the buffer's length: one sample more or less
    // would make a looped clock drift.
    Buffer b(kRate, 0.0);
    // The tick starts 1.5 ms in, just after Finish's fade-in, so its attack is kept. The tock
    // follows exactly half a second later, lower and softer.
    AddWood(b, noise, 0.0015, 1500, 0.8, 0.014);
    AddWood(b, noise, 0.5015, 1150, 0.55, 0.014);
    return b;
}

Buffer AddStar(int index) {
    Buffer b = Make(0.42);
    const double pentatonic[] = {84, 86, 88, 91, 93};  // C6 D6 E6 G6 A6
    // `index` must be 0 to 4, as it is not checked; main passes just those.
    const double f = MidiHz(pentatonic[index]);
    AddBell(b, 0.0, f, 0.6, 0.2);
    AddBell(b, 0.0, f * 2, 0.12, 0.08);  // a glint an octave up
    AddReverb(b, 0.15);
    return b;
}

Buffer GotSpin(Noise& noise) {
    Buffer b = Make(0.7);
    const double notes[] = {76, 79, 83, 88};  // E5 G5 B5 E6
    for (int k = 0; k < 4; ++k)
        AddBell(b, 0.05 * k, MidiHz(notes[k]), 0.32, 0.22);
    AddNoise(
        b, noise, 0.0, 0.5, 2, 2.0, [](double t) { return 4500 + 2000 * t; },
        [](double t) { return 0.08 * Gate(t, 0.1, 0.1, 0.3); });
    AddReverb(b, 0.22);
    return b;
}

Buffer Bomb(Noise& noise) {
    Buffer b = Make(1.0);
    // Crack, boom, and rubble settling.
    AddNoise(
        b, noise, 0.0, 0.03, 1, 0.7, [](double) { return 1200; },
        [](double t) { return 0.9 * Percussive(t, 0.0005, 0.006); });
    AddGlide(
        b, 0.0, 0.9, [](double t) { return 38 + 75 * std::exp(-t / 0.08); },
        [](double t) { return 1.0 * Percussive(t, 0.003, 0.22); });
    AddNoise(
        b, noise, 0.0, 0.95, 0, 0.8, [](double t) { return 150 + 2600 * std::exp(-t / 0.12); },
        [](double t) { return 1.4 * Percussive(t, 0.002, 0.2); });
    for (int k = 0; k < 10; ++k) {
        // Rubble falls between 0.08 s and 0.53 s, and later pieces are quieter.
        const double t = 0.08 + noise.Uniform(0, 0.45);
        AddWood(b, noise, t, noise.Uniform(250, 600), 0.25 * std::exp(-t / 0.3), 0.02);
    }
    // Comes before the reverb, so the crack and boom are thickened together while the room's tail
    // stays undistorted.
    Saturate(b, 1.6);
    AddReverb(b, 0.12);
    return b;
}

Buffer BoxOpening(Noise& noise) {
    Buffer b = Make(0.95);
    // The lid's hinge: pulses whose rate climbs, ringing two wooden resonances.
    {
        Buffer pulses = Make(0.95);
        double phase = 0;
        for (size_t i = 0; i < At(0.3); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The rate climbs from 35 to 95 pulses a second. Adding up the phase gives a pulse at
            // each whole turn, about 19 in 0.3 s, and taking off 1 instead of resetting to 0 keeps
            // the remainder, so the spacing stays even.
            phase += (35 + 60 * t / 0.3) / kRate;
            if (phase >= 1) {
                phase -= 1;
                pulses[i] = noise.Uniform(0.6, 1.0) * Gate(t, 0.06, 0.16, 0.08);
            }
        }
        // The narrow bands ring at each pulse like a wooden box. A pulse is a single sample and
        // carries little energy, hence the factor of 6 below.
        Biquad r1, r2;
        r1.Bandpass(720, 9);
        r2.Bandpass(1350, 7);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] += 6.0 * (r1.Process(pulses[i]) + 0.7 * r2.Process(pulses[i]));
    }
    // The lid pops up, then the treasure glitters.
    AddStruck(b, 0.31, 300, 0.7, 0.001, {{1.0, 1.0, 0.05}, {1.8, 0.5, 0.03}, {2.9, 0.25, 0.015}});
    AddWood(b, noise, 0.31, 900, 0.3, 0.02);
    const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (int k = 0; k < 4; ++k)
        AddBell(b, 0.36 + 0.045 * k, MidiHz(notes[k]), 0.25, 0.2);
    AddReverb(b, 0.2);
    return b;
}

Buffer BoosterIconFlying(Noise& noise) {
    Buffer b = Make(0.4);
    // The centre climbs from 800 Hz to 3600 Hz at 0.35 s and goes on rising while the level fades
    // out.
    AddNoise(
        b, noise, 0.0, 0.4, 2, 3.0, [](double t) { return 800 * std::pow(4.5, t / 0.35); },
        [](double t) { return 0.9 * std::pow(std::sin(kPi * std::min(1.0, t / 0.39)), 2.0); });
    AddGlide(
        b, 0.0, 0.38, [](double t) { return 500 * std::pow(2.2, t / 0.35); },
        [](double t) { return 0.08 * std::pow(std::sin(kPi * std::min(1.0, t / 0.38)), 2.0); });
    return b;
}

Buffer StartGame(Noise& noise) {
    Buffer b = Make(1.05);
    const double run[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int k = 0; k < 4; ++k)
        AddMarimba(b, noise, 0.085 * k, MidiHz(run[k]), 0.45, 0.3);
    const double chord[] = {79, 84, 88};  // G5 C6 E6
    for (double note : chord)
        AddMarimba(b, noise, 0.40, MidiHz(note), 0.3, 0.5);
    AddBell(b, 0.40, MidiHz(96), 0.08, 0.3);
    AddReverb(b, 0.2);
    return b;
}

// A file's base name and the function that makes its sound. A null name marks a star clip, which
// main names by counting.
struct Clip {
    const char* name;
    std::function<Buffer(Noise&)> make;
};

void PrintReport(const std::string& name, const Report& r) {
    std::printf("%-24s %6.3f s  peak %6.2f dBFS  loudness %6.2f dB  limited %4.1f dB\n",
                name.c_str(), r.seconds, r.peakDb, r.loudnessDb, r.limitedDb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "normalise") == 0) {
        Buffer b;
        std::string error;
        if (!ReadWav(argv[2], b, error)) {
            std::fprintf(stderr, "synth: %s\n", error.c_str());
            return 1;
        }
        // A recording gets a longer fade-out, 30 ms, than the made clips. The input has been read
        // completely by now, so IN and OUT may be the same path.
        const Report r = Finish(b, 0.03);
        if (!WriteWav(argv[3], b)) {
            std::fprintf(stderr, "synth: cannot write %s\n", argv[3]);
            return 1;
        }
        PrintReport(argv[3], r);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: synth OUTDIR | synth normalise IN OUT\n");
        return 2;
    }
    const std::string dir = argv[1];
    // The order sets each clip's seed, so a clip inserted in the middle changes the noise of every
    // clip after it. The stars are added last and use no noise.
    std::vector<Clip> clips = {
        {"click", Click},
        {"placed_block", PlacedBlock},
        {"placed_failed", PlacedFailed},
        {"break_block", BreakBlock},
        {"highscore", Highscore},
        {"lose", Lose},
        {"broken_block_collision", BrokenBlockCollision},
        {"spin", Spin},
        {"firework", Firework},
        {"tick_timer", TickTimer},
        {"got_spin", GotSpin},
        {"bomb", Bomb},
        {"box_opening", BoxOpening},
        {"booster_icon_flying", BoosterIconFlying},
        {"start_game", StartGame},
    };
    for (int i = 0; i < 5; ++i)
        clips.push_back({nullptr, [i](Noise&) { return AddStar(i); }});
    int star = 0;
    uint32_t seed = 0x7e4f01d;
    for (const Clip& clip : clips) {
        const std::string name = clip.name ? clip.name : "add_star_" + std::to_string(star++);
        // Every clip has its own generator, so using more or fewer draws in one leaves the others
        // as they were. The unsigned sum wraps, which is well defined.
        Noise noise(seed += 0x9e3779b9u);
        Buffer b = clip.make(noise);
        // The ticking gets a 2 ms fade-out, as it ends in silence anyway.
        const Report r = Finish(b, name == "tick_timer" ? 0.002 : 0.012);
        // The folder must already exist, as opening a file does not create it. The first failure
        // stops the run, and clips written before it stay.
        if (!WriteWav(dir + "/" + name + ".wav", b)) {
            std::fprintf(stderr, "synth: cannot write %s/%s.wav\n", dir.c_str(), name.c_str());
            return 1;
        }
        PrintReport(name, r);
    }
    return 0;
}
