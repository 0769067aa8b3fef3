#include "import/svg_importer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <polyclipping/clipper.hpp>

#include "colour/triangulator.h"
#include "game/content_check.h"
#include "import/colour_lab.h"
#include "platform/geometry/geometry2d.h"

namespace db {

namespace {

namespace cl = ClipperLib;

// Clipper works in integers: a thousandth of a world unit.
constexpr double kScale = 1000.0;
// Darker than this lightness (L*) is ink, not a colour.
constexpr double kInkLightness = 25.0;
// Fills and strokes fainter than this are shading, not shapes.
constexpr double kMinOpacity = 0.5;
// Half the width of the game's ink line: a stroke above an area hides this much less of it.
constexpr double kInkHalfWidth = 0.8;
// Flattened input is thinned to this before the polygon work (world units).
constexpr double kInputTolerance = 0.12;
// Outlines and area polygons are simplified to this.
constexpr double kOutlineTolerance = 0.35;
constexpr double kAreaTolerance = 0.25;
// Outline pieces shorter than this are not worth tracing on their own (decoration lines instead).
constexpr double kMinOutlineLength = 8.0;
constexpr double kMinPieceLength = 1.0;
// Area parts smaller than this (square world units) are left as paper.
constexpr double kMinPartArea = 10.0;
// Coverage points: inset from the border, grid spacing, most per area.
constexpr double kCoverageInset = 2.0;
constexpr double kCoverageSpacing = 9.0;
constexpr std::size_t kMaxCoverage = 64;
// Corners: a turn sharper than this (degrees) is a broken point.
constexpr double kCornerDegrees = 40.0;
constexpr std::size_t kMaxDecorOutlines = 48;
// The hair-thin cut that joins a hole to its outer border.
constexpr double kBridgeHalfWidth = 0.01;

struct W {
  double x = 0, y = 0;
};
W operator-(W a, W b) { return {a.x - b.x, a.y - b.y}; }
W operator+(W a, W b) { return {a.x + b.x, a.y + b.y}; }
W operator*(W a, double k) { return {a.x * k, a.y * k}; }
double Len(W a) { return std::hypot(a.x, a.y); }
double Dist(W a, W b) { return Len(a - b); }

cl::IntPoint ToInt(W p) { return {static_cast<cl::cInt>(std::llround(p.x * kScale)), static_cast<cl::cInt>(std::llround(p.y * kScale))}; }
W ToW(const cl::IntPoint& p) { return {static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale}; }

// Geometry is cut to the page, a couple of hundred world units across; a point given much farther away (a
// mistyped or hostile number) is drawn in along its direction from the page's centre to this distance,
// so the clipping library's integer range holds. A segment from there into the page keeps its course to
// within a thousandth of a radian.
constexpr double kFarAway = 1e5;
W KeptNear(W w) {
  w = {std::clamp(w.x, -1e300, 1e300), std::clamp(w.y, -1e300, 1e300)};
  const double d = std::hypot(w.x, w.y);
  return d > kFarAway ? W{w.x * (kFarAway / d), w.y * (kFarAway / d)} : w;
}

std::vector<W> Simplify(const std::vector<W>& pts, double tol, bool closed) {
  std::vector<Vec2> in;
  in.reserve(pts.size() + 1);
  for (const W& p : pts) in.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
  if (closed && !pts.empty()) in.push_back(in.front());
  std::vector<Vec2> out = LineUtility::Simplify(in, static_cast<float>(tol));
  if (closed && out.size() > 1) out.pop_back();
  std::vector<W> r;
  r.reserve(out.size());
  for (const Vec2& v : out) r.push_back({v.x, v.y});
  return r;
}

double SignedArea(const std::vector<W>& ring) {
  double a = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const W& p = ring[i];
    const W& q = ring[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

double PolylineLength(const std::vector<W>& p, bool closed) {
  double l = 0;
  for (std::size_t i = 1; i < p.size(); ++i) l += Dist(p[i - 1], p[i]);
  if (closed && p.size() > 2) l += Dist(p.back(), p.front());
  return l;
}

cl::Paths Union(const cl::Paths& a, cl::PolyFillType fill = cl::pftNonZero) {
  cl::Clipper c;
  c.AddPaths(a, cl::ptSubject, true);
  cl::Paths out;
  c.Execute(cl::ctUnion, out, fill, fill);
  return out;
}

cl::Paths Boolean(cl::ClipType type, const cl::Paths& a, const cl::Paths& b) {
  cl::Clipper c;
  c.AddPaths(a, cl::ptSubject, true);
  c.AddPaths(b, cl::ptClip, true);
  cl::Paths out;
  c.Execute(type, out, cl::pftNonZero, cl::pftNonZero);
  return out;
}

// One painted layer: a fill or a stroke of a shape.
struct Layer {
  cl::Paths area;     // what it covers
  cl::Paths cover;    // what it hides of the areas below (a stroke: less the game's ink line)
  std::vector<std::vector<W>> lines;  // its boundary as lines: a fill's rings, a stroke's centre lines
  std::vector<bool> linesClosed;
  bool ink = false;
  SvgColour colour;
};

// A visible part of an area: outer ring and holes, world units.
struct Part {
  cl::Path outer;
  cl::Paths holes;
  double area = 0;
};

struct Area {
  SvgColour colour;
  std::vector<Part> parts;
  double total = 0;
};

std::string Hex(const SvgColour& c) {
  char b[8];
  auto ch = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  std::snprintf(b, sizeof b, "#%02x%02x%02x", ch(c.r), ch(c.g), ch(c.b));
  return b;
}

Rgba ToRgba(const SvgColour& c) {
  auto q = [](double v) { return static_cast<float>(std::lround(std::clamp(v, 0.0, 1.0) * 255) / 255.0); };
  return {q(c.r), q(c.g), q(c.b), 1.0f};
}

SplinePoint Corner(W p) {
  SplinePoint s;
  s.type = SplinePointType::Broken;
  s.position = {static_cast<float>(p.x), static_cast<float>(p.y), 0.0f};
  return s;
}

W Round(W p) { return {std::round(p.x * 100) / 100, std::round(p.y * 100) / 100}; }

// ---- polygons of the areas ----

// Joins each hole to the outer ring by a hair-thin cut along a ray to +x from the hole's rightmost
// corner: the result is one ring that runs round the outside clockwise and round each hole the other
// way. Holes are taken from the rightmost, so the ray meets only the outer ring or holes already joined.
std::vector<W> Bridge(std::vector<W> outer, std::vector<std::vector<W>> holes) {
  std::sort(holes.begin(), holes.end(), [](const auto& a, const auto& b) {
    auto mx = [](const std::vector<W>& r) {
      double m = -1e300;
      for (const W& p : r) m = std::max(m, p.x);
      return m;
    };
    return mx(a) > mx(b);
  });
  for (const std::vector<W>& hole : holes) {
    if (hole.size() < 3) continue;
    std::size_t b = 0;
    for (std::size_t i = 1; i < hole.size(); ++i)
      if (hole[i].x > hole[b].x) b = i;
    const W m = hole[b];
    std::size_t edge = outer.size();
    double bestX = 1e300;
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const W& p = outer[i];
      const W& q = outer[(i + 1) % outer.size()];
      if ((p.y > m.y) == (q.y > m.y)) continue;
      double x = p.x + (m.y - p.y) * (q.x - p.x) / (q.y - p.y);
      if (x > m.x && x < bestX) {
        bestX = x;
        edge = i;
      }
    }
    if (edge == outer.size()) continue;  // no border to the right: leave the hole out
    const W p = outer[edge], q = outer[(edge + 1) % outer.size()];
    const W at{bestX, m.y};
    auto toward = [](W from, W to) {
      double l = Dist(from, to);
      double e = std::min(kBridgeHalfWidth, l / 3);
      return l > 0 ? from + (to - from) * (e / l) : from;
    };
    const std::size_t n = hole.size();
    std::vector<W> ring;
    ring.reserve(outer.size() + n + 4);
    for (std::size_t i = 0; i <= edge; ++i) ring.push_back(outer[i]);
    ring.push_back(toward(at, p));
    ring.push_back(toward(m, hole[(b + 1) % n]));
    for (std::size_t k = 1; k < n; ++k) ring.push_back(hole[(b + k) % n]);
    ring.push_back(toward(m, hole[(b + n - 1) % n]));
    ring.push_back(toward(at, q));
    for (std::size_t i = edge + 1; i < outer.size(); ++i) ring.push_back(outer[i]);
    outer = std::move(ring);
  }
  return outer;
}

std::vector<W> RingOf(const cl::Path& p) {
  std::vector<W> r;
  r.reserve(p.size());
  for (const cl::IntPoint& q : p) r.push_back(ToW(q));
  return r;
}

PictureSpline PolygonSpline(const std::vector<W>& ring, const std::string& name) {
  PictureSpline s;
  s.name = name;
  s.closed = true;
  for (const W& p : ring) s.points.push_back(Corner(Round(p)));
  // Rounding may fold two corners into one.
  s.points.erase(std::unique(s.points.begin(), s.points.end(),
                             [](const SplinePoint& a, const SplinePoint& b) { return a.position == b.position; }),
                 s.points.end());
  while (s.points.size() > 1 && s.points.front().position == s.points.back().position) s.points.pop_back();
  return s;
}

// Whether the game can use the polygon: the content check's polygon rules, and a triangulation that
// covers it.
bool PolygonUsable(const PictureSpline& s) {
  if (s.points.size() < 3) return false;
  Picture probe;
  PictureSpline area = s;
  ColorAreaPointsData cap;
  cap.points.push_back(s.points.front().position.xy());
  cap.startPoint = cap.points.front();
  area.colorAreaPoints = cap;
  probe.colorSplines.push_back(area);
  std::vector<ContentFault> faults;
  ContentCheck::CheckPicture(probe, "probe", faults);
  for (const ContentFault& f : faults)
    if (f.path == "$.colorSplines[0]") return false;
  std::vector<Vec2> v;
  for (const SplinePoint& p : s.points) v.push_back(p.position.xy());
  std::vector<int> tris;
  Triangulate::Execute(v, tris);
  double covered = 0, poly = 0;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec2 a = v[static_cast<std::size_t>(tris[i])], b = v[static_cast<std::size_t>(tris[i + 1])],
         c = v[static_cast<std::size_t>(tris[i + 2])];
    covered += std::fabs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Vec2& p = v[i];
    const Vec2& q = v[(i + 1) % v.size()];
    poly += static_cast<double>(p.x * q.y - q.x * p.y) / 2;
  }
  return std::fabs(poly) > 0 && covered >= 0.99 * std::fabs(poly) && covered <= 1.01 * std::fabs(poly);
}

// The polygon of a part: holes joined in, clockwise; without the holes when that does not come out
// usable, and nothing when neither does.
std::optional<PictureSpline> PartPolygon(const Part& part, const std::string& name) {
  std::vector<W> outer = Simplify(RingOf(part.outer), kAreaTolerance, true);
  if (SignedArea(outer) > 0) std::reverse(outer.begin(), outer.end());
  std::vector<std::vector<W>> holes;
  for (const cl::Path& h : part.holes) {
    if (std::fabs(cl::Area(h)) / (kScale * kScale) < 1.0) continue;  // specks are not worth a cut
    std::vector<W> ring = Simplify(RingOf(h), kAreaTolerance, true);
    if (ring.size() < 3) continue;
    if (SignedArea(ring) < 0) std::reverse(ring.begin(), ring.end());
    holes.push_back(std::move(ring));
  }
  if (!holes.empty()) {
    PictureSpline s = PolygonSpline(Bridge(outer, holes), name);
    if (PolygonUsable(s)) return s;
  }
  PictureSpline s = PolygonSpline(outer, name);
  if (PolygonUsable(s)) return s;
  return std::nullopt;
}

bool InsideSpline(const PictureSpline& s, W q) {
  std::vector<Vec2> ring;
  for (const SplinePoint& p : s.points) ring.push_back(p.position.xy());
  return geometry2d::PathContainsPoint(ring, Vec2(static_cast<float>(q.x), static_cast<float>(q.y)));
}

// Coverage points on a grid over the part's visible region inset from its border; a thin part that
// leaves no grid point gets the inset region's deepest point found on a finer grid.
std::vector<W> CoveragePoints(const Part& part, double spacing) {
  cl::Paths region = {part.outer};
  region.insert(region.end(), part.holes.begin(), part.holes.end());
  for (double inset : {kCoverageInset, kCoverageInset / 2, 0.5}) {
    cl::ClipperOffset off;
    off.AddPaths(region, cl::jtRound, cl::etClosedPolygon);
    cl::Paths in;
    off.Execute(in, -inset * kScale);
    if (in.empty()) continue;
    cl::IntRect box{0, 0, 0, 0};
    bool first = true;
    for (const cl::Path& p : in)
      for (const cl::IntPoint& q : p) {
        if (first) box = {q.X, q.Y, q.X, q.Y};
        box.left = std::min(box.left, q.X);
        box.right = std::max(box.right, q.X);
        box.top = std::min(box.top, q.Y);
        box.bottom = std::max(box.bottom, q.Y);
        first = false;
      }
    auto inside = [&](W w) {
      cl::IntPoint q = ToInt(w);
      int crossings = 0;
      for (const cl::Path& p : in)
        if (cl::PointInPolygon(q, p) == 1) ++crossings;
      return crossings % 2 == 1;
    };
    W lo = ToW({box.left, box.top}), hi = ToW({box.right, box.bottom});
    for (double step : {spacing, spacing / 3}) {
      std::vector<W> pts;
      // The grid is centred on the region so a small part gets its middle.
      double w = hi.x - lo.x, h = hi.y - lo.y;
      double x0 = lo.x + std::fmod(w, step) / 2, y0 = lo.y + std::fmod(h, step) / 2;
      for (double y = y0; y <= hi.y + 1e-9; y += step)
        for (double x = x0; x <= hi.x + 1e-9; x += step)
          if (inside({x, y})) pts.push_back({x, y});
      if (!pts.empty()) return pts;
    }
  }
  return {};
}

// ---- outlines ----

struct Chain {
  std::vector<W> pts;
  bool closed = false;
  double length = 0;
};

std::int64_t Key(W p) {
  // Endpoints closer than a twentieth of a unit meet.
  auto q = [](double v) { return static_cast<std::int64_t>(std::llround(v * 20)); };
  return q(p.x) * 4000003 + q(p.y);
}

// Chains pieces that meet end to end where exactly two ends meet.
std::vector<Chain> ChainPieces(std::vector<std::vector<W>> pieces) {
  std::vector<Chain> out;
  std::multimap<std::int64_t, std::size_t> ends;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    ends.emplace(Key(pieces[i].front()), i);
    ends.emplace(Key(pieces[i].back()), i);
  }
  std::vector<bool> used(pieces.size(), false);
  auto other = [&](std::int64_t key, std::size_t self) -> std::optional<std::size_t> {
    if (ends.count(key) != 2) return std::nullopt;
    auto range = ends.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second != self && !used[it->second]) return it->second;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<W> chain = pieces[i];
    for (int dir = 0; dir < 2; ++dir) {
      while (true) {
        auto next = other(Key(chain.back()), static_cast<std::size_t>(-1));
        if (!next) break;
        used[*next] = true;
        std::vector<W> p = pieces[*next];
        if (Key(p.front()) != Key(chain.back())) std::reverse(p.begin(), p.end());
        chain.insert(chain.end(), p.begin() + 1, p.end());
        if (Key(chain.back()) == Key(chain.front())) break;
      }
      if (Key(chain.back()) == Key(chain.front()) && chain.size() > 2) break;
      std::reverse(chain.begin(), chain.end());
    }
    Chain c;
    c.closed = chain.size() > 3 && Key(chain.back()) == Key(chain.front());
    if (c.closed) chain.pop_back();
    c.pts = std::move(chain);
    c.length = PolylineLength(c.pts, c.closed);
    out.push_back(std::move(c));
  }
  return out;
}

