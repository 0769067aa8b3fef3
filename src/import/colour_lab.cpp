#include "import/colour_lab.h"

#include <algorithm>
#include <vector>

namespace db {

namespace {

Rgba AsRgba(const SvgColour& c) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1.0f};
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

// How well three colours do as one area's offer: 1 or more when they pass both rules, less the further
// the worse of the two falls short; below 0 when two of them would share a name.
double Score(const SvgColour& right, const SvgColour& x, const SvgColour& y) {
  const std::array<Rgba, 3> offered = {AsRgba(right), AsRgba(x), AsRgba(y)};
  const double normal = std::min({ColourLab::DeltaE(right, x), ColourLab::DeltaE(right, y), ColourLab::DeltaE(x, y)});
  double score = normal / ColourLab::kMinDistance;
  if (auto c = ColourVision::FindConfusion(offered))
    score = c->sharedName.empty() ? std::min(score, c->distance / ColourVision::kMinDistance) : -1.0;
  return score;
}

}  // namespace

ColourLab::Lab ColourLab::FromRgb(const SvgColour& c) { return ColourVision::ToLab(AsRgba(c)); }

double ColourLab::DeltaE(const SvgColour& x, const SvgColour& y) { return ColourVision::DeltaE(AsRgba(x), AsRgba(y)); }

std::array<SvgColour, 2> ColourLab::WrongColours(const SvgColour& right, unsigned variant) {
  const std::vector<SvgColour>& p = Palette();
  std::vector<std::array<std::size_t, 2>> good;
  std::array<std::size_t, 2> best{0, 1};
  double bestScore = -2;
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = i + 1; j < p.size(); ++j) {
      double score = Score(right, p[i], p[j]);
      if (score >= 1.0) good.push_back({i, j});
      if (score > bestScore) {
        bestScore = score;
        best = {i, j};
      }
    }
  }
  std::array<std::size_t, 2> pick = good.empty() ? best : good[(variant * 7919u) % good.size()];
  return {p[pick[0]], p[pick[1]]};
}

}  // namespace db
