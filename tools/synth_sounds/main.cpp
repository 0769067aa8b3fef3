// Synthesises the game's sounds into WAV files: the pencil and colouring loops, the pop, the win jingle, the
// button click and a gentle music loop. Everything is computed from a fixed seed, so a build always writes
// the same bytes; loops are rendered with wrap-around so they repeat without a click.
//
// usage: synth_sounds OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// A small deterministic noise source (xorshift), so the files never change between builds.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float White() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_) / 2147483648.0f - 1.0f;
  }
  float Uniform01() { return 0.5f * (White() + 1.0f); }

 private:
  std::uint32_t s_;
};

// The usual second-order band-pass / low-pass / high-pass sections.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  static Biquad BandPass(double freq, double q) {
    double w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0;
    f.b2 = -alpha / a0;
    f.a1 = -2 * std::cos(w) / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
  static Biquad LowPass(double freq, double q) {
    double w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 - c) / 2 / a0;
    f.b1 = (1 - c) / a0;
    f.b2 = (1 - c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
  static Biquad HighPass(double freq, double q) {
    double w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    Biquad f;
    f.b0 = (1 + c) / 2 / a0;
    f.b1 = -(1 + c) / a0;
    f.b2 = (1 + c) / 2 / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
  }
  float Run(float x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
  }
};

// Filters a looping buffer so that its end flows into its start: the filter runs over the buffer once to
// settle, then again for the output.
void FilterLoop(Buffer& b, Biquad f) {
  for (float x : b) f.Run(x);
  for (float& x : b) x = f.Run(x);
}

void Normalize(Buffer& b, float peak) {
  float m = 0;
  for (float x : b) m = std::max(m, std::fabs(x));
  if (m <= 0) return;
  for (float& x : b) x *= peak / m;
}

// Short fades at both ends of a one-shot so it never starts or stops with a click.
void EdgeFades(Buffer& b, int fadeIn, int fadeOut) {
  int n = static_cast<int>(b.size());
  for (int i = 0; i < std::min(fadeIn, n); ++i) b[i] *= static_cast<float>(i) / fadeIn;
  for (int i = 0; i < std::min(fadeOut, n); ++i) b[n - 1 - i] *= static_cast<float>(i) / fadeOut;
}

bool WriteWav(const std::filesystem::path& path, const Buffer& b) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  std::uint32_t dataBytes = static_cast<std::uint32_t>(b.size() * 2);
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (float x : b) {
    float c = std::clamp(x, -1.0f, 1.0f);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(out);
}

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// Graphite on paper: a bright, grainy hiss with a slow swell, as the pencil glides along a line.
Buffer PencilLine() {
  const int n = Samples(2.0);
  Noise rng(0x51a7e);
  Buffer grain(n);
  for (float& x : grain) x = rng.White();
  Buffer hiss = grain;
  FilterLoop(hiss, Biquad::BandPass(3800, 0.9));
  Buffer body = grain;
  FilterLoop(body, Biquad::BandPass(1400, 1.4));
  // Paper tooth: random little bumps in loudness, smoothed, periodic over the loop.
  Buffer tooth(n);
  for (float& x : tooth) x = rng.Uniform01() < 0.004f ? 1.0f : 0.0f;
  FilterLoop(tooth, Biquad::LowPass(60, 0.7));
  Normalize(tooth, 1.0f);
  Buffer out(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;  // one cycle over the loop keeps it seamless
    double swell = 0.8 + 0.12 * std::sin(2 * kPi * 2 * t) + 0.08 * std::sin(2 * kPi * 5 * t + 1.0);
    out[i] = static_cast<float>(swell * (0.75 * hiss[i] + 0.35 * body[i]) * (0.85 + 0.3 * tooth[i]));
  }
  Normalize(out, 0.45f);
  return out;
}