double TurnDegrees(W a, W b, W c) {
  W u = b - a, v = c - b;
  double lu = Len(u), lv = Len(v);
  if (lu < 1e-9 || lv < 1e-9) return 0;
  double cs = std::clamp((u.x * v.x + u.y * v.y) / (lu * lv), -1.0, 1.0);
  return std::acos(cs) * 180.0 / 3.14159265358979323846;
}

// Joins two open chains that share an end where the line runs on most smoothly; false when no two do.
bool JoinBest(std::vector<Chain>& chains) {
  double bestTurn = 1e9;
  std::size_t bi = 0, bj = 0;
  int bestCase = -1;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    if (chains[i].closed || chains[i].pts.size() < 2) continue;
    for (std::size_t j = i + 1; j < chains.size(); ++j) {
      if (chains[j].closed || chains[j].pts.size() < 2) continue;
      const auto& a = chains[i].pts;
      const auto& b = chains[j].pts;
      // cases: a.end-b.start, a.end-b.end, a.start-b.start, a.start-b.end
      const std::pair<bool, bool> cases[4] = {{true, false}, {true, true}, {false, false}, {false, true}};
      for (int k = 0; k < 4; ++k) {
        W ae = cases[k].first ? a.back() : a.front();
        W be = cases[k].second ? b.back() : b.front();
        if (Dist(ae, be) > 0.1) continue;
        W aIn = cases[k].first ? a[a.size() - 2] : a[1];
        W bOut = cases[k].second ? b[b.size() - 2] : b[1];
        double t = TurnDegrees(aIn, ae, bOut);
        if (t < bestTurn) {
          bestTurn = t;
          bi = i;
          bj = j;
          bestCase = k;
        }
      }
    }
  }
  if (bestCase < 0) return false;
  std::vector<W> a = chains[bi].pts, b = chains[bj].pts;
  if (bestCase == 2 || bestCase == 3) std::reverse(a.begin(), a.end());  // a now ends at the joint
  if (Dist(a.back(), b.front()) > 0.1) std::reverse(b.begin(), b.end());
  a.insert(a.end(), b.begin() + 1, b.end());
  Chain c;
  c.closed = a.size() > 3 && Dist(a.front(), a.back()) < 0.1;
  if (c.closed) a.pop_back();
  c.pts = std::move(a);
  c.length = PolylineLength(c.pts, c.closed);
  chains[bi] = std::move(c);
  chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(bj));
  return true;
}

