// How the colours a level offers look to players who see colour differently. A colour is turned into
// CIELAB (sRGB, D65 white) and compared by the CIE76 difference ΔE*ab; for the three common forms of
// dichromacy it is first passed through the full-severity matrices of Machado, Oliveira and Fernandes
// (2009), applied to linear sRGB. The content check and the SVG importer both judge the three colours of
// an area with FindConfusion, so what the importer offers is what the check accepts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/types.h"

namespace db {

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };

class ColourVision {
 public:
  struct Lab {
    double l = 0, a = 0, b = 0;
  };

  // Every way of seeing that the check judges, normal vision first.
  static constexpr std::array<Vision, 4> kVisions = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                                     Vision::Tritanopia};
  // The least ΔE*ab between any two colours of an area under every vision. About 2.3 is the smallest
  // difference one can see side by side; from about 10 two colours read as different at a glance, which
  // is what a player choosing between three buttons needs.
  static constexpr double kMinDistance = 10.0;

  // "protanopia", ... ("normal vision" for Normal).
  static std::string_view Name(Vision v);

  // CIELAB of an sRGB colour (alpha ignored).
  static Lab ToLab(Rgba c);
  // The sRGB colour as a player with that vision sees it (simulated channels clipped to 0..1).
  static Rgba Simulate(Rgba c, Vision v);
  // Whether dark ink reads better than white on the colour (its lightness L* is above kLightInkBelow).
  static constexpr double kLightInkBelow = 55.0;
  static bool WantsDarkInk(Rgba c) { return ToLab(c).l > kLightInkBelow; }
  // ΔE*ab between two colours as seen with `v`.
  static double DeltaE(Rgba x, Rgba y, Vision v = Vision::Normal);

  struct Confusion {
    int first = 0, second = 0;  // indices into the three colours, first < second
    Vision vision = Vision::Normal;
    double distance = 0.0;      // ΔE*ab as seen with `vision`
    std::string sharedName;     // set when the two colours would carry the same name on their buttons
  };
  // The worst pair of an area's three colours: the pair that shares a name if any (names are what the
  // colour-blind aid writes on the buttons), otherwise the pair and vision with the least ΔE when that is
  // below kMinDistance. Nothing when a player with any of the visions can tell all three apart.
  static std::optional<Confusion> FindConfusion(const std::array<Rgba, 3>& colours);
  // One line for a fault: "#aabbcc and #ddeeff look alike with deuteranopia (ΔE 7.0, below 10)".
  static std::string Describe(const std::array<Rgba, 3>& colours, const Confusion& c);
  // "#rrggbb".
  static std::string HexText(Rgba c);
};

}  // namespace db
