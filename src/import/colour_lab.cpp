#include "import/colour_lab.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace db {

namespace {

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double LabF(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

SvgColour Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// Bright, friendly colours a colouring page offers; distinct enough that most pairs are far apart.
const std::vector<SvgColour>& Palette() {
  static const std::vector<SvgColour> p = {
      Hex(0xe63946), Hex(0xff8c42), Hex(0xffd23f), Hex(0x8ac926), Hex(0x2a9d8f), Hex(0x1982c4),
      Hex(0x6a4c93), Hex(0xff70a6), Hex(0x8d5524), Hex(0x70d6ff), Hex(0xb5e48c), Hex(0x3d405b),
      Hex(0xf4a261), Hex(0xc77dff), Hex(0x06d6a0), Hex(0xfefae0), Hex(0x9e2a2b), Hex(0x4361ee),
  };
  return p;
}

}  // namespace

ColourLab::Lab ColourLab::FromRgb(const SvgColour& c) {
  double r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double ColourLab::DeltaE(const SvgColour& x, const SvgColour& y) {
  Lab a = FromRgb(x), b = FromRgb(y);
  return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

std::array<SvgColour, 2> ColourLab::WrongColours(const SvgColour& right, unsigned variant) {
  const std::vector<SvgColour>& p = Palette();
  std::vector<std::array<std::size_t, 2>> good;
  std::array<std::size_t, 2> best{0, 1};
  double bestLeast = -1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    double di = DeltaE(right, p[i]);
    for (std::size_t j = i + 1; j < p.size(); ++j) {
      double least = std::min({di, DeltaE(right, p[j]), DeltaE(p[i], p[j])});
      if (least >= kMinDistance) good.push_back({i, j});
      if (least > bestLeast) {
        bestLeast = least;
        best = {i, j};
      }
    }
  }
  std::array<std::size_t, 2> pick = good.empty() ? best : good[(variant * 7919u) % good.size()];
  return {p[pick[0]], p[pick[1]]};
}

}  // namespace db
