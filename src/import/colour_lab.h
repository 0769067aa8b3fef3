// Perceptual colour distance for the importer's offered colours: sRGB to CIELAB (D65) and the CIE76
// difference ΔE*ab (colour/colour_vision.h does the arithmetic), and the choice of two wrong colours
// that are clearly different from the right one and from each other, for every player.
#pragma once

#include <array>

#include "colour/colour_vision.h"
#include "import/svg_document.h"

namespace db {

class ColourLab {
 public:
  using Lab = ColourVision::Lab;

  static Lab FromRgb(const SvgColour& c);
  // CIE76: the Euclidean distance in CIELAB. About 2.3 is just noticeable; 30 and more is "another colour".
  static double DeltaE(const SvgColour& x, const SvgColour& y);
  // Lightness L* in 0..100.
  static double Lightness(const SvgColour& c) { return FromRgb(c).l; }

  // The least ΔE between each pair of the three offered colours with normal vision.
  static constexpr double kMinDistance = 35.0;

  // Two colours from the importer's palette, each at least kMinDistance from `right` and from each other,
  // and passing ColourVision::FindConfusion together with it (told apart with protanopia, deuteranopia
  // and tritanopia too, and three different names on the buttons). When no pair qualifies, the pair
  // that comes closest. `variant` picks among the pairs that qualify, so that neighbouring areas are not
  // offered the same wrong colours.
  static std::array<SvgColour, 2> WrongColours(const SvgColour& right, unsigned variant);
};

}  // namespace db