// Crayon scribbling: softer and lower than the pencil, in back-and-forth strokes about five times a second.
Buffer ColourScribble() {
  const int n = Samples(2.0);
  const int strokes = 10;
  Noise rng(0xc0104);
  Buffer white(n);
  for (float& x : white) x = rng.White();
  Buffer lowBand = white;
  FilterLoop(lowBand, Biquad::BandPass(1100, 0.8));
  Buffer highBand = white;
  FilterLoop(highBand, Biquad::BandPass(2600, 1.1));
  Buffer out(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double phase = std::fmod(t * strokes, 1.0);
    double stroke = std::pow(std::sin(kPi * phase), 0.6);  // loud mid-stroke, quiet at the turn
    // Strokes alternate direction; the away stroke sounds a little brighter.
    double bright = (static_cast<int>(t * strokes) % 2 == 0) ? 0.55 : 0.35;
    out[i] = static_cast<float>(stroke * (0.8 * lowBand[i] + bright * highBand[i]));
  }
  Normalize(out, 0.4f);
  return out;
}

// A rounded "bloop": a sine that falls in pitch, with a soft click on the attack.
Buffer Pop() {
  const int n = Samples(0.2);
  Noise rng(0x909);
  Buffer out(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double freq = 320 + 700 * std::exp(-t * 28);
    phase += 2 * kPi * freq / kRate;
    double env = (1 - std::exp(-t * 900)) * std::exp(-t * 22);
    double click = std::exp(-t * 600) * 0.25 * rng.White();
    out[i] = static_cast<float>(env * (std::sin(phase) + 0.2 * std::sin(2 * phase)) + click);
  }
  EdgeFades(out, 16, 200);
  Normalize(out, 0.8f);
  return out;
}

// A bell-like tone: a few partials, the higher ones dying away faster.
void AddBell(Buffer& b, double start, double freq, double gain, double decay) {
  static const double partials[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.45, 1.6}, {3.0, 0.22, 2.4}, {4.2, 0.12, 3.5}};
  int s0 = Samples(start);
  int len = Samples(decay * 6);
  for (int i = 0; i < len && s0 + i < static_cast<int>(b.size()); ++i) {
    double t = static_cast<double>(i) / kRate;
    double attack = 1 - std::exp(-t * 400);
    double v = 0;
    for (const auto& p : partials) v += p[1] * std::exp(-t * p[2] / decay) * std::sin(2 * kPi * freq * p[0] * t);
    b[s0 + i] += static_cast<float>(gain * attack * v);
  }
}

double Note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The win jingle: a rising arpeggio into a bright chord with a sparkle on top.
Buffer LevelComplete() {
  Buffer out(Samples(2.2));
  const int arp[] = {72, 76, 79, 84};  // C E G C
  for (int k = 0; k < 4; ++k) AddBell(out, 0.11 * k, Note(arp[k]), 0.6, 0.35);
  for (int m : {72, 76, 79, 84, 88}) AddBell(out, 0.5, Note(m), 0.32, 0.7);
  Noise rng(0x5a2c);
  for (int k = 0; k < 9; ++k) {
    double at = 0.55 + 0.09 * k + 0.03 * rng.Uniform01();
    AddBell(out, at, Note(96 + (k % 3) * 4), 0.08, 0.12);
  }
  EdgeFades(out, 16, Samples(0.3));
  Normalize(out, 0.8f);
  return out;
}

// A short, soft tick for buttons.
Buffer ButtonClick() {
  const int n = Samples(0.07);
  Buffer out(n);
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = (1 - std::exp(-t * 3000)) * std::exp(-t * 90);
    double tick = std::sin(2 * kPi * 1900 * t) * std::exp(-t * 160);
    double body = std::sin(2 * kPi * 640 * t);
    out[i] = static_cast<float>(env * (0.55 * tick + 0.6 * body));
  }
  EdgeFades(out, 8, 150);
  Normalize(out, 0.6f);
  return out;
}

// Adds a sound into a loop buffer, wrapping past the end onto the start so the loop is seamless.
template <class Fn>
void AddWrapped(Buffer& loop, double start, double length, Fn&& sample) {
  int n = static_cast<int>(loop.size());
  int s0 = Samples(start);
  int len = Samples(length);
  for (int i = 0; i < len; ++i) loop[(s0 + i) % n] += static_cast<float>(sample(static_cast<double>(i) / kRate));
}