PictureSpline LineSpline(const Chain& c, const std::string& name) {
  std::vector<W> pts = Simplify(c.pts, kOutlineTolerance, c.closed);
  PictureSpline s;
  s.name = name;
  s.closed = c.closed && pts.size() >= 3;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    SplinePoint p = Corner(Round(pts[i]));
    bool end = !s.closed && (i == 0 || i + 1 == n);
    if (!end) {
      W prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
      if (TurnDegrees(prev, pts[i], next) < kCornerDegrees) p.type = SplinePointType::Smooth;
    }
    if (s.points.empty() || !(s.points.back().position == p.position)) s.points.push_back(p);
  }
  while (s.closed && s.points.size() > 1 && s.points.front().position == s.points.back().position) s.points.pop_back();
  // Smooth points get Catmull-Rom tangents, as the loader gives them.
  const std::size_t m = s.points.size();
  for (std::size_t i = 0; i < m; ++i) {
    SplinePoint& p = s.points[i];
    if (p.type != SplinePointType::Smooth) continue;
    Vec3 prev = i > 0 ? s.points[i - 1].position : s.closed ? s.points[m - 1].position : p.position;
    Vec3 next = i + 1 < m ? s.points[i + 1].position : s.closed ? s.points[0].position : p.position;
    p.tangentOut = (next - prev) / 6.0f;
    p.tangentIn = -p.tangentOut;
  }
  return s;
}

