// Sound-effect recipes: filtered-noise sweeps for the slashes and the slow-motion pair,
// pitched thumps with a noise click for the hits, and a rising sine blip for the bubble.
#include "sfx_recipes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sfx {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double FS = static_cast<double>(SAMPLE_RATE);
constexpr double FADE_IN_SECONDS = 0.004;
constexpr double FADE_OUT_SECONDS = 0.012;

// SplitMix64: a tiny generator with a fixed sequence per seed, so every build writes the
// same files.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : _state(seed) {}
  // Uniform in [-1, 1).
  double Next() {
    _state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }

 private:
  std::uint64_t _state;
};

// Topology-preserving state-variable filter; the cutoff may change every sample.
class StateVariableFilter {
 public:
  struct Out {
    double low, band, high;
  };
  Out Process(double x, double cutoff, double q) {
    const double g = std::tan(PI * std::clamp(cutoff, 10.0, FS * 0.45) / FS);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - _ic2;
    const double v1 = a1 * _ic1 + a2 * v3;
    const double v2 = _ic2 + a2 * _ic1 + a3 * v3;
    _ic1 = 2.0 * v1 - _ic1;
    _ic2 = 2.0 * v2 - _ic2;
    return {v2, v1, x - k * v1 - v2};
  }

 private:
  double _ic1 = 0.0;
  double _ic2 = 0.0;
};

// One-pole low-pass, for colouring noise.
class OnePole {
 public:
  explicit OnePole(double cutoff) : _a(std::exp(-2.0 * PI * cutoff / FS)) {}
  double Process(double x) {
    _y = (1.0 - _a) * x + _a * _y;
    return _y;
  }

 private:
  double _a;
  double _y = 0.0;
};

std::size_t FramesFor(double seconds) { return static_cast<std::size_t>(std::lround(seconds * FS)); }

// Exponential glide from `from` to `to` as t goes 0 → 1.
double Glide(double from, double to, double t) { return from * std::pow(to / from, t); }

// Rises as a half sine to 1 at `peakAt` (0..1 of the sound), then decays as (1 − u)^power.
double Envelope(double t, double peakAt, double power) {
  if (t < peakAt) return std::sin(0.5 * PI * t / peakAt);
  const double u = (t - peakAt) / (1.0 - peakAt);
  return std::pow(std::max(0.0, 1.0 - u), power);
}

// Raised-cosine fades so that the clip starts and ends at silence without a click.
void ApplyFades(std::vector<double>& samples) {
  const std::size_t n = samples.size();
  const std::size_t in = std::min(n / 2, FramesFor(FADE_IN_SECONDS));
  const std::size_t out = std::min(n / 2, FramesFor(FADE_OUT_SECONDS));
  for (std::size_t i = 0; i < in; ++i) {
    samples[i] *= 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / static_cast<double>(in));
  }
  for (std::size_t i = 0; i < out; ++i) {
    const double w = 0.5 - 0.5 * std::cos(PI * static_cast<double>(i) / static_cast<double>(out));
    samples[n - 1 - i] *= w;
  }
}

std::vector<float> Finish(std::vector<double> samples) {
  ApplyFades(samples);
  std::vector<float> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(),
                 [](double s) { return static_cast<float>(s); });
  NormalisePeak(out);
  return out;
}

// A noise sweep: coloured noise through a band-pass whose centre glides from `fromHz` to
// `toHz`, shaped by an envelope. `colourHz` low-passes the noise first (darker when lower).
struct Swoosh {
  double seconds;
  std::uint64_t seed;
  double fromHz;
  double toHz;
  double q;
  double colourHz;
  double peakAt;
  double decayPower;
  // A second, higher band that follows the first at `airRatio` times its centre, for air.
  double airRatio = 0.0;
  double airMix = 0.0;
};

std::vector<double> MakeSwoosh(const Swoosh& p) {
  const std::size_t n = FramesFor(p.seconds);
  std::vector<double> out(n);
  Noise noise(p.seed);
  OnePole colour(p.colourHz);
  StateVariableFilter body;
  StateVariableFilter air;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    const double centre = Glide(p.fromHz, p.toHz, t);
    const double x = colour.Process(noise.Next());
    double y = body.Process(x, centre, p.q).band;
    if (p.airMix > 0.0) y += p.airMix * air.Process(x, centre * p.airRatio, p.q * 1.5).band;
    out[i] = y * Envelope(t, p.peakAt, p.decayPower);
  }
  return out;
}

// A sine with a pitch sweep and an envelope, accumulated into `out`.
void AddTone(std::vector<double>& out, double fromHz, double toHz, double gain, double peakAt,
             double decayPower) {
  const std::size_t n = out.size();
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n);
    phase += 2.0 * PI * Glide(fromHz, toHz, t) / FS;
    out[i] += gain * std::sin(phase) * Envelope(t, peakAt, decayPower);
  }
}

// A hit: a sine thump whose pitch drops fast, a high-passed noise click at its start, and a
// low-passed noise body; `drive` saturates the mix for weight.
struct Hit {
  double seconds;
  std::uint64_t seed;
  double thumpFromHz;
  double thumpToHz;
  double thumpDecay;
  double clickSeconds;
  double clickGain;
  double bodyGain;
  double bodyHz;
  double drive;
};

