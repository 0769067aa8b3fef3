/*
 * Turns a fixed list of hexadecimal colours into Lab once, then answers each lookup by a linear
 * search for the entry with the smallest distance. The conversion comes from ColourVision, whose
 * confusion check in turn asks here for names. Lookup and listing walk the same converted table,
 * so the order of the list decides both the listing and ties.
 */
#include "colour/colour_names.h"

#include <limits>

#include "colour/colour_vision.h"

namespace db {

namespace {

struct Named {
  const char* name;
  // Packed as 0xRRGGBB.
  unsigned rgb;
};

// Each name at a typical colour of its kind. Tuned over the colours the catalogue offers so that every
// one gets the name a child would give it, and the three of each area get three different names.
constexpr Named kNames[] = {
    {"Red", 0xD62828}, {"Dark Red", 0x8B1A1A}, {"Rust", 0xA84420}, {"Pink", 0xFF70A6}, {"Light Pink", 0xFFC0D0},
    {"Coral", 0xFF7060}, {"Orange", 0xFF8C1A}, {"Apricot", 0xF6A860}, {"Peach", 0xFFC8A0}, {"Yellow", 0xFFD83A},
    {"Cream", 0xFFF4D0}, {"Gold", 0xE0A800}, {"Ochre", 0xB08018}, {"Pale Yellow", 0xF6F290}, {"Lime", 0xA0D830},
    {"Pale Green", 0xC0E890}, {"Green", 0x3AA048}, {"Dark Green", 0x1E5A20}, {"Mint", 0xA0ECC0},
    {"Sea Green", 0x10C890}, {"Olive", 0x808A30}, {"Teal", 0x2A9D8F}, {"Turquoise", 0x30D0C8}, {"Cyan", 0x20F0F0},
    {"Sky Blue", 0x80CCF0}, {"Azure", 0x50A8FA}, {"Light Blue", 0xB8DCF8}, {"Blue", 0x2A64D8},
    {"Royal Blue", 0x1E3CF0}, {"Steel Blue", 0x3070A8}, {"Navy", 0x1E2A68}, {"Periwinkle", 0x8890E0},
    {"Purple", 0x7A40A8}, {"Plum", 0x800060}, {"Violet", 0xB468F8}, {"Lilac", 0xCFA8F0}, {"Magenta", 0xD040B8},
    {"Mauve", 0x9A6A6A}, {"Brown", 0x8A5428}, {"Chocolate", 0x5A341C}, {"Tan", 0xCFA468}, {"Beige", 0xEEDCB8},
    {"White", 0xFFFFFF}, {"Light Grey", 0xD0D0D0}, {"Grey", 0x949494}, {"Dark Grey", 0x4C4C4C},
    {"Black", 0x161616}};

struct Entry {
  std::string_view name;
  ColourVision::Lab lab;
};

// Built on the first call and kept for the rest of the run. The views point at string literals, so
// names handed out stay valid.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = [] {
    std::vector<Entry> t;
    for (const Named& n : kNames) {
      // Red, 0xD62828, splits into 214, 40 and 40, giving about 0.839, 0.157 and 0.157.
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
    // The root is left out because squared distances rank the entries the same way.
    double d = (e.lab.l - lab.l) * (e.lab.l - lab.l) + (e.lab.a - lab.a) * (e.lab.a - lab.a) +
               (e.lab.b - lab.b) * (e.lab.b - lab.b);
    // The strict comparison lets the earlier entry win a tie.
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
