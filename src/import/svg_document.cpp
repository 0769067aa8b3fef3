/*
 * Turns SVG text into a flat list of shapes, whose outlines are polylines in the root's user space
 * with resolved fill and stroke colours. ReadFile loads the bytes and hands them to Parse, which
 * lets pugixml build the tree and runs a Reader over it. The Reader first indexes ids and counts
 * elements, then takes the page size, which sets how finely curves are cut, and then walks the
 * tree with a matrix and a style handed down from parent to child. Geometry goes through a Builder
 * that draws on one point budget shared by the whole document. Exceeding a limit fails the
 * document with a message; unsupported features are noted and left out.
 */
#include "import/svg_document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>

namespace db {

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- small parsing helpers ----

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Returns a view into the caller's text, so the result is valid just as long as that text. Input
// made of spaces alone gives an empty view, on which front() and back() must not be called.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The cast to unsigned char matters: tolower is undefined for negative values, which the bytes of
// UTF-8 text become where char is signed.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads numbers the way SVG lists them: separated by spaces and/or one comma, where "1.5.5" is two
// numbers and "1-2" too.
class NumberReader {
 public:
  explicit NumberReader(std::string_view s) : s_(s) {}

  // Takes a whole run of spaces and commas at once, so "1,,2" reads as 1 and 2.
  void SkipSeparators() {
    while (i_ < s_.size() && (IsSpace(s_[i_]) || s_[i_] == ',')) ++i_;
  }
  bool AtEnd() {
    SkipSeparators();
    return i_ >= s_.size();
  }
  // Skips separators before looking, so a following Advance drops the very character returned
  // here. The end of the text gives '\0'.
  char Peek() {
    SkipSeparators();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  // Has no bounds check: call it after Peek or AtEnd has shown that a character is there.
  void Advance() { ++i_; }

  // Finds the extent of the number by hand and leaves the conversion to strtod. In "1.5.5" the
  // second dot ends the first number, giving 1.5 and then .5. Without digits the position returns
  // to where the number would have begun, so the caller can still look at what stands there. A
  // value too large for a double, such as "1e999", gives nullopt, but its text has been consumed.
  std::optional<double> Number() {
    SkipSeparators();
    std::size_t start = i_;
    if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
    bool digits = false, dot = false;
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        digits = true;
        ++i_;
      } else if (c == '.' && !dot) {
        dot = true;
        ++i_;
      } else {
        break;
      }
    }
    if (!digits) {
      i_ = start;
      return std::nullopt;
    }
    // The exponent belongs to the number just when a digit follows. Otherwise the position goes
    // back to the letter: "2em" gives 2 and leaves "em" unread.
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      std::size_t save = i_;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      } else {
        i_ = save;
      }
    }
    // strtod needs a terminated string, which a view into the middle of a text is not, hence the
    // copy.
    std::string tmp(s_.substr(start, i_ - start));
    double v = std::strtod(tmp.c_str(), nullptr);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  }

  // An arc flag: a single 0 or 1, which may be written without a separator ("a1 1 0 01 5 5").
  std::optional<bool> Flag() {
    SkipSeparators();
    // Takes exactly one character, so "01" yields 0 and then 1, where Number would read it as a
    // single 1.
    if (i_ < s_.size() && (s_[i_] == '0' || s_[i_] == '1')) return s_[i_++] == '1';
    return std::nullopt;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// A length such as "12", "12px", "3.5mm"; units are ignored (the importer rescales everything), a
// percentage gives nullopt.
std::optional<double> ParseLength(std::string_view s) {
  s = Trim(s);
  // There is no reference length here to resolve a percentage against. A root with width="100%"
  // therefore gets no page size from its width attribute.
  if (s.empty() || s.back() == '%') return std::nullopt;
  NumberReader r(s);
  return r.Number();
}

// ---- transforms ----

struct Matrix {
  // The defaults are the identity. Field order matters, since matrices are brace-initialised from
  // six values in the order of the SVG matrix() function.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f

  SvgPoint Apply(SvgPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Matrix operator*(const Matrix& m) const {  // this ∘ m: m first
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
            b * m.e + d * m.f + f};
  }
  // Square root of the area factor, one number standing for a scaling that may differ by axis:
  // scale(2, 8) gives 4. The absolute value keeps it positive for mirrored matrices.
  double Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
  bool Finite() const {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
           std::isfinite(f);
  }
};

// A transform list: matrix, translate, scale, rotate, skewX, skewY, applied left to right as written.
Matrix ParseTransform(std::string_view s) {
  Matrix m;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == ',')) ++i;
    std::size_t nameStart = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    std::string name(s.substr(nameStart, i - nameStart));
    while (i < s.size() && IsSpace(s[i])) ++i;
    // Anything that is not a name followed by a bracket ends the list; the transforms read up to
    // here stay in force.
    if (name.empty() || i >= s.size() || s[i] != '(') break;
    std::size_t close = s.find(')', i);
    if (close == std::string_view::npos) break;
    NumberReader r(s.substr(i + 1, close - i - 1));
    std::vector<double> v;
    while (auto n = r.Number()) {
      v.push_back(*n);
      // The seventh value is enough to make an overlong matrix fail its size test below, so a long
      // list need not be stored.
      if (v.size() > 6) break;
    }
    // Moves on before the name is examined, so that the continue for an unknown name cannot loop
    // on the same text.
    i = close + 1;
    Matrix t;
    if (name == "matrix" && v.size() == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && !v.empty()) {
      t.e = v[0];
      t.f = v.size() > 1 ? v[1] : 0.0;
    } else if (name == "scale" && !v.empty()) {
      t.a = v[0];
      // One value scales both axes, whereas translate with one value leaves y alone.
      t.d = v.size() > 1 ? v[1] : v[0];
    } else if (name == "rotate" && !v.empty()) {
      double r0 = v[0] * kPi / 180.0;
      Matrix rot{std::cos(r0), std::sin(r0), -std::sin(r0), std::cos(r0), 0, 0};
      if (v.size() >= 3) {
        Matrix to{1, 0, 0, 1, v[1], v[2]}, back{1, 0, 0, 1, -v[1], -v[2]};
        // The rightmost matrix acts first: the centre moves to the origin, the rotation follows,
        // and the centre moves back. rotate(90 10 0) thus leaves the point (10, 0) in place.
        t = to * rot * back;
      } else {
        t = rot;
      }
    } else if (name == "skewX" && !v.empty()) {
      t.c = std::tan(v[0] * kPi / 180.0);
    } else if (name == "skewY" && !v.empty()) {
      t.b = std::tan(v[0] * kPi / 180.0);
    } else {
      // An unknown name or a wrong number of values skips this one transform; later ones in the
      // list still apply.
      continue;
    }
    // Multiplying on the right makes the transform written last act first on a point:
    // "translate(10,0) scale(2)" takes x = 1 to 2 and then to 12.
    m = m * t;
  }
  // If the product overflowed to infinity or NaN, the whole list is dropped and the element is
  // placed as if it had no transform.
  return m.Finite() ? m : Matrix{};
}