// Orders the chains for tracing: the longest first from its topmost point, then each time the chain
// with an end (or, closed, any point) nearest to where the pencil is, turned to start there.
void OrderForTracing(std::vector<Chain>& chains) {
  if (chains.empty()) return;
  std::vector<Chain> out;
  std::size_t first = 0;
  for (std::size_t i = 1; i < chains.size(); ++i)
    if (chains[i].length > chains[first].length) first = i;
  W pen{0, 1e6};
  std::vector<bool> done(chains.size(), false);
  for (std::size_t round = 0; round < chains.size(); ++round) {
    std::size_t best = chains.size(), bestAt = 0;
    double bestD = 1e300;
    bool reverse = false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (done[i] || (round == 0 && i != first)) continue;
      const Chain& c = chains[i];
      if (c.closed) {
        for (std::size_t k = 0; k < c.pts.size(); ++k) {
          double d = Dist(c.pts[k], pen);
          if (d < bestD) {
            bestD = d;
            best = i;
            bestAt = k;
            reverse = false;
          }
        }
      } else {
        double d0 = Dist(c.pts.front(), pen), d1 = Dist(c.pts.back(), pen);
        if (std::min(d0, d1) < bestD) {
          bestD = std::min(d0, d1);
          best = i;
          reverse = d1 < d0;
          bestAt = 0;
        }
      }
    }
    done[best] = true;
    Chain c = chains[best];
    if (c.closed) std::rotate(c.pts.begin(), c.pts.begin() + static_cast<std::ptrdiff_t>(bestAt), c.pts.end());
    if (reverse) std::reverse(c.pts.begin(), c.pts.end());
    pen = c.closed ? c.pts.front() : c.pts.back();
    out.push_back(std::move(c));
  }
  chains = std::move(out);
}

}  // namespace

