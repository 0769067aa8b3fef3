// Perceptual colour distance for the importer's offered colours: sRGB to CIELAB (D65) and the CIE76
// difference ΔE*ab, and the choice of two wrong colours that are clearly different from the right one
// and from each other.
#pragma once

#include <array>

#include "import/svg_document.h"

namespace db {

class ColourLab {
 public:
  struct Lab {
    double l = 0, a = 0, b = 0;
  };

  static Lab FromRgb(const SvgColour& c);
  // CIE76: the Euclidean distance in CIELAB. About 2.3 is just noticeable; 30 and more is "another colour".
  static double DeltaE(const SvgColour& x, const SvgColour& y);
  // Lightness L* in 0..100.
  static double Lightness(const SvgColour& c) { return FromRgb(c).l; }

  // The least ΔE between each pair of the three offered colours.
  static constexpr double kMinDistance = 35.0;

  // Two colours from the importer's palette, each at least kMinDistance from `right` and from each other
  // (the pair with the largest least distance when no pair reaches it). `variant` picks among the pairs
  // that qualify, so that neighbouring areas are not offered the same wrong colours.
  static std::array<SvgColour, 2> WrongColours(const SvgColour& right, unsigned variant);
};

}  // namespace db