// ---- colours ----

struct NamedColour {
  const char* name;
  unsigned rgb;
};
// Names must be in lower case, because ParseSvgColour compares them with lower-cased input. A name
// that is not listed counts as unreadable.
constexpr NamedColour kNamedColours[] = {
    {"black", 0x000000},       {"white", 0xffffff},     {"red", 0xff0000},         {"lime", 0x00ff00},
    {"green", 0x008000},       {"blue", 0x0000ff},      {"yellow", 0xffff00},      {"cyan", 0x00ffff},
    {"aqua", 0x00ffff},        {"magenta", 0xff00ff},   {"fuchsia", 0xff00ff},     {"gray", 0x808080},
    {"grey", 0x808080},        {"silver", 0xc0c0c0},    {"maroon", 0x800000},      {"olive", 0x808000},
    {"navy", 0x000080},        {"purple", 0x800080},    {"teal", 0x008080},        {"orange", 0xffa500},
    {"brown", 0xa52a2a},       {"pink", 0xffc0cb},      {"gold", 0xffd700},        {"beige", 0xf5f5dc},
    {"tan", 0xd2b48c},         {"khaki", 0xf0e68c},     {"salmon", 0xfa8072},      {"coral", 0xff7f50},
    {"tomato", 0xff6347},      {"violet", 0xee82ee},    {"indigo", 0x4b0082},      {"crimson", 0xdc143c},
    {"chocolate", 0xd2691e},   {"sienna", 0xa0522d},    {"skyblue", 0x87ceeb},     {"lightblue", 0xadd8e6},
    {"darkgreen", 0x006400},   {"darkblue", 0x00008b},  {"darkred", 0x8b0000},     {"lightgray", 0xd3d3d3},
    {"lightgrey", 0xd3d3d3},   {"darkgray", 0xa9a9a9},  {"darkgrey", 0xa9a9a9},    {"ivory", 0xfffff0},
    {"lavender", 0xe6e6fa},    {"turquoise", 0x40e0d0}, {"orchid", 0xda70d6},      {"plum", 0xdda0dd},
    {"wheat", 0xf5deb3},       {"peru", 0xcd853f},      {"forestgreen", 0x228b22}, {"seagreen", 0x2e8b57},
    {"steelblue", 0x4682b4},   {"royalblue", 0x4169e1}, {"firebrick", 0xb22222},   {"goldenrod", 0xdaa520},
    {"yellowgreen", 0x9acd32}, {"limegreen", 0x32cd32}, {"hotpink", 0xff69b4},     {"deeppink", 0xff1493},
    {"darkorange", 0xff8c00},  {"snow", 0xfffafa},      {"linen", 0xfaf0e6},       {"mintcream", 0xf5fffa},
};

// Splits 0xRRGGBB into channels from 0 to 1: 0xffa500 gives 1.0, 165 / 255 = 0.647 and 0.
SvgColour FromRgb(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// ---- style ----

struct Paint {
  // Url and CurrentColour stay unresolved until Shape needs a colour, when the element's own
  // `color` is settled. The field colour has meaning for Colour alone, and url for Url alone.
  enum Kind { None, Colour, Url, CurrentColour } kind = None;
  SvgColour colour;
  std::string url;  // id without '#'
};

// Two outcomes must be kept apart: nullopt means the value could not be read, so the caller keeps
// the paint it has, while a Paint of kind None means explicitly unpainted.
std::optional<Paint> ParsePaint(std::string_view v) {
  v = Trim(v);
  Paint p;
  if (v.empty()) return std::nullopt;
  std::string lower = Lower(v);
  if (lower == "none" || lower == "transparent") return p;
  if (lower == "currentcolor") {
    p.kind = Paint::CurrentColour;
    return p;
  }
  if (lower.rfind("url(", 0) == 0) {
    std::size_t hash = v.find('#'), close = v.find(')');
    // A reference without a "#id" inside the brackets gives kind None, so it replaces the
    // inherited paint with no paint.
    if (hash == std::string_view::npos || close == std::string_view::npos || close < hash) return p;
    p.kind = Paint::Url;
    p.url = std::string(Trim(v.substr(hash + 1, close - hash - 1)));
    // In url("#g") the opening quote stands before the '#', so it is already cut off; the closing
    // one is still at the end of the id.
    if (!p.url.empty() && (p.url.back() == '"' || p.url.back() == '\'')) p.url.pop_back();
    return p;
  }
  if (auto c = ParseSvgColour(v)) {
    p.kind = Paint::Colour;
    p.colour = *c;
    return p;
  }
  return std::nullopt;  // unknown: as if not given
}

struct Style {
  // The defaults are SVG's initial values: black fill, no stroke, width 1. Inheritance works by
  // copying: an element starts from its parent's Style and changes its own copy, so siblings do
  // not affect one another.
  Paint fill{Paint::Colour, {0, 0, 0}, {}};
  Paint stroke;
  double strokeWidth = 1.0;
  double fillOpacity = 1.0;
  double strokeOpacity = 1.0;
  double opacity = 1.0;  // product of the element's and its ancestors' opacity
  bool evenOdd = false;
  bool visible = true;
  SvgColour colour;  // the `color` property, for currentColor
};

// std::clamp would let a NaN through, so non-finite values are caught first and count as 1.
double Clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0; }