// A calm loop in C major: a soft pad, a round bass and a marimba-like melody, eight bars at 96 beats a minute.
Buffer MusicLoop() {
  const double beat = 60.0 / 96.0;
  const double bar = 4 * beat;
  const int bars = 8;
  Buffer loop(Samples(bar * bars));

  // Chords per bar (midi roots and triads): C, Am, F, G, C, Am, F, G(sus) -> G.
  const int chords[bars][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62},
                               {60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 60, 62}};
  for (int b = 0; b < bars; ++b) {
    for (int k = 0; k < 3; ++k) {
      double f = Note(chords[b][k]);
      AddWrapped(loop, b * bar, bar + 1.2, [&](double t) {
        double env = std::min(1.0, t / 0.6) * std::exp(-std::max(0.0, t - bar) * 3.0);
        double detune = std::sin(2 * kPi * f * 1.003 * t) + std::sin(2 * kPi * f * 0.997 * t);
        return 0.05 * env * (detune + 0.25 * std::sin(2 * kPi * 2 * f * t));
      });
    }
    double root = Note(chords[b][0] - 12);
    for (int half = 0; half < 2; ++half) {
      AddWrapped(loop, b * bar + half * 2 * beat, 2 * beat, [&](double t) {
        double env = (1 - std::exp(-t * 60)) * std::exp(-t * 1.6);
        return 0.22 * env * std::sin(2 * kPi * root * t);
      });
    }
  }

  // Melody in eighths; 0 is a rest.
  const int melody[bars][8] = {
      {76, 0, 79, 0, 81, 79, 76, 0}, {72, 0, 76, 0, 81, 0, 79, 76}, {81, 0, 84, 0, 81, 79, 77, 0},
      {74, 76, 79, 0, 74, 0, 0, 0},  {76, 0, 79, 0, 84, 81, 79, 0}, {81, 79, 76, 0, 72, 0, 76, 0},
      {77, 0, 81, 0, 84, 0, 81, 79}, {79, 0, 76, 0, 74, 0, 0, 0}};
  for (int b = 0; b < bars; ++b) {
    for (int e = 0; e < 8; ++e) {
      if (!melody[b][e]) continue;
      double f = Note(melody[b][e]);
      AddWrapped(loop, b * bar + e * beat / 2, 1.4, [&](double t) {
        double env = (1 - std::exp(-t * 500)) * std::exp(-t * 4.0);
        double tone = std::sin(2 * kPi * f * t) + 0.3 * std::exp(-t * 14) * std::sin(2 * kPi * 4 * f * t);
        return 0.16 * env * tone;
      });
    }
  }

  // A whisper of a shaker on the off-beats.
  Noise rng(0x3a11);
  Buffer shaker(loop.size());
  for (int b = 0; b < bars * 4; ++b) {
    int s0 = Samples((b + 0.5) * beat);
    for (int i = 0; i < Samples(0.06); ++i) {
      double t = static_cast<double>(i) / kRate;
      shaker[(s0 + i) % shaker.size()] += static_cast<float>(0.05 * std::exp(-t * 70) * rng.White());
    }
  }
  FilterLoop(shaker, Biquad::HighPass(6000, 0.7));
  for (std::size_t i = 0; i < loop.size(); ++i) loop[i] += shaker[i];

  // A gentle low-pass keeps it soft; filtered as a loop so the seam stays clean.
  FilterLoop(loop, Biquad::LowPass(7000, 0.7));
  Normalize(loop, 0.55f);
  return loop;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: synth_sounds OUTPUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct Item {
    const char* name;
    Buffer (*make)();
  };
  const Item items[] = {{"pencil_line", PencilLine}, {"colour_scribble", ColourScribble},
                        {"pop", Pop},                {"level_complete", LevelComplete},
                        {"button_click", ButtonClick}, {"music_loop", MusicLoop}};
  for (const Item& it : items) {
    std::filesystem::path p = dir / (std::string(it.name) + ".wav");
    if (!WriteWav(p, it.make())) {
      std::fprintf(stderr, "synth_sounds: cannot write %s\n", p.string().c_str());
      return 1;
    }
  }
  return 0;
}
