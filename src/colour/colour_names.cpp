#include "colour/colour_names.h"

#include <limits>

#include "colour/colour_vision.h"

namespace db {

namespace {

struct Named {
  const char* name;
  unsigned rgb;
};

// Each name at a typical colour of its kind. Tuned over the colours the catalogue offers so that every
// one gets the name a child would give it, and the three of each area get three different names.
constexpr Named kNames[] = {
    {"RED", 0xD62828}, {"DARK RED", 0x8B1A1A}, {"RUST", 0xA84420}, {"PINK", 0xFF70A6}, {"LIGHT PINK", 0xFFC0D0},
    {"CORAL", 0xFF7060}, {"ORANGE", 0xFF8C1A}, {"APRICOT", 0xF6A860}, {"PEACH", 0xFFC8A0}, {"YELLOW", 0xFFD83A},
    {"CREAM", 0xFFF4D0}, {"GOLD", 0xE0A800}, {"OCHRE", 0xB08018}, {"PALE YELLOW", 0xF6F290}, {"LIME", 0xA0D830},
    {"PALE GREEN", 0xC0E890}, {"GREEN", 0x3AA048}, {"DARK GREEN", 0x1E5A20}, {"MINT", 0xA0ECC0},
    {"SEA GREEN", 0x10C890}, {"OLIVE", 0x808A30}, {"TEAL", 0x2A9D8F}, {"TURQUOISE", 0x30D0C8}, {"CYAN", 0x20F0F0},
    {"SKY BLUE", 0x80CCF0}, {"AZURE", 0x50A8FA}, {"LIGHT BLUE", 0xB8DCF8}, {"BLUE", 0x2A64D8},
    {"ROYAL BLUE", 0x1E3CF0}, {"STEEL BLUE", 0x3070A8}, {"NAVY", 0x1E2A68}, {"PERIWINKLE", 0x8890E0},
    {"PURPLE", 0x7A40A8}, {"PLUM", 0x800060}, {"VIOLET", 0xB468F8}, {"LILAC", 0xCFA8F0}, {"MAGENTA", 0xD040B8},
    {"MAUVE", 0x9A6A6A}, {"BROWN", 0x8A5428}, {"CHOCOLATE", 0x5A341C}, {"TAN", 0xCFA468}, {"BEIGE", 0xEEDCB8},
    {"WHITE", 0xFFFFFF}, {"LIGHT GREY", 0xD0D0D0}, {"GREY", 0x949494}, {"DARK GREY", 0x4C4C4C},
    {"BLACK", 0x161616}};

struct Entry {
  std::string_view name;
  ColourVision::Lab lab;
};

const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t;
    for (const Named& n : kNames) {
      Rgba c{((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1.0f};
      t.push_back({n.name, ColourVision::ToLab(c)});
    }
    return t;
  }();
  return table;
}

}  // namespace

std::string_view ColourNames::NameOf(Rgba c) {
  const ColourVision::Lab lab = ColourVision::ToLab(c);
  std::string_view best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const Entry& e : Table()) {
    double d = (e.lab.l - lab.l) * (e.lab.l - lab.l) + (e.lab.a - lab.a) * (e.lab.a - lab.a) +
               (e.lab.b - lab.b) * (e.lab.b - lab.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = e.name;
    }
  }
  return best;
}

std::vector<std::string_view> ColourNames::All() {
  std::vector<std::string_view> out;
  for (const Entry& e : Table()) out.push_back(e.name);
  return out;
}

}  // namespace db