// Applies one property; `display` is answered through `hidden`.
void ApplyProperty(Style& st, std::string_view name, std::string_view value, bool& hidden) {
  value = Trim(value);
  std::string lv = Lower(value);
  // st began as a copy of the parent's style, so inheriting means leaving the field as it is.
  if (lv == "inherit") return;
  if (name == "fill") {
    if (auto p = ParsePaint(value)) st.fill = *p;
  } else if (name == "stroke") {
    if (auto p = ParsePaint(value)) st.stroke = *p;
  } else if (name == "stroke-width") {
    // A negative or unreadable width is ignored, and the width held so far stays.
    if (auto l = ParseLength(value); l && *l >= 0) st.strokeWidth = *l;
  } else if (name == "fill-opacity") {
    if (auto l = ParseLength(value)) st.fillOpacity = Clamp01(*l);
  } else if (name == "stroke-opacity") {
    if (auto l = ParseLength(value)) st.strokeOpacity = Clamp01(*l);
  } else if (name == "opacity") {
    // Multiplies where the other properties replace, since opacity applies to a group as a whole:
    // an element at 0.5 inside a group at 0.5 is drawn at 0.25.
    if (auto l = ParseLength(value)) st.opacity *= Clamp01(*l);
  } else if (name == "fill-rule") {
    st.evenOdd = lv == "evenodd";
  } else if (name == "display") {
    if (lv == "none") hidden = true;
  } else if (name == "visibility") {
    // Unlike display, which ends the walk at the element, visibility is just recorded: a child may
    // set itself visible again inside a hidden group. Shape is the place that acts on it.
    st.visible = !(lv == "hidden" || lv == "collapse");
  } else if (name == "color") {
    if (auto c = ParseSvgColour(value)) st.colour = *c;
  }
}

// Presentation attributes first, then the style attribute, which wins.
void ApplyElementStyle(const pugi::xml_node& n, Style& st, bool& hidden) {
  // The order of the names does not tie `color` to `fill`: currentColor is stored as a kind of
  // paint and looked up later, so either may be applied first.
  static const char* const kProps[] = {"fill",    "stroke",    "stroke-width", "fill-opacity", "stroke-opacity",
                                       "opacity", "fill-rule", "display",      "visibility",   "color"};
  for (const char* p : kProps)
    if (pugi::xml_attribute a = n.attribute(p)) ApplyProperty(st, p, a.value(), hidden);
  // pugixml returns an empty string for an absent attribute, in which case the loop below does not
  // run.
  std::string_view style = n.attribute("style").value();
  std::size_t i = 0;
  while (i < style.size()) {
    std::size_t semi = style.find(';', i);
    // The last declaration may lack its semicolon, so it runs to the end of the text.
    if (semi == std::string_view::npos) semi = style.size();
    std::string_view decl = style.substr(i, semi - i);
    std::size_t colon = decl.find(':');
    // Pieces without a colon, such as the empty one in ";;", are passed over. Declarations apply
    // in written order, so for a property that replaces its value the later one wins.
    if (colon != std::string_view::npos) {
      std::string name = Lower(Trim(decl.substr(0, colon)));
      ApplyProperty(st, name, decl.substr(colon + 1), hidden);
    }
    i = semi + 1;
  }
}

// ---- the reader ----

class Reader {
 public:
  // Holds references, so the document and the error string must outlive the Reader.
  Reader(SvgDocument& doc, std::string& error) : doc_(doc), error_(error) {}

  // The order of the steps matters. Ids are indexed before anything is drawn, because a use or a
  // paint may refer to an element further down the document. The viewport comes before the walk
  // because it sets step_, which every Builder copies. False means that error_ has been filled.
  bool Run(const pugi::xml_node& root) {
    if (std::string_view(root.name()) != "svg" && Lower(LocalName(root)) != "svg") {
      error_ = "not an SVG document (the root element is <" + std::string(root.name()) + ">)";
      return false;
    }
    IndexIds(root, 0);
    if (failed_) return false;
    ReadViewport(root);
    Style st;
    bool hidden = false;
    ApplyElementStyle(root, st, hidden);
    // A root with display none is a valid document without shapes, not an error.
    if (hidden) return true;
    Matrix m = ViewBoxMatrix(root);
    Children(root, m, st, 1, 0);
    return !failed_;
  }