std::vector<double> MakeHit(const Hit& p) {
  const std::size_t n = FramesFor(p.seconds);
  std::vector<double> out(n);
  Noise noise(p.seed);
  StateVariableFilter clickFilter;
  OnePole bodyFilter(p.bodyHz);
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double seconds = static_cast<double>(i) / FS;
    const double t = static_cast<double>(i) / static_cast<double>(n);
    // The pitch falls quickly at first and settles (exponential in time).
    const double pitch =
        p.thumpToHz + (p.thumpFromHz - p.thumpToHz) * std::exp(-seconds / (p.seconds * 0.15));
    phase += 2.0 * PI * pitch / FS;
    const double thump = std::sin(phase) * std::exp(-t * p.thumpDecay);
    const double white = noise.Next();
    const double click = clickFilter.Process(white, 3500.0, 0.8).high *
                         std::exp(-seconds / p.clickSeconds) * p.clickGain;
    const double body = bodyFilter.Process(white) * std::exp(-t * p.thumpDecay * 1.5) * p.bodyGain;
    out[i] = std::tanh(p.drive * (thump + click + body)) / std::tanh(p.drive);
  }
  return out;
}

std::vector<float> PlayerSlash1() {
  // Short and bright: an upward sweep with air.
  return Finish(MakeSwoosh({.seconds = 0.18, .seed = 0x51A5u, .fromHz = 700.0, .toHz = 4200.0,
                            .q = 2.2, .colourHz = 9000.0, .peakAt = 0.3, .decayPower = 2.0,
                            .airRatio = 2.1, .airMix = 0.5}));
}

std::vector<float> PlayerSlash2() {
  // A little longer and warmer, sweeping up then carried by the lower band.
  return Finish(MakeSwoosh({.seconds = 0.24, .seed = 0x51A6u, .fromHz = 450.0, .toHz = 2600.0,
                            .q = 1.6, .colourHz = 5000.0, .peakAt = 0.4, .decayPower = 1.6,
                            .airRatio = 1.7, .airMix = 0.35}));
}

std::vector<float> PlayerSlash3() {
  // The heavy finisher: a dark downward sweep with a low tone under it.
  std::vector<double> s = MakeSwoosh({.seconds = 0.32, .seed = 0x51A7u, .fromHz = 2800.0,
                                      .toHz = 320.0, .q = 1.2, .colourHz = 2500.0, .peakAt = 0.25,
                                      .decayPower = 1.4});
  AddTone(s, 240.0, 90.0, 0.08, 0.2, 2.0);
  return Finish(std::move(s));
}

std::vector<float> PlayerSlowIn() {
  // Time slowing down: a whoosh that swells as it rises, with a rising hum.
  std::vector<double> s = MakeSwoosh({.seconds = 0.38, .seed = 0x5101u, .fromHz = 220.0,
                                      .toHz = 3200.0, .q = 3.0, .colourHz = 4000.0, .peakAt = 0.8,
                                      .decayPower = 1.2});
  AddTone(s, 90.0, 240.0, 0.12, 0.8, 1.2);
  return Finish(std::move(s));
}

std::vector<float> PlayerSlowOut() {
  // Back to speed: the mirror image, falling after a quick swell.
  std::vector<double> s = MakeSwoosh({.seconds = 0.36, .seed = 0x5102u, .fromHz = 3200.0,
                                      .toHz = 220.0, .q = 3.0, .colourHz = 4000.0, .peakAt = 0.15,
                                      .decayPower = 1.5});
  AddTone(s, 240.0, 90.0, 0.12, 0.15, 1.5);
  return Finish(std::move(s));
}

std::vector<float> HitNormal() {
  return Finish(MakeHit({.seconds = 0.15, .seed = 0x4177u, .thumpFromHz = 190.0,
                         .thumpToHz = 70.0, .thumpDecay = 6.0, .clickSeconds = 0.004,
                         .clickGain = 0.9, .bodyGain = 0.6, .bodyHz = 1200.0, .drive = 1.5}));
}

std::vector<float> HitFinal() {
  return Finish(MakeHit({.seconds = 0.3, .seed = 0x4178u, .thumpFromHz = 150.0,
                         .thumpToHz = 45.0, .thumpDecay = 4.5, .clickSeconds = 0.006,
                         .clickGain = 1.1, .bodyGain = 0.9, .bodyHz = 700.0, .drive = 2.5}));
}

std::vector<float> BubbleHit() {
  // A pop: a quick rising sine with a touch of its octave.
  std::vector<double> s(FramesFor(0.09));
  AddTone(s, 420.0, 1500.0, 1.0, 0.12, 1.8);
  AddTone(s, 840.0, 3000.0, 0.2, 0.1, 2.5);
  return Finish(std::move(s));
}

}  // namespace

void NormalisePeak(std::span<float> samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  if (peak <= 0.0f) return;
  const auto gain = static_cast<float>(PEAK_LEVEL / static_cast<double>(peak));
  for (float& s : samples) s *= gain;
}

std::vector<Sound> SynthesiseAll() {
  std::vector<Sound> sounds;
  sounds.push_back({"player_slash1", PlayerSlash1()});
  sounds.push_back({"player_slash2", PlayerSlash2()});
  sounds.push_back({"player_slash3", PlayerSlash3()});
  sounds.push_back({"player_slow_in", PlayerSlowIn()});
  sounds.push_back({"player_slow_out", PlayerSlowOut()});
  sounds.push_back({"Hit_Normal", HitNormal()});
  sounds.push_back({"Hit_Final", HitFinal()});
  sounds.push_back({"bubble_hit", BubbleHit()});
  return sounds;
}

}  // namespace sfx
