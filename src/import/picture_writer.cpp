/*
 * Turns a Picture into two texts: a JSON level file and a small SVG icon. For the JSON, each
 * spline becomes an ordered tree of values, which a custom printer lays out with short values on
 * one line. For the icon, the picture's points are measured first, then the curves are sampled and
 * mapped into a square, with filled areas below and outlines on top. Both results are returned as
 * strings and nothing is kept between calls.
 */
#include "import/picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

namespace db {

namespace {

using ojson = nlohmann::ordered_json;

// The rounding is done in double, so 1.234 held as a float is written as 1.23 and not with a
// float's trailing digits.
double R2(float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

// The z coordinate is dropped.
ojson Vec(Vec3 v) { return ojson::array({R2(v.x), R2(v.y)}); }
ojson Vec(Vec2 v) { return ojson::array({R2(v.x), R2(v.y)}); }

// The buffer holds exactly '#', six digits and the terminator, so the clamp matters: it keeps each
// channel to two digits. 0.5 becomes 127.5, rounds to 128 and is written as 80. Alpha is not
// written.
std::string Hex(const Rgba& c) {
  char b[8];
  auto ch = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  std::snprintf(b, sizeof b, "#%02x%02x%02x", ch(c.r), ch(c.g), ch(c.b));
  return b;
}

// Optional parts get a key only when they are present. Children are written with withChildren
// false, so the nesting ends after one level and a child's own children are left out.
ojson SplineJson(const PictureSpline& s, bool withChildren) {
  ojson j;
  j["name"] = s.name;
  if (s.closed) j["closed"] = true;
  ojson pts = ojson::array();
  for (const SplinePoint& p : s.points) {
    ojson q;
    q["type"] = static_cast<int>(p.type);
    q["position"] = Vec(p.position);
    // A Smooth point stores only its outgoing tangent. SmoothFree stores both even when they are
    // zero, and other types store both as soon as one of them has a length.
    if (p.type == SplinePointType::Smooth) {
      q["tangentOut"] = Vec(p.tangentOut);
    } else if (p.type == SplinePointType::SmoothFree || p.tangentIn.Length() > 0 || p.tangentOut.Length() > 0) {
      q["tangentIn"] = Vec(p.tangentIn);
      q["tangentOut"] = Vec(p.tangentOut);
    }
    pts.push_back(q);
  }
  j["points"] = pts;
  if (s.outlineConfig) j["OutlineConfig"] = {{"inverse", s.outlineConfig->inverse}};
  if (s.colorAreaPoints) {
    const ColorAreaPointsData& c = *s.colorAreaPoints;
    ojson cap;
    cap["order"] = c.order;
    cap["colorA"] = Hex(c.colorA);
    cap["colorB"] = Hex(c.colorB);
    cap["colorC"] = Hex(c.colorC);
    cap["accurateColorIndex"] = c.accurateColorIndex;
    cap["startPoint"] = Vec(c.startPoint);
    ojson cp = ojson::array();
    for (Vec2 p : c.points) cp.push_back(Vec(p));
    cap["points"] = cp;
    j["ColorAreaPoints"] = cap;
  }
  if (s.galleryAreaExtension)
    j["GalleryAreaExtension"] = {{"targetOrthographicSize", s.galleryAreaExtension->targetOrthographicSize},
                                 {"positionCameraFit", Vec(s.galleryAreaExtension->positionCameraFit)}};
  if (withChildren && !s.children.empty()) {
    ojson ch = ojson::array();
    for (const PictureSpline& c : s.children) ch.push_back(SplineJson(c, false));
    j["children"] = ch;
  }
  return j;
}

// Pretty-printed, but every value whose compact form is short (a control point, a vector, a small
// object) stays on one line: a point per line keeps a level file readable and its diffs small.
void Write(const ojson& j, int indent, std::string& out) {
  // The limit applies to the compact form, before spaces are added, so a printed line can be
  // somewhat longer than 110. {"a":1,"b":2} comes out as {"a": 1, "b": 2}.
  std::string compact = j.dump();
  if (compact.size() <= 110 || (!j.is_object() && !j.is_array())) {
    // nlohmann's compact form has no spaces; add them after separators for reading.
    bool inString = false;
    for (std::size_t i = 0; i < compact.size(); ++i) {
      char c = compact[i];
      if (c == '"' && (i == 0 || compact[i - 1] != '\\')) inString = !inString;
      out += c;
      if (!inString && (c == ',' || c == ':')) out += ' ';
    }
    return;
  }
  // Nesting is indented by one space per level, and the closing bracket lines up with the line
  // that opened it.
  const std::string pad(static_cast<std::size_t>(indent + 1), ' '), close(static_cast<std::size_t>(indent), ' ');
  out += j.is_object() ? "{\n" : "[\n";
  std::size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i) {
    out += pad;
    // Dumping the key as a JSON value gives it its quotes and escapes.
    if (j.is_object()) out += ojson(it.key()).dump() + ": ";
    Write(*it, indent + 1, out);
    if (i + 1 < j.size()) out += ",";
    out += "\n";
  }
  out += close + (j.is_object() ? "}" : "]");
}

std::string Dump(const ojson& j) {
  std::string out;
  Write(j, 0, out);
  return out + "\n";
}

}  // namespace

// Keys appear in the file in the order they are added here. The outline and area lists are written
// even when empty; the icon and the decor list are left out then.
std::string PictureWriter::ToJson(const Picture& p) {
  ojson j;
  j["name"] = p.name;
  if (!p.icon.empty()) j["icon"] = p.icon;
  j["useColorBound"] = p.useColorBound;
  ojson outlines = ojson::array(), areas = ojson::array(), decor = ojson::array();
  for (const PictureSpline& s : p.outlineSplines) outlines.push_back(SplineJson(s, false));
  for (const PictureSpline& s : p.colorSplines) areas.push_back(SplineJson(s, true));
  for (const PictureSpline& s : p.decorOutlineSplines) decor.push_back(SplineJson(s, false));
  j["outlineSplines"] = outlines;
  j["colorSplines"] = areas;
  if (!decor.empty()) j["decorOutlineSplines"] = decor;
  return Dump(j);
}

std::string PictureWriter::IconSvg(const Picture& p, int size) {
  // The bounds start inverted, so the first point replaces all four. Only control points of
  // outlines and areas are measured; decor does not affect the framing.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto grow = [&](const PictureSpline& s) {
    for (const SplinePoint& q : s.points) {
      x0 = std::min(x0, double(q.position.x));
      x1 = std::max(x1, double(q.position.x));
      y0 = std::min(y0, double(q.position.y));
      y1 = std::max(y1, double(q.position.y));
    }
  };
  for (const PictureSpline& s : p.outlineSplines) grow(s);
  for (const PictureSpline& s : p.colorSplines) grow(s);
  // Without any points the bounds are still inverted. A range of -1 to 1 keeps `side` above zero,
  // which px divides by.
  if (!(x1 > x0)) x0 = -1, x1 = 1;
  if (!(y1 > y0)) y0 = -1, y1 = 1;
  // The longer dimension plus 8 percent, which leaves a 4 percent margin at each end: a picture of
  // 10 by 6 units gets a square of 10.8.
  const double side = std::max(x1 - x0, y1 - y0) * 1.08;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Icon space: y down, the picture centred in a square of `side` world units.
  auto px = [&](Vec3 v) {
    char b[48];
    // World y points up and icon y down, hence the swapped subtraction. The picture's centre lands
    // at half the size, 64.0,64.0 in an icon of 128.
    std::snprintf(b, sizeof b, "%.1f,%.1f", (v.x - cx + side / 2) / side * size, (cy - v.y + side / 2) / side * size);
    return std::string(b);
  };
  // Curves are drawn through their samples.
  auto pathOf = [&](const PictureSpline& s) {
    std::vector<SplineSample> samples = SampleSplinePoints(s.points, s.closed, SplineSampling{2.0f, 15.0f});
    std::string d;
    for (std::size_t i = 0; i < samples.size(); ++i) d += (i == 0 ? "M" : "L") + px(samples[i].position);
    if (s.closed) d += "Z";
    return d;
  };
  std::ostringstream o;
  o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size << "\" viewBox=\"0 0 "
    << size << " " << size << "\">\n";
  o << "  <rect x=\"4\" y=\"4\" width=\"" << size - 8 << "\" height=\"" << size - 8
    << "\" rx=\"14\" fill=\"#fffdf7\"/>\n";
  for (const PictureSpline& s : p.colorSplines) {
    std::string fill = "#ffffff";
    if (s.colorAreaPoints) {
      const ColorAreaPointsData& c = *s.colorAreaPoints;
      // An index other than 1 or 2 falls back to colorA.
      fill = Hex(c.accurateColorIndex == 1 ? c.colorB : c.accurateColorIndex == 2 ? c.colorC : c.colorA);
    }
    o << "  <path fill=\"" << fill << "\" d=\"" << pathOf(s);
    // Children join their parent's path as further subpaths. No fill rule is set, so SVG's default
    // nonzero rule applies, and a child cuts a hole only where it winds opposite to the parent.
    for (const PictureSpline& c : s.children) o << pathOf(c);
    o << "\"/>\n";
  }
  // The line width grows with the icon but stays at least 1: 128 gives 2, while 48 would give 0.75
  // and is raised to 1.
  const double stroke = std::max(1.0, size / 64.0);
  for (const auto* list : {&p.outlineSplines, &p.decorOutlineSplines})
    for (const PictureSpline& s : *list)
      o << "  <path fill=\"none\" stroke=\"#2b2d42\" stroke-width=\"" << stroke
        << "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"" << pathOf(s) << "\"/>\n";
  o << "</svg>\n";
  return o.str();
}

}  // namespace db