 private:
  // Drops a namespace prefix, so "svg:path" and "path" are handled alike.
  static std::string LocalName(const pugi::xml_node& n) {
    std::string_view name = n.name();
    std::size_t colon = name.find(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
  }

  // Keeps the first reason, and sets the flag that makes the loops in Children and IndexIds stop.
  void Fail(std::string why) {
    if (!failed_) error_ = std::move(why);
    failed_ = true;
  }

  // The set suppresses repeats, so a thousand skipped texts give one note; the list keeps the
  // order in which the notes first came up.
  void Note(const std::string& what) {
    if (noted_.insert(what).second) doc_.notes.push_back(what);
  }

  // Every element with an id, for use and gradients; counts elements against the limit on the way.
  void IndexIds(const pugi::xml_node& n, int depth) {
    // After a failure in one subtree, this makes the calls for its remaining siblings return at
    // once.
    if (failed_) return;
    if (depth > SvgDocument::kMaxDepth) {
      Fail("nesting deeper than " + std::to_string(SvgDocument::kMaxDepth) + " elements");
      return;
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      if (++doc_.elementCount > SvgDocument::kMaxElements) {
        Fail("more than " + std::to_string(SvgDocument::kMaxElements) + " elements");
        return;
      }
      // emplace does not overwrite, so when an id occurs twice the first element in document order
      // keeps it.
      if (pugi::xml_attribute id = c.attribute("id")) ids_.emplace(id.value(), c);
      IndexIds(c, depth + 1);
    }
  }

  void ReadViewport(const pugi::xml_node& root) {
    SvgDocument::Box box;
    // Without a viewBox the text is empty and the four reads give nullopt, which leads to the
    // width and height attributes with the origin at (0, 0).
    NumberReader vb(root.attribute("viewBox").value());
    auto x = vb.Number();
    auto y = vb.Number();
    auto w = vb.Number();
    auto h = vb.Number();
    if (x && y && w && h && *w > 0 && *h > 0) {
      box = {*x, *y, *w, *h};
    } else {
      auto wl = ParseLength(root.attribute("width").value()), hl = ParseLength(root.attribute("height").value());
      if (wl && hl && *wl > 0 && *hl > 0) box = {0, 0, *wl, *hl};
    }
    doc_.viewport = box;
    // An 800 by 600 page has a diagonal of 1000, which makes the step about 1.67 units. Without a
    // usable page size the step is 1 unit.
    double diag = box.empty() ? 0.0 : std::hypot(box.width, box.height);
    // Curves are flattened to about 1/600 of the page diagonal: finer than the importer keeps.
    step_ = diag > 0 ? diag / 600.0 : 1.0;
  }

  // The viewBox maps into width × height, but the importer rescales anyway: only the viewBox origin and
  // its uniform scale matter, so user space is kept as is.
  static Matrix ViewBoxMatrix(const pugi::xml_node&) { return Matrix{}; }

  // Passes depth on unchanged, so callers must add one for the level they enter.
  void Children(const pugi::xml_node& n, const Matrix& m, const Style& st, int depth, int useDepth) {
    for (pugi::xml_node c = n.first_child(); c && !failed_; c = c.next_sibling())
      if (c.type() == pugi::node_element) Element(c, m, st, depth, useDepth);
  }

  void Element(const pugi::xml_node& n, const Matrix& parent, const Style& parentStyle, int depth, int useDepth) {
    // IndexIds has limited the depth of the tree as written, but a use places its target below
    // another element, so the depth while drawing can be greater.
    if (depth > SvgDocument::kMaxDepth) {
      Fail("nesting deeper than " + std::to_string(SvgDocument::kMaxDepth) + " elements");
      return;
    }
    const std::string tag = LocalName(n);
    static const std::set<std::string> kNotDrawn = {
        "defs", "symbol", "clipPath", "mask", "pattern", "marker", "linearGradient", "radialGradient",
        "metadata", "title", "desc", "script", "namedview", "filter", "cursor", "font", "font-face", "view"};
    // These elements are skipped here but remain in the id index, so gradients can still be found
    // as paints and symbols through use.
    if (kNotDrawn.count(tag)) return;
    if (tag == "switch") {  // the first child a plain renderer can show
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        // Children that carry a condition are passed over without evaluating it, so the plain
        // alternative usually written last is the one drawn.
        if (c.type() != pugi::node_element || LocalName(c) == "foreignObject" || c.attribute("requiredExtensions") ||
            c.attribute("requiredFeatures") || c.attribute("systemLanguage"))
          continue;
        Element(c, parent, parentStyle, depth + 1, useDepth);
        break;
      }
      return;
    }
    if (tag == "text" || tag == "image" || tag == "foreignObject" || tag == "flowRoot" || tag == "style") {
      Note("skipped <" + tag + ">: " +
           (tag == "style" ? std::string("style sheets are not read") : std::string("not a shape")));
      return;
    }
    for (const char* a : {"filter", "mask", "clip-path"}) {
      if (n.attribute(a) || std::string_view(n.attribute("style").value()).find(std::string(a) + ":") !=
                                std::string_view::npos) {
        if (std::string_view(a) == "filter" && std::string_view(n.attribute(a).value()) == "none") continue;
        // The element is left out together with its children, since without its clip or mask it
        // would show areas meant to be hidden. The note appears once per property, however many
        // elements are affected.
        Note(std::string("skipped an element with ") + a + ": not supported");
        return;
      }
    }

    Style st = parentStyle;
    bool hidden = false;
    ApplyElementStyle(n, st, hidden);
    if (hidden) return;
    // With the parent on the left, the element's own transform acts on its points first and the
    // ancestors' transforms afterwards.
    Matrix m = parent * ParseTransform(n.attribute("transform").value());

    // A tag that matches none of these branches draws nothing, and its children are not visited.
    if (tag == "g" || tag == "a") {
      Children(n, m, st, depth + 1, useDepth);
    } else if (tag == "svg") {
      double x = ParseLength(n.attribute("x").value()).value_or(0.0);
      double y = ParseLength(n.attribute("y").value()).value_or(0.0);
      Children(n, m * Matrix{1, 0, 0, 1, x, y}, st, depth + 1, useDepth);
    } else if (tag == "use") {
      Use(n, m, st, depth, useDepth);
    } else if (tag == "path" || tag == "rect" || tag == "circle" || tag == "ellipse" || tag == "line" ||
               tag == "polyline" || tag == "polygon") {
      Shape(n, tag, m, st);
    }
  }

