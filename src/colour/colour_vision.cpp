/*
 * Takes a colour from encoded sRGB to linear light, optionally through a matrix for one kind of
 * vision, and on to Lab, where plain Euclidean distance compares two colours. The order matters,
 * because the matrices apply to linear values. FindConfusion first compares names through
 * ColourNames, which itself uses ToLab, and only then measures distances under each vision.
 * Describe turns its result into text.
 */
#include "colour/colour_vision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "colour/colour_names.h"

namespace db {

namespace {

struct Linear {
  double r, g, b;
};

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Inverse of ToLinear. The two thresholds are the same point on the curve: 0.04045 / 12.92 is
// about 0.0031308.
double ToEncoded(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

// Clamping first keeps channels outside 0..1 from reaching the power curve.
Linear LinearOf(Rgba c) {
  return {ToLinear(std::clamp<double>(c.r, 0, 1)), ToLinear(std::clamp<double>(c.g, 0, 1)),
          ToLinear(std::clamp<double>(c.b, 0, 1))};
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado et al. (2009), severity 1.0. Each row sums to 1, so greys stay as they are.
constexpr Matrix kProtanopia = {{{0.152286, 1.052583, -0.204868},
                                 {0.114503, 0.786281, 0.099216},
                                 {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix kDeuteranopia = {{{0.367322, 0.860646, -0.227968},
                                   {0.280085, 0.672501, 0.047413},
                                   {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kTritanopia = {{{1.255528, -0.076749, -0.178779},
                                 {-0.078411, 0.930809, 0.147602},
                                 {0.004733, 0.691367, 0.303900}}};

// Normal vision has no matrix and returns the colour untouched.
Linear Seen(Linear c, Vision v) {
  const Matrix* m = v == Vision::Protanopia     ? &kProtanopia
                    : v == Vision::Deuteranopia ? &kDeuteranopia
                    : v == Vision::Tritanopia   ? &kTritanopia
                                                : nullptr;
  if (!m) return c;
  auto row = [&](int i) {
    const auto& k = (*m)[static_cast<std::size_t>(i)];
    // The rows have negative terms and terms above 1, so results can leave the range: under
    // protanopia pure blue gives a red of -0.204868, raised to 0, and pure green 1.052583, cut to
    // 1.
    return std::clamp(k[0] * c.r + k[1] * c.g + k[2] * c.b, 0.0, 1.0);
  };
  return {row(0), row(1), row(2)};
}

// Below d³, about 0.008856, a straight line replaces the cube root, which is infinitely steep at
// 0. For black it yields 4/29, so that L* becomes 116 · 4/29 - 16 = 0.
double LabF(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

// Dividing x and z by the D65 white point brings white to about (100, 0, 0) and leaves greys with
// a and b near 0.
ColourVision::Lab LabOf(Linear c) {
  double x = (0.4124 * c.r + 0.3576 * c.g + 0.1805 * c.b) / 0.95047;
  double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  double z = (0.0193 * c.r + 0.1192 * c.g + 0.9505 * c.b) / 1.08883;
  double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double Distance(const ColourVision::Lab& p, const ColourVision::Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

}  // namespace

std::string_view ColourVision::Name(Vision v) {
  switch (v) {
    case Vision::Protanopia:
      return "protanopia";
    case Vision::Deuteranopia:
      return "deuteranopia";
    case Vision::Tritanopia:
      return "tritanopia";
    // Leaves the switch for the return below, which also covers a value outside the enum.
    case Vision::Normal:
      break;
  }
  return "normal vision";
}

ColourVision::Lab ColourVision::ToLab(Rgba c) { return LabOf(LinearOf(c)); }

Rgba ColourVision::Simulate(Rgba c, Vision v) {
  // Seen returns linear light, so the result must be encoded again before it is an Rgba.
  Linear s = Seen(LinearOf(c), v);
  return {static_cast<float>(ToEncoded(s.r)), static_cast<float>(ToEncoded(s.g)), static_cast<float>(ToEncoded(s.b)),
          c.a};
}

double ColourVision::DeltaE(Rgba x, Rgba y, Vision v) {
  return Distance(LabOf(Seen(LinearOf(x), v)), LabOf(Seen(LinearOf(y), v)));
}

std::optional<ColourVision::Confusion> ColourVision::FindConfusion(const std::array<Rgba, 3>& colours) {
  // Each pair is in ascending order, which keeps first < second in the result.
  constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& p : kPairs) {
    std::string_view n = ColourNames::NameOf(colours[static_cast<std::size_t>(p[0])]);
    // A shared name ends the search at the first such pair, however far apart the colours are. Two
    // colours at ΔE 15 with one name are still reported, with their normal-vision distance.
    if (n == ColourNames::NameOf(colours[static_cast<std::size_t>(p[1])]))
      return Confusion{p[0], p[1], Vision::Normal,
                       DeltaE(colours[static_cast<std::size_t>(p[0])], colours[static_cast<std::size_t>(p[1])]),
                       std::string(n)};
  }
  std::optional<Confusion> worst;
  for (Vision v : kVisions) {
    std::array<Lab, 3> lab;
    // Converted once per vision, since each colour takes part in two pairs.
    for (std::size_t i = 0; i < 3; ++i) lab[i] = LabOf(Seen(LinearOf(colours[i]), v));
    for (const auto& p : kPairs) {
      double d = Distance(lab[static_cast<std::size_t>(p[0])], lab[static_cast<std::size_t>(p[1])]);
      // A distance of exactly kMinDistance passes, and on a tie the earlier vision or pair stays.
      // The empty sharedName is how Describe tells this case from a shared name.
      if (d < kMinDistance && (!worst || d < worst->distance)) worst = Confusion{p[0], p[1], v, d, {}};
    }
  }
  return worst;
}

std::string ColourVision::HexText(Rgba c) {
  // Rounds to the nearest step: 0.5 becomes 127.5, then 128, written as 80. The clamp keeps each
  // channel to two digits, so the text and its terminator exactly fill the eight bytes.
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

std::string ColourVision::Describe(const std::array<Rgba, 3>& colours, const Confusion& c) {
  const std::string pair = HexText(colours[static_cast<std::size_t>(c.first)]) + " and " +
                           HexText(colours[static_cast<std::size_t>(c.second)]);
  if (!c.sharedName.empty())
    return pair + " would both be named \"" + c.sharedName + "\" on the colour buttons";
  char buf[96];
  std::snprintf(buf, sizeof buf, " look alike with %s (ΔE %.1f, below %g)", std::string(Name(c.vision)).c_str(),
                c.distance, kMinDistance);
  return pair + buf;
}

}  // namespace db