std::optional<SvgImportResult> SvgImporter::Import(const SvgDocument& doc, const SvgImportOptions& options,
                                                   std::string& refusal) {
  SvgImportResult result;
  result.notes = doc.notes;
  result.shapesRead = static_cast<int>(doc.shapes.size());
  if (doc.shapes.size() > static_cast<std::size_t>(kMaxShapes)) {
    refusal = "too complex: " + std::to_string(doc.shapes.size()) + " shapes, beyond the limit of " +
              std::to_string(kMaxShapes);
    return std::nullopt;
  }

  // ---- the world frame: the painted content (within the page, when it has one) ----
  auto painted = [](const SvgShape& s) {
    return (s.fill && s.fillOpacity >= kMinOpacity) || (s.stroke && s.strokeOpacity >= kMinOpacity && s.strokeWidth > 0);
  };
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const SvgShape& s : doc.shapes) {
    if (!painted(s)) continue;
    double pad = s.stroke ? s.strokeWidth / 2 : 0.0;
    for (const auto& ring : s.rings)
      for (const SvgPoint& p : ring) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        x0 = std::min(x0, p.x - pad);
        y0 = std::min(y0, p.y - pad);
        x1 = std::max(x1, p.x + pad);
        y1 = std::max(y1, p.y + pad);
      }
  }
  if (!doc.viewport.empty()) {
    x0 = std::max(x0, doc.viewport.x);
    y0 = std::max(y0, doc.viewport.y);
    x1 = std::min(x1, doc.viewport.x + doc.viewport.width);
    y1 = std::min(y1, doc.viewport.y + doc.viewport.height);
  }
  if (!(x1 > x0 && y1 > y0)) {
    refusal = "no filled shapes: nothing is painted on the page";
    return std::nullopt;
  }
  const double k = kWorldSize / std::max(x1 - x0, y1 - y0);
  const double cx = x0 / 2 + x1 / 2, cy = y0 / 2 + y1 / 2;
  if (!(std::isfinite(k) && k > 0 && std::isfinite(cx) && std::isfinite(cy))) {
    refusal = "the painted shapes span more than numbers can hold";
    return std::nullopt;
  }
  auto world = [&](SvgPoint p) { return KeptNear(W{(p.x - cx) * k, -(p.y - cy) * k}); };
  const W half{(x1 - x0) / 2 * k, (y1 - y0) / 2 * k};
  auto rect = [](W h) {
    return cl::Paths{{ToInt({-h.x, -h.y}), ToInt({h.x, -h.y}), ToInt({h.x, h.y}), ToInt({-h.x, h.y})}};
  };
  const cl::Paths linePage = rect(half + W{1, 1});

  // ---- layers in painting order ----
  std::vector<Layer> layers;
  for (const SvgShape& s : doc.shapes) {
    std::vector<std::vector<W>> rings;
    for (const auto& r : s.rings) {
      std::vector<W> w;
      w.reserve(r.size());
      for (const SvgPoint& p : r)
        if (std::isfinite(p.x) && std::isfinite(p.y)) w.push_back(world(p));
      if (w.size() >= 2) rings.push_back(Simplify(w, kInputTolerance, false));
    }
    if (rings.empty()) continue;
    if (s.fill && s.fillOpacity >= kMinOpacity) {
      Layer l;
      cl::Paths paths;
      for (const auto& r : rings)
        if (r.size() >= 3) {
          cl::Path p;
          for (const W& w : r) p.push_back(ToInt(w));
          paths.push_back(std::move(p));
        }
      l.area = Boolean(cl::ctIntersection, Union(paths, s.evenOdd ? cl::pftEvenOdd : cl::pftNonZero), linePage);
      if (!l.area.empty()) {
        l.cover = l.area;
        for (const auto& r : rings)
          if (r.size() >= 3) {
            l.lines.push_back(r);
            l.linesClosed.push_back(true);
          }
        l.colour = *s.fill;
        l.ink = ColourLab::Lightness(l.colour) < kInkLightness;
        result.inkShapes += l.ink ? 1 : 0;
        layers.push_back(std::move(l));
      }
    }
    const double width = std::min(s.strokeWidth * k, kFarAway);
    if (s.stroke && s.strokeOpacity >= kMinOpacity && width >= 0.2) {
      Layer l;
      auto offset = [&](double halfWidth) {
        cl::ClipperOffset off(2.0, 0.05 * kScale);
        for (std::size_t i = 0; i < rings.size(); ++i) {
          cl::Path p;
          for (const W& w : rings[i]) p.push_back(ToInt(w));
          off.AddPath(p, cl::jtRound, s.ringClosed[std::min(i, s.ringClosed.size() - 1)] ? cl::etClosedLine : cl::etOpenRound);
        }
        cl::Paths out;
        off.Execute(out, halfWidth * kScale);
        return Boolean(cl::ctIntersection, out, linePage);
      };
      l.area = offset(width / 2);
      if (width / 2 > kInkHalfWidth) l.cover = offset(width / 2 - kInkHalfWidth);
      if (!l.area.empty()) {
        for (std::size_t i = 0; i < rings.size(); ++i) {
          l.lines.push_back(rings[i]);
          l.linesClosed.push_back(s.ringClosed[std::min(i, s.ringClosed.size() - 1)]);
        }
        l.colour = *s.stroke;
        l.ink = ColourLab::Lightness(l.colour) < kInkLightness;
        result.inkShapes += l.ink ? 1 : 0;
        layers.push_back(std::move(l));
      }
    }
  }
  bool anyColour = false;
  for (const Layer& l : layers) anyColour = anyColour || !l.ink;
  if (!anyColour) {
    refusal = layers.empty() ? "no filled shapes" : "no filled shapes but ink: nothing to colour";
    return std::nullopt;
  }

  // ---- what lies above each layer ----
  const std::size_t n = layers.size();
  std::vector<cl::Paths> hideAbove(n), coverAbove(n);
  for (std::size_t i = n; i-- > 1;) {
    cl::Paths h = i + 1 < n ? hideAbove[i] : cl::Paths{};
    h.insert(h.end(), layers[i].area.begin(), layers[i].area.end());
    hideAbove[i - 1] = Union(h);
    cl::Paths c = i + 1 < n ? coverAbove[i] : cl::Paths{};
    c.insert(c.end(), layers[i].cover.begin(), layers[i].cover.end());
    coverAbove[i - 1] = Union(c);
  }

  // ---- areas: the visible parts of each colour layer, one area per colour ----
  std::vector<Area> areas;
  for (std::size_t i = 0; i < n; ++i) {
    const Layer& l = layers[i];
    if (l.ink) continue;
    cl::Clipper c;
    c.AddPaths(l.area, cl::ptSubject, true);
    c.AddPaths(coverAbove[i], cl::ptClip, true);
    cl::PolyTree tree;
    c.Execute(cl::ctDifference, tree, cl::pftNonZero, cl::pftNonZero);
    std::vector<Part> parts;
    for (cl::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
      if (node->IsHole() || node->IsOpen()) continue;
      Part p;
      p.outer = node->Contour;
      double a = std::fabs(cl::Area(p.outer));
      for (cl::PolyNode* h : node->Childs) {
        p.holes.push_back(h->Contour);
        a -= std::fabs(cl::Area(h->Contour));
      }
      p.area = a / (kScale * kScale);
      if (p.area >= kMinPartArea) parts.push_back(std::move(p));
    }
    if (parts.empty()) continue;
    auto it = std::find_if(areas.begin(), areas.end(), [&](const Area& a) { return Hex(a.colour) == Hex(l.colour); });
    if (it == areas.end()) {
      areas.push_back({l.colour, {}, 0});
      it = areas.end() - 1;
    }
    for (Part& p : parts) {
      it->total += p.area;
      it->parts.push_back(std::move(p));
    }
  }
  // Too many colours: the smallest goes into the area of the nearest colour.
  while (areas.size() > static_cast<std::size_t>(std::max(1, options.maxAreas))) {
    auto smallest = std::min_element(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.total < b.total; });
    std::size_t s = static_cast<std::size_t>(smallest - areas.begin()), best = s;
    double bestD = 1e300;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      if (i == s) continue;
      double d = ColourLab::DeltaE(areas[i].colour, areas[s].colour);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    result.notes.push_back("merged the " + Hex(areas[s].colour) + " area into the " + Hex(areas[best].colour) + " one");
    for (Part& p : areas[s].parts) areas[best].parts.push_back(std::move(p));
    areas[best].total += areas[s].total;
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(s));
  }
  std::stable_sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return a.total > b.total; });

  Picture& pic = result.picture;
  pic.name = options.name;
  pic.icon = options.icon;
  pic.useColorBound = true;
  unsigned seed = 0;
  for (char ch : options.name) seed = seed * 31u + static_cast<unsigned char>(ch);
  for (std::size_t ai = 0; ai < areas.size(); ++ai) {
    Area& area = areas[ai];
    std::sort(area.parts.begin(), area.parts.end(), [](const Part& a, const Part& b) { return a.area > b.area; });
    PictureSpline spline;
    std::vector<PictureSpline> polys;
    std::vector<W> coverage;
    const double spacing = std::max(kCoverageSpacing, std::sqrt(area.total / static_cast<double>(kMaxCoverage)) * 1.2);
    for (const Part& part : area.parts) {
      const std::string name = "area_" + std::to_string(ai) + (polys.empty() ? "" : "_part" + std::to_string(polys.size()));
      std::optional<PictureSpline> poly = PartPolygon(part, name);
      if (!poly) {
        result.notes.push_back("left out a part of the " + Hex(area.colour) + " area that makes no usable polygon");
        continue;
      }
      std::vector<W> pts;
      for (const W& p : CoveragePoints(part, spacing))
        if (InsideSpline(*poly, Round(p))) pts.push_back(Round(p));
      if (pts.empty()) continue;  // too thin to scribble in: left as paper
      coverage.insert(coverage.end(), pts.begin(), pts.end());
      polys.push_back(std::move(*poly));
      if (polys.size() > 64) break;
    }
    if (polys.empty()) continue;
    if (coverage.size() > kMaxCoverage) {
      std::vector<W> thinned;
      for (std::size_t i = 0; i < kMaxCoverage; ++i) thinned.push_back(coverage[i * coverage.size() / kMaxCoverage]);
      coverage = std::move(thinned);
    }
    spline = polys.front();
    spline.name = "area_" + std::to_string(pic.colorSplines.size());
    for (std::size_t c = 1; c < polys.size(); ++c) {
      PictureSpline child = polys[c];
      child.name = spline.name + "_part" + std::to_string(c);
      spline.children.push_back(std::move(child));
    }
    ColorAreaPointsData cap;
    cap.order = static_cast<int>(pic.colorSplines.size());
    const unsigned index = static_cast<unsigned>(pic.colorSplines.size());
    std::array<SvgColour, 2> wrong = ColourLab::WrongColours(area.colour, seed + index);
    cap.accurateColorIndex = options.gallery ? 0 : static_cast<int>((seed + index) % 3);
    Rgba offered[3];
    offered[cap.accurateColorIndex] = ToRgba(area.colour);
    offered[(cap.accurateColorIndex + 1) % 3] = ToRgba(wrong[0]);
    offered[(cap.accurateColorIndex + 2) % 3] = ToRgba(wrong[1]);
    cap.colorA = offered[0];
    cap.colorB = offered[1];
    cap.colorC = offered[2];
    for (const W& p : coverage) cap.points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    cap.startPoint = cap.points.front();
    spline.colorAreaPoints = cap;
    // Gallery framing: the area's bounds with a margin, in a portrait view (9:16).
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    for (const PictureSpline& p : polys)
      for (const SplinePoint& q : p.points) {
        bx0 = std::min(bx0, double(q.position.x));
        bx1 = std::max(bx1, double(q.position.x));
        by0 = std::min(by0, double(q.position.y));
        by1 = std::max(by1, double(q.position.y));
      }
    GalleryAreaExtensionData g;
    double size = std::max((by1 - by0) / 2, (bx1 - bx0) / 2 * 16.0 / 9.0) * 1.3;
    g.targetOrthographicSize = static_cast<int>(std::clamp(std::ceil(size), 24.0, 92.0));
    g.positionCameraFit = {static_cast<float>(std::round((bx0 + bx1) / 2)), static_cast<float>(std::round((by0 + by1) / 2))};
    spline.galleryAreaExtension = g;
    pic.colorSplines.push_back(std::move(spline));
  }
  if (pic.colorSplines.empty()) {
    refusal = "nothing left to colour: every visible part is too small or too thin";
    return std::nullopt;
  }

  // ---- outlines: the visible part of each layer's boundary ----
  std::vector<std::vector<W>> pieces;
  for (std::size_t j = 0; j < n; ++j) {
    const Layer& l = layers[j];
    cl::Paths open;
    for (std::size_t r = 0; r < l.lines.size(); ++r) {
      cl::Path p;
      for (const W& w : l.lines[r]) p.push_back(ToInt(w));
      if (l.linesClosed[r] && !p.empty()) p.push_back(p.front());
      if (p.size() >= 2) open.push_back(std::move(p));
    }
    cl::Clipper c;
    c.AddPaths(open, cl::ptSubject, false);
    // Visible: inside the page (a unit wider, so a border on the page's edge stays) and outside
    // everything above.
    cl::Paths clip = linePage;
    if (!hideAbove[j].empty()) clip = Boolean(cl::ctDifference, linePage, hideAbove[j]);
    c.AddPaths(clip, cl::ptClip, true);
    cl::PolyTree tree;
    c.Execute(cl::ctIntersection, tree, cl::pftNonZero, cl::pftNonZero);
    cl::Paths visible;
    cl::OpenPathsFromPolyTree(tree, visible);
    for (const cl::Path& p : visible) {
      std::vector<W> w = RingOf(p);
      if (PolylineLength(w, false) >= kMinPieceLength) pieces.push_back(std::move(w));
    }
  }
  std::vector<Chain> chains = ChainPieces(std::move(pieces));
  std::vector<Chain> decor;
  {
    std::vector<Chain> kept;
    for (Chain& c : chains) (c.length >= kMinOutlineLength ? kept : decor).push_back(std::move(c));
    chains = std::move(kept);
  }
  const std::size_t maxOutlines = static_cast<std::size_t>(std::max(1, options.maxOutlines));
  while (chains.size() > maxOutlines) {
    if (JoinBest(chains)) continue;
    auto shortest = std::min_element(chains.begin(), chains.end(), [](const Chain& a, const Chain& b) { return a.length < b.length; });
    decor.push_back(std::move(*shortest));
    chains.erase(shortest);
  }
  if (chains.empty()) {
    refusal = "nothing to trace: no visible border is long enough for an outline";
    return std::nullopt;
  }
  OrderForTracing(chains);
  for (std::size_t i = 0; i < chains.size(); ++i) {
    PictureSpline s = LineSpline(chains[i], "outline_" + std::to_string(i));
    if (s.points.size() >= 2) pic.outlineSplines.push_back(std::move(s));
  }
  std::sort(decor.begin(), decor.end(), [](const Chain& a, const Chain& b) { return a.length > b.length; });
  if (decor.size() > kMaxDecorOutlines) {
    result.notes.push_back("dropped " + std::to_string(decor.size() - kMaxDecorOutlines) + " short decoration lines");
    decor.resize(kMaxDecorOutlines);
  }
  for (std::size_t i = 0; i < decor.size(); ++i) {
    PictureSpline s = LineSpline(decor[i], "decor_outline_" + std::to_string(i));
    if (s.points.size() >= 2) pic.decorOutlineSplines.push_back(std::move(s));
  }
  if (pic.outlineSplines.empty()) {
    refusal = "nothing to trace: no visible border is long enough for an outline";
    return std::nullopt;
  }

  // The same check the game runs, and check-content's colour rule: an import that does not pass them is
  // refused, never written.
  std::vector<ContentFault> faults;
  ContentCheck::CheckPicture(pic, options.name, faults);
  ContentCheck::CheckColours(pic, options.name, faults);
  if (!faults.empty()) {
    refusal = "the picture made does not pass the content check: " + faults.front().path + ": " + faults.front().message;
    return std::nullopt;
  }
  return result;
}

}  // namespace db