  // Draws the referenced element again at this place, with st as the style it inherits. References
  // outside the document and unknown ids draw nothing.
  void Use(const pugi::xml_node& n, const Matrix& m, const Style& st, int depth, int useDepth) {
    std::string_view href = n.attribute("xlink:href").value();
    if (href.empty()) href = n.attribute("href").value();
    if (href.size() < 2 || href[0] != '#') return;
    auto it = ids_.find(std::string(href.substr(1)));
    if (it == ids_.end()) return;
    // A group containing a use that points back to the same group would otherwise recurse through
    // its own copies. Reaching the limit fails the whole document.
    if (useDepth >= SvgDocument::kMaxUseDepth) {
      Fail("use elements nested deeper than " + std::to_string(SvgDocument::kMaxUseDepth));
      return;
    }
    double x = ParseLength(n.attribute("x").value()).value_or(0.0);
    double y = ParseLength(n.attribute("y").value()).value_or(0.0);
    // m already contains the use element's own transform, so the x and y shift acts on the points
    // before it.
    Matrix mm = m * Matrix{1, 0, 0, 1, x, y};
    const pugi::xml_node& target = it->second;
    // Element would skip a symbol as not drawn, so its children are visited directly. That
    // bypasses Element's style handling too, which is why the symbol's own style is applied here.
    if (LocalName(target) == "symbol") {
      Style ts = st;
      bool hidden = false;
      ApplyElementStyle(target, ts, hidden);
      if (!hidden) Children(target, mm, ts, depth + 1, useDepth + 1);
    } else {
      Element(target, mm, st, depth + 1, useDepth + 1);
    }
  }

  // ---- geometry ----

  struct Builder {
    // rings[i] and closed[i] belong together, so whatever appends to one must append to the other.
    // The points are stored after the transform m.
    std::vector<std::vector<SvgPoint>> rings;
    std::vector<bool> closed;
    // m and budget are dereferenced by Add, so both must be set before the first point.
    const Matrix* m = nullptr;
    double step = 1.0;
    std::size_t* budget = nullptr;  // points left in the document
    bool overflow = false;

