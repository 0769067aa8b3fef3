// The shapes the colour-blind aid puts on the three colour buttons, one shape per button, and on the
// pencil for the button chosen. Each shape is two sprites: "symbol_<shape>", the shape filled, and
// "symbol_<shape>_edge", the same shape a little larger, drawn behind it as its outline.
#pragma once

#include <array>
#include <string>

namespace db {

struct ColourSymbol {
  static constexpr std::array<const char*, 3> kShapes = {"circle", "triangle", "square"};

  // The shape of colour button `button` (0..2).
  static const char* Shape(int button) { return kShapes[static_cast<std::size_t>(button) % kShapes.size()]; }
  static std::string SpriteName(int button, bool edge) {
    return std::string("symbol_") + Shape(button) + (edge ? "_edge" : "");
  }
};

}  // namespace db