    // A last ring with fewer than two points is reused: "M 0 0 M 5 5 L 9 9" leaves one ring
    // starting at (5, 5). The dropped point still counts against the budget.
    void Start(SvgPoint p) {
      if (!rings.empty() && rings.back().size() < 2) {
        rings.back().clear();
        closed.back() = false;
      } else {
        rings.emplace_back();
        closed.push_back(false);
      }
      Add(p);
    }
    void Add(SvgPoint p) {  // p in local space
      if (rings.empty()) {
        rings.emplace_back();
        closed.push_back(false);
      }
      // Once the budget is used up, points are dropped and just the flag remains; Shape checks it
      // afterwards and fails the document.
      if (*budget == 0) {
        overflow = true;
        return;
      }
      --*budget;
      rings.back().push_back(m->Apply(p));
    }
    // Marks the ring without repeating its first point, so users of the ring must join the last
    // point to the first themselves.
    void Close() {
      if (!closed.empty()) closed.back() = true;
    }
    // How many pieces a curve of this (local) control-polygon length gets.
    int Pieces(double localLength) const {
      // step is measured after the transform, so the local length is scaled before the two are
      // compared.
      double len = localLength * m->Scale();
      // Converting a non-finite value to int is undefined, so such lengths take the upper limit
      // directly.
      if (!std::isfinite(len)) return 64;
      // A length of 10 at step 1.5 gives 7 pieces; a length of 1 would give one and is raised to
      // 2.
      return static_cast<int>(std::clamp(std::ceil(len / step), 2.0, 64.0));
    }
    // p0 is not added, as it must already be the last point of the ring. The length of the control
    // polygon is never less than that of the curve, so the piece count errs towards finer. At t =
    // 1 the first three weights are zero and the last point is p3 itself.
    void Cubic(SvgPoint p0, SvgPoint p1, SvgPoint p2, SvgPoint p3) {
      double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                   std::hypot(p3.x - p2.x, p3.y - p2.y);
      int n = Pieces(len);
      for (int i = 1; i <= n; ++i) {
        double t = static_cast<double>(i) / n, u = 1 - t;
        double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
        Add({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
      }
    }
    // A quadratic curve is exactly a cubic whose control points lie two thirds of the way from
    // each end towards p1: for x values 0, 3, 6 they are at 2 and 4.
    void Quad(SvgPoint p0, SvgPoint p1, SvgPoint p2) {
      Cubic(p0, {p0.x + 2.0 / 3.0 * (p1.x - p0.x), p0.y + 2.0 / 3.0 * (p1.y - p0.y)},
            {p2.x + 2.0 / 3.0 * (p1.x - p2.x), p2.y + 2.0 / 3.0 * (p1.y - p2.y)}, p2);
    }
    // An elliptical arc from p0 to p1, from endpoint to centre parameters.
    void Arc(SvgPoint p0, double rx, double ry, double phiDeg, bool large, bool sweep, SvgPoint p1) {
      if ((p0.x == p1.x && p0.y == p1.y)) return;
      rx = std::fabs(rx);
      ry = std::fabs(ry);
      // An arc with a vanishing radius becomes a straight line, which also avoids dividing by zero
      // below.
      if (rx < 1e-12 || ry < 1e-12) {
        Add(p1);
        return;
      }
      double phi = phiDeg * kPi / 180.0, cp = std::cos(phi), sp = std::sin(phi);
      double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
      // Half the chord, turned into the ellipse's own axes, so that the rest can be computed as if
      // the ellipse were not rotated.
      double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
      // Above 1, the radii are too small to reach both end points, and both grow by the same
      // factor. With radii 1 and points 4 apart, lambda is 4 and the radii become 2.
      double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
      if (lambda > 1) {
        double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
      }
      double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
      double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
      // After the radii have grown, num should be zero but may round to slightly below; max keeps
      // the square root from giving NaN.
      double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
      // Two ellipses of this size pass through both points; the sign picks the centre that fits
      // the pair of flags.
      if (large == sweep) coef = -coef;
      double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
      double cx = cp * cxp - sp * cyp + (p0.x + p1.x) / 2, cy = sp * cxp + cp * cyp + (p0.y + p1.y) / 2;
      auto angle = [](double ux, double uy, double vx, double vy) {
        // Signed angle from u to v, from the cross and dot products, between -pi and pi.
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
      };
      double t1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
      double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
      // Turns the signed angle into the direction asked for: +90 degrees with sweep off becomes
      // -270, the long way round.
      if (!sweep && dt > 0) dt -= 2 * kPi;
      if (sweep && dt < 0) dt += 2 * kPi;
      // Very large input can overflow the squares above; the arc is then replaced by a straight
      // line.
      if (!std::isfinite(dt) || !std::isfinite(cx) || !std::isfinite(cy)) {
        Add(p1);
        return;
      }
      // The angle times the larger radius is at least the true arc length, so the pieces are not
      // too coarse.
      int n = Pieces(std::fabs(dt) * std::max(rx, ry));
      for (int i = 1; i < n; ++i) {
        double t = t1 + dt * i / n;
        double ex = rx * std::cos(t), ey = ry * std::sin(t);
        Add({cp * ex - sp * ey + cx, sp * ex + cp * ey + cy});
      }
      // The end point is added as given, not computed from the angle, so the next segment joins
      // without a rounding gap.
      Add(p1);
    }
    void Ellipse(double cx, double cy, double rx, double ry) {
      // The floor of 16 overrides the lower limit in Pieces, so that small circles stay round.
      int n = std::max(16, Pieces(2 * kPi * std::max(rx, ry)));
      Start({cx + rx, cy});
      for (int i = 1; i < n; ++i) {
        double t = 2 * kPi * i / n;
        Add({cx + rx * std::cos(t), cy + ry * std::sin(t)});
      }
      Close();
    }
  };

  // Path data: M L H V C S Q T A Z, absolute and relative, with implicit repeats.
  void PathData(std::string_view d, Builder& b) {
    NumberReader r(d);
    SvgPoint cur, start, lastCtrl;
    char cmd = 0, prevCmd = 0;
    while (!r.AtEnd() && !b.overflow) {
      char c = r.Peek();
      if (std::isalpha(static_cast<unsigned char>(c))) {
        cmd = c;
        r.Advance();
      } else if (cmd == 0) {
        return;  // numbers before any command: the path is in error from here
      } else if (cmd == 'M') {
        // Further pairs after a moveto are linetos: "M 0 0 10 0" draws a line to (10, 0).
        cmd = 'L';
      } else if (cmd == 'm') {
        cmd = 'l';
      }
      const bool rel = std::islower(static_cast<unsigned char>(cmd));
      const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
      auto num = [&]() { return r.Number(); };
      // A coordinate pair, read x first (function arguments have no order of evaluation).
      auto pair = [&]() -> std::optional<SvgPoint> {
        std::optional<double> x = num();
        if (!x) return std::nullopt;
        std::optional<double> y = num();
        if (!y) return std::nullopt;
        // cur does not move until the whole command has been read, so the pairs of one relative
        // curve are all measured from the start of that curve.
        return rel ? SvgPoint{cur.x + *x, cur.y + *y} : SvgPoint{*x, *y};
      };
      if (up == 'Z') {
        b.Close();
        cur = start;
        prevCmd = 'Z';
        // a command letter must follow; numbers right after z are an error
        if (!r.AtEnd() && !std::isalpha(static_cast<unsigned char>(r.Peek()))) return;
        cmd = 0;
        continue;
      }
      if (prevCmd == 'Z' && up != 'M') {
        b.Start(cur);  // drawing on after z starts a new subpath at the start point
      }
      std::optional<SvgPoint> p;
      switch (up) {
        case 'M': {
          p = pair();
          if (!p) return;
          b.Start(*p);
          start = *p;
          lastCtrl = *p;
          break;
        }
        case 'L': {
          p = pair();
          if (!p) return;
          b.Add(*p);
          lastCtrl = *p;
          break;
        }
        case 'H': {
          auto x = num();
          if (!x) return;
          p = SvgPoint{rel ? cur.x + *x : *x, cur.y};
          b.Add(*p);
          lastCtrl = *p;
          break;
        }
        case 'V': {
          auto y = num();
          if (!y) return;
          p = SvgPoint{cur.x, rel ? cur.y + *y : *y};
          b.Add(*p);
          lastCtrl = *p;
          break;
        }
        case 'C': {
          auto c1 = pair();
          auto c2 = pair();
          p = pair();
          // An incomplete segment adds nothing and ends the path, but the segments before it are
          // kept and drawn.
          if (!c1 || !c2 || !p) return;
          b.Cubic(cur, *c1, *c2, *p);
          lastCtrl = *c2;
          break;
        }
        case 'S': {
          // Mirrors the previous control point about the current point: with cur (10, 10) and
          // lastCtrl (8, 6) it is (12, 14). The test on prevCmd is needed because other commands
          // store a lastCtrl as well; after those, the control point is cur itself.
          SvgPoint c1 = (prevCmd == 'C' || prevCmd == 'S') ? SvgPoint{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
          auto c2 = pair();
          p = pair();
          if (!c2 || !p) return;
          b.Cubic(cur, c1, *c2, *p);
          lastCtrl = *c2;
          break;
        }
        case 'Q': {
          auto c1 = pair();
          p = pair();
          if (!c1 || !p) return;
          b.Quad(cur, *c1, *p);
          lastCtrl = *c1;
          break;
        }
        case 'T': {
          SvgPoint c1 = (prevCmd == 'Q' || prevCmd == 'T') ? SvgPoint{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
          p = pair();
          if (!p) return;
          b.Quad(cur, c1, *p);
          // Stores the mirrored point, not one read from the text, so that a chain of T commands
          // goes on mirroring from segment to segment.
          lastCtrl = c1;
          break;
        }
        case 'A': {
          auto rx = num();
          auto ry = num();
          auto rot = num();
          auto large = r.Flag();
          auto sweep = r.Flag();
          p = pair();
          if (!rx || !ry || !rot || !large || !sweep || !p) return;
          b.Arc(cur, *rx, *ry, *rot, *large, *sweep, *p);
          lastCtrl = *p;
          break;
        }
        default:
          return;  // an unknown command ends the path
      }
      // Each case that gets here has set p, since a failed read returns from inside its case.
      cur = *p;
      prevCmd = up;
    }
  }

  void Shape(const pugi::xml_node& n, const std::string& tag, const Matrix& m, const Style& st) {
    if (!st.visible) return;
    Builder b;
    b.m = &m;
    b.step = step_;
    b.budget = &budget_;
    auto len = [&](const char* a) { return ParseLength(n.attribute(a).value()); };
    if (tag == "path") {
      PathData(n.attribute("d").value(), b);
    } else if (tag == "rect") {
      double x = len("x").value_or(0), y = len("y").value_or(0);
      double w = len("width").value_or(0), h = len("height").value_or(0);
      if (!(w > 0 && h > 0)) return;
      auto rxo = len("rx"), ryo = len("ry");
      // A missing radius takes the value of the other one, and both are 0 if neither is given.
      double rx = rxo.value_or(ryo.value_or(0)), ry = ryo.value_or(rxo.value_or(0));
      // A radius is limited to half the side: rx = 20 on a width of 30 becomes 15. std::clamp
      // requires its upper bound not to be below the lower one, which the earlier test of w and h
      // ensures.
      rx = std::clamp(rx, 0.0, w / 2);
      ry = std::clamp(ry, 0.0, h / 2);
      if (rx <= 0 || ry <= 0) {
        b.Start({x, y});
        b.Add({x + w, y});
        b.Add({x + w, y + h});
        b.Add({x, y + h});
      } else {
        b.Start({x + rx, y});
        b.Add({x + w - rx, y});
        // The corners are quarter arcs with sweep on, running clockwise on the screen, where y
        // points down. Each starts at the point added just before it.
        b.Arc({x + w - rx, y}, rx, ry, 0, false, true, {x + w, y + ry});
        b.Add({x + w, y + h - ry});
        b.Arc({x + w, y + h - ry}, rx, ry, 0, false, true, {x + w - rx, y + h});
        b.Add({x + rx, y + h});
        b.Arc({x + rx, y + h}, rx, ry, 0, false, true, {x, y + h - ry});
        b.Add({x, y + ry});
        b.Arc({x, y + ry}, rx, ry, 0, false, true, {x + rx, y});
      }
      b.Close();
    } else if (tag == "circle") {
      double r = len("r").value_or(0);
      if (!(r > 0)) return;
      b.Ellipse(len("cx").value_or(0), len("cy").value_or(0), r, r);
    } else if (tag == "ellipse") {
      double rx = len("rx").value_or(0), ry = len("ry").value_or(0);
      if (!(rx > 0 && ry > 0)) return;
      b.Ellipse(len("cx").value_or(0), len("cy").value_or(0), rx, ry);
    } else if (tag == "line") {
      b.Start({len("x1").value_or(0), len("y1").value_or(0)});
      b.Add({len("x2").value_or(0), len("y2").value_or(0)});
    } else {  // polyline, polygon
      NumberReader r(n.attribute("points").value());
      bool first = true;
      while (!b.overflow) {
        auto x = r.Number();
        auto y = x ? r.Number() : std::nullopt;
        // A last x without its y is dropped, and the points before it are kept.
        if (!x || !y) break;
        if (first) b.Start({*x, *y});
        else b.Add({*x, *y});
        first = false;
      }
      if (tag == "polygon") b.Close();
    }
    // Checked before the shape is built, because its rings may lack points. The budget belongs to
    // the document, so this is a failure of the document and not of one shape.
    if (b.overflow) {
      Fail("more than " + std::to_string(SvgDocument::kMaxPoints) + " points after flattening the curves");
      return;
    }

    SvgShape shape;
    shape.element = tag;
    for (std::size_t i = 0; i < b.rings.size(); ++i) {
      // A ring of a single point has no line or area and is dropped; its closed flag is skipped
      // with it, so the two lists stay aligned.
      if (b.rings[i].size() < 2) continue;
      shape.rings.push_back(std::move(b.rings[i]));
      shape.ringClosed.push_back(b.closed[i]);
    }
    if (shape.rings.empty()) return;
    shape.evenOdd = st.evenOdd;
    // Paints are resolved now because st is final here: an inherited currentColor takes the
    // `color` in force at this element.
    auto resolve = [&](const Paint& p) -> std::optional<SvgColour> {
      switch (p.kind) {
        case Paint::None: return std::nullopt;
        case Paint::Colour: return p.colour;
        case Paint::CurrentColour: return st.colour;
        case Paint::Url: return GradientColour(p.url, 0);
      }
      return std::nullopt;
    };
    // A line encloses no area, so its fill stays unset. A polyline may be filled although its ring
    // is left open.
    if (tag != "line" && tag != "polyline") shape.fill = resolve(st.fill);
    else if (tag == "polyline") shape.fill = resolve(st.fill);
    shape.fillOpacity = st.fillOpacity * st.opacity;
    shape.stroke = resolve(st.stroke);
    // The points are already transformed, so the width must follow: 2 under scale(3) becomes 6.
    shape.strokeWidth = st.strokeWidth * m.Scale();
    shape.strokeOpacity = st.strokeOpacity * st.opacity;
    if (!shape.fill && !shape.stroke) return;
    doc_.shapes.push_back(std::move(shape));
  }

  // A gradient's colour half way along it, following href to the gradient that holds the stops.
  std::optional<SvgColour> GradientColour(const std::string& id, int depth) {
    auto it = ids_.find(id);
    // The depth limit ends chains of gradients whose links lead back to one another.
    if (it == ids_.end() || depth > 8) return std::nullopt;
    const pugi::xml_node& g = it->second;
    std::string tag = LocalName(g);
    if (tag != "linearGradient" && tag != "radialGradient") {
      Note("skipped a " + tag + " paint: not supported");
      return std::nullopt;
    }
    struct Stop {
      double offset;
      SvgColour colour;
    };
    std::vector<Stop> stops;
    for (pugi::xml_node s = g.child("stop"); s; s = s.next_sibling("stop")) {
      Style st;
      st.fill = Paint{};
      SvgColour c{0, 0, 0};
      std::string_view colour = s.attribute("stop-color").value();
      std::string_view style = s.attribute("style").value();
      std::size_t at = style.find("stop-color:");
      // The style attribute wins over the stop-color attribute; the 11 skips the length of
      // "stop-color:". If neither gives a readable colour, the stop is black.
      if (at != std::string_view::npos) {
        std::string_view rest = style.substr(at + 11);
        colour = rest.substr(0, rest.find(';'));
      }
      if (auto pc = ParseSvgColour(colour)) c = *pc;
      std::string_view off = s.attribute("offset").value();
      double o = ParseLength(off).value_or(0.0);
      // ParseLength refuses percentages, so they are read here: "25%" gives 0.25.
      if (!off.empty() && Trim(off).back() == '%') {
        NumberReader r(off);
        o = r.Number().value_or(0.0) / 100.0;
      }
      stops.push_back({Clamp01(o), c});
    }
    // The link is followed just for a gradient without stops of its own.
    if (stops.empty()) {
      std::string_view href = g.attribute("xlink:href").value();
      if (href.empty()) href = g.attribute("href").value();
      if (href.size() > 1 && href[0] == '#') return GradientColour(std::string(href.substr(1)), depth + 1);
      return std::nullopt;
    }
    // Before its first stop a gradient keeps that stop's colour, so a first offset of 0.5 or more
    // decides the middle alone.
    if (stops.size() == 1 || 0.5 <= stops.front().offset) return stops.front().colour;
    for (std::size_t i = 1; i < stops.size(); ++i) {
      if (stops[i].offset >= 0.5) {
        const Stop &a = stops[i - 1], &bb = stops[i];
        double span = bb.offset - a.offset;
        // Share of the way from one stop to the next at which the middle lies: offsets 0.4 and 0.8
        // give 0.1 / 0.4 = 0.25. The guard avoids dividing by a tiny span.
        double t = span > 1e-9 ? (0.5 - a.offset) / span : 0.0;
        return SvgColour{a.colour.r + (bb.colour.r - a.colour.r) * t, a.colour.g + (bb.colour.g - a.colour.g) * t,
                         a.colour.b + (bb.colour.b - a.colour.b) * t};
      }
    }
    // All stops lie before the middle, and the last colour continues to the end.
    return stops.back().colour;
  }

  SvgDocument& doc_;
  std::string& error_;
  bool failed_ = false;
  // The nodes are handles into the tree owned by the xml_document in Parse, so they are valid just
  // while that lives.
  std::map<std::string, pugi::xml_node> ids_;
  std::set<std::string> noted_;
  double step_ = 1.0;
  std::size_t budget_ = SvgDocument::kMaxPoints;
};

}  // namespace

std::optional<SvgColour> ParseSvgColour(std::string_view text) {
  std::string_view v = Trim(text);
  if (v.empty()) return std::nullopt;
  if (v[0] == '#') {
    std::string_view h = v.substr(1);
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    for (char c : h)
      if (hex(c) < 0) return std::nullopt;
    // Times 17 doubles the digit, as the short form requires: 8 becomes 136, which is 0x88, and f
    // becomes 255.
    if (h.size() == 3)
      return SvgColour{hex(h[0]) * 17 / 255.0, hex(h[1]) * 17 / 255.0, hex(h[2]) * 17 / 255.0};
    if (h.size() == 6)
      return SvgColour{(hex(h[0]) * 16 + hex(h[1])) / 255.0, (hex(h[2]) * 16 + hex(h[3])) / 255.0,
                       (hex(h[4]) * 16 + hex(h[5])) / 255.0};
    // Other lengths are refused, among them the forms of four and eight digits that carry an alpha
    // value.
    return std::nullopt;
  }
  std::string lower = Lower(v);
  if (lower.rfind("rgb(", 0) == 0 && lower.back() == ')') {
    // Cuts off the four characters of "rgb(" and the closing bracket, five in all.
    std::string_view inner = v.substr(4, v.size() - 5);
    double ch[3];
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
      while (i < inner.size() && (IsSpace(inner[i]) || inner[i] == ',')) ++i;
      std::size_t start = i;
      while (i < inner.size() && !IsSpace(inner[i]) && inner[i] != ',') ++i;
      std::string_view tok = inner.substr(start, i - start);
      if (tok.empty()) return std::nullopt;
      NumberReader r(tok);
      auto n = r.Number();
      if (!n) return std::nullopt;
      // A percentage is a share of 100 and a plain number a share of 255, so "50%" gives 0.5 and
      // "51" gives 0.2. Values out of range are clamped: 300 counts as full.
      ch[k] = tok.back() == '%' ? *n / 100.0 : *n / 255.0;
      ch[k] = std::clamp(ch[k], 0.0, 1.0);
    }
    return SvgColour{ch[0], ch[1], ch[2]};
  }
  for (const NamedColour& c : kNamedColours)
    if (lower == c.name) return FromRgb(c.rgb);
  return std::nullopt;
}

// The size is tested before any parsing. On failure the partly filled document is discarded and
// error holds the reason.
std::optional<SvgDocument> SvgDocument::Parse(std::string_view text, std::string& error) {
  if (text.size() > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return std::nullopt;
  }
  pugi::xml_document xml;
  // No entity expansion beyond the predefined ones: pugixml does not expand DTD entities at all.
  pugi::xml_parse_result res = xml.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!res) {
    error = std::string("not well-formed XML: ") + res.description() + " at byte " + std::to_string(res.offset);
    return std::nullopt;
  }
  SvgDocument doc;
  // xml is declared before the Reader and stays alive during Run, which the stored node handles
  // rely on.
  Reader reader(doc, error);
  if (!reader.Run(xml.document_element())) return std::nullopt;
  return doc;
}

std::optional<SvgDocument> SvgDocument::ReadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  // The size comes from seeking to the end, so an oversized file is refused before memory is set
  // aside for it. tellg gives -1 where the stream cannot report a position.
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  if (static_cast<std::size_t>(size) > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return std::nullopt;
  }
  in.seekg(0);
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  // A read that ends early sets the stream's fail state, so a file that shrank meanwhile is
  // reported and not parsed with zeros at its end.
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return Parse(text, error);
}

}  // namespace db
