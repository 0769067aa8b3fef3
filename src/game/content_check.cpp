#include "game/content_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <set>

#include "colour/colour_vision.h"
#include "game/content_limits.h"
#include "platform/spline/spline.h"

namespace db {

namespace {

std::string Key(const std::string& path, std::string_view key) { return path + "." + std::string(key); }
std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

std::string Format(Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.6g, %.6g)", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

struct P {
  double x, y;
};

// The polygon the game makes of a colour spline: every sample but the last (a closed spline's last
// sample repeats its first). Points closer than a millionth of a unit to their predecessor are merged,
// as they add no edge.
std::vector<P> AreaPolygon(const PictureSpline& s) {
  std::vector<SplineSample> samples = SampleSplinePoints(s.points, s.closed);
  if (!samples.empty()) samples.pop_back();
  std::vector<P> out;
  for (const SplineSample& sm : samples) {
    P p{sm.position.x, sm.position.y};
    if (!out.empty() && std::hypot(p.x - out.back().x, p.y - out.back().y) < 1e-6) continue;
    out.push_back(p);
  }
  while (out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) < 1e-6)
    out.pop_back();
  return out;
}

// Twice the signed area: negative for clockwise in y-up.
double SignedArea2(const std::vector<P>& poly) {
  double a = 0.0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const P& p = poly[i];
    const P& q = poly[(i + 1) % poly.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

double Cross(P o, P a, P b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Off a line by less than this many world units counts as on it.
constexpr double kOnLine = 1e-5;

bool Within(P a, P b, P p) {
  return std::min(a.x, b.x) - kOnLine <= p.x && p.x <= std::max(a.x, b.x) + kOnLine &&
         std::min(a.y, b.y) - kOnLine <= p.y && p.y <= std::max(a.y, b.y) + kOnLine;
}

// Whether segments ab and cd cross or touch; where, when they do.
std::optional<P> SegmentsMeet(P a, P b, P c, P d) {
  double lab = std::hypot(b.x - a.x, b.y - a.y), lcd = std::hypot(d.x - c.x, d.y - c.y);
  double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  double eCd = kOnLine * lcd, eAb = kOnLine * lab;
  auto side = [](double v, double e) { return v > e ? 1 : v < -e ? -1 : 0; };
  int s1 = side(d1, eCd), s2 = side(d2, eCd), s3 = side(d3, eAb), s4 = side(d4, eAb);
  if (s1 * s2 < 0 && s3 * s4 < 0) {
    double t = d1 / (d1 - d2);
    return P{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  if (s1 == 0 && Within(c, d, a)) return a;
  if (s2 == 0 && Within(c, d, b)) return b;
  if (s3 == 0 && Within(a, b, c)) return c;
  if (s4 == 0 && Within(a, b, d)) return d;
  return std::nullopt;
}

// The first place (in edge order) where the closed polygon meets itself other than at the joints of
// neighbouring edges; a joint where the outline turns straight back on itself counts too. Edges are
// binned into a uniform grid of about one cell per edge over the polygon's bounds, and only edges that
// share a cell are compared, so a polygon of n short edges costs about n tests rather than n².
std::optional<P> SelfIntersection(const std::vector<P>& poly) {
  const std::size_t n = poly.size();
  if (n < 3) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i) {
    P a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
    double lab = std::hypot(b.x - a.x, b.y - a.y);
    double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
    if (std::fabs(Cross(a, b, c)) <= kOnLine * lab && dot < 0) return b;
  }
  double minX = poly[0].x, maxX = minX, minY = poly[0].y, maxY = minY;
  for (const P& p : poly) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
  // Cells roughly square, about n of them in all.
  const double cell = std::max(std::sqrt(w * h / static_cast<double>(n)), std::max(w, h) / static_cast<double>(n));
  const std::size_t cols = static_cast<std::size_t>(std::min(w / cell, static_cast<double>(n))) + 1;
  const std::size_t rows = static_cast<std::size_t>(std::min(h / cell, static_cast<double>(n))) + 1;
  auto column = [&](double x) {
    return std::min(cols - 1, static_cast<std::size_t>(std::max(0.0, (x - minX) / cell)));
  };
  auto row = [&](double y) {
    return std::min(rows - 1, static_cast<std::size_t>(std::max(0.0, (y - minY) / cell)));
  };
  // Cell contents as one sorted list of (cell, edge) pairs; an edge goes into every cell its bounds touch
  // (widened by the on-line tolerance).
  std::vector<std::pair<std::size_t, std::size_t>> entries;
  entries.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    const P& a = poly[i];
    const P& b = poly[(i + 1) % n];
    std::size_t c0 = column(std::min(a.x, b.x) - kOnLine), c1 = column(std::max(a.x, b.x) + kOnLine);
    std::size_t r0 = row(std::min(a.y, b.y) - kOnLine), r1 = row(std::max(a.y, b.y) + kOnLine);
    for (std::size_t r = r0; r <= r1; ++r)
      for (std::size_t c = c0; c <= c1; ++c) entries.emplace_back(r * cols + c, i);
  }
  std::sort(entries.begin(), entries.end());
  std::optional<P> first;
  std::pair<std::size_t, std::size_t> firstPair{n, n};
  for (std::size_t s = 0; s < entries.size();) {
    std::size_t e = s;
    while (e < entries.size() && entries[e].first == entries[s].first) ++e;
    for (std::size_t u = s; u < e; ++u) {
      for (std::size_t v = u + 1; v < e; ++v) {
        std::size_t i = entries[u].second, j = entries[v].second;  // i < j: entries are sorted by edge
        if ((i + 1) % n == j || (j + 1) % n == i) continue;       // neighbours share a joint
        if (std::make_pair(i, j) >= firstPair) continue;
        if (auto hit = SegmentsMeet(poly[i], poly[(i + 1) % n], poly[j], poly[(j + 1) % n])) {
          first = hit;
          firstPair = {i, j};
        }
      }
    }
    s = e;
  }
  return first;
}

// About how many samples the game's sampler makes of a spline, judged by each curved segment's control
// polygon the way the sampler judges it (length in steps of one unit, turning in steps of 5°), so that
// a spline past the limit is refused before anything samples it. Straight segments give one sample.
double EstimatedSamples(const PictureSpline& s) {
  const std::size_t n = s.points.size();
  if (n < 2) return static_cast<double>(n);
  const std::size_t segments = s.closed ? n : n - 1;
  const SplineSampling sampling;
  const double maxTurn = static_cast<double>(sampling.maxTurnDegrees) * 3.14159265358979323846 / 180.0;
  auto len = [](Vec3 v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); };
  auto angle = [&](Vec3 a, Vec3 b) {
    double la = len(a), lb = len(b);
    if (la < 1e-12 || lb < 1e-12) return 0.0;
    double c = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / (la * lb);
    return std::acos(std::clamp(c, -1.0, 1.0));
  };
  double total = 1.0;
  for (std::size_t k = 0; k < segments; ++k) {
    const SplinePoint& a = s.points[k];
    const SplinePoint& b = s.points[(k + 1) % n];
    if (len(a.tangentOut) < 1e-9 && len(b.tangentIn) < 1e-9) {
      total += 1.0;
      continue;
    }
    Vec3 h0 = a.tangentOut, h1 = (b.position + b.tangentIn) - (a.position + a.tangentOut), h2 = -b.tangentIn;
    double l = len(h0) + len(h1) + len(h2);
    total += std::ceil(l / static_cast<double>(sampling.maxStep) + (angle(h0, h1) + angle(h1, h2)) / maxTurn) + 1.0;
  }
  return total;
}

bool Inside(const std::vector<P>& poly, Vec2 q) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const P& a = poly[i];
    const P& b = poly[j];
    if ((a.y > q.y) != (b.y > q.y)) {
      double x = a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (q.x < x) in = !in;
    }
  }
  return in;
}

void CheckControlPoints(const PictureSpline& s, const std::string& path, const std::string& file,
                        std::vector<ContentFault>& faults) {
  if (s.points.size() < 2)
    faults.push_back({file, Key(path, "points"),
                      "a spline needs at least two control points (has " + std::to_string(s.points.size()) + ")"});
}

// Checks one polygon of an area and returns it for the inside tests.
std::vector<P> CheckPolygon(const PictureSpline& s, const std::string& path, const std::string& file,
                            std::vector<ContentFault>& faults) {
  CheckControlPoints(s, path, file, faults);
  if (!s.closed) {
    faults.push_back({file, Key(path, "closed"), "a colour polygon must be a closed spline (\"closed\": true)"});
    return {};
  }
  if (s.points.size() < 2) return {};
  std::vector<P> poly = AreaPolygon(s);
  // A crossing polygon has no orientation of its own, so that is the one fault to report for it.
  if (auto hit = SelfIntersection(poly)) {
    faults.push_back({file, path,
                      "the colour polygon crosses itself near " +
                          Format(Vec2(static_cast<float>(hit->x), static_cast<float>(hit->y)))});
    return poly;
  }
  double area2 = SignedArea2(poly);
  if (poly.size() < 3 || std::fabs(area2) < 1e-6)
    faults.push_back({file, path, "the colour polygon encloses no area"});
  else if (area2 > 0)
    faults.push_back({file, path,
                      "the colour polygon runs counter-clockwise (y up); it must run clockwise or it triangulates "
                      "to nothing"});
  return poly;
}

// Whether the spline samples within the limit; a fault naming the limit when not. Adds its samples to
// `total`.
bool WithinSampleLimit(const PictureSpline& s, const std::string& path, const std::string& file,
                       std::vector<ContentFault>& faults, double& total) {
  double samples = EstimatedSamples(s);
  total += samples;
  if (samples <= static_cast<double>(ContentLimits::kMaxSamplesPerSpline)) return true;
  char buf[160];
  std::snprintf(buf, sizeof buf, "too many samples: the spline would sample into about %.3g points, beyond the limit of %zu",
                samples, ContentLimits::kMaxSamplesPerSpline);
  faults.push_back({file, path, buf});
  return false;
}

}  // namespace

void ContentCheck::CheckPicture(const Picture& picture, const std::string& file, std::vector<ContentFault>& faults) {
  // Sample counts first: nothing below may sample a spline past the limit.
  double totalSamples = 0.0;
  std::set<const PictureSpline*> oversized;
  auto limitList = [&](const std::vector<PictureSpline>& list, const std::string& key) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!WithinSampleLimit(list[i], Index(key, i), file, faults, totalSamples)) oversized.insert(&list[i]);
      for (std::size_t c = 0; c < list[i].children.size(); ++c)
        if (!WithinSampleLimit(list[i].children[c], Index(Key(Index(key, i), "children"), c), file, faults,
                               totalSamples))
          oversized.insert(&list[i].children[c]);
    }
  };
  limitList(picture.outlineSplines, "$.outlineSplines");
  limitList(picture.colorSplines, "$.colorSplines");
  limitList(picture.decorOutlineSplines, "$.decorOutlineSplines");
  if (totalSamples > static_cast<double>(ContentLimits::kMaxSamplesPerPicture)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "too many samples: the picture's splines would sample into about %.3g points, beyond the limit of %zu",
                  totalSamples, ContentLimits::kMaxSamplesPerPicture);
    faults.push_back({file, "$", buf});
    return;
  }
  for (std::size_t i = 0; i < picture.decorSpriteRenderers.size(); ++i) {
    int order = picture.decorSpriteRenderers[i].sortingOrder;
    if (std::abs(order) > ContentLimits::kMaxSortingOrder)
      faults.push_back({file, Key(Index("$.decorSpriteRenderers", i), "sortingOrder"),
                        "sorting order out of range: " + std::to_string(order) + " is beyond the limit of ±" +
                            std::to_string(ContentLimits::kMaxSortingOrder)});
  }

  for (std::size_t i = 0; i < picture.outlineSplines.size(); ++i)
    CheckControlPoints(picture.outlineSplines[i], Index("$.outlineSplines", i), file, faults);
  for (std::size_t i = 0; i < picture.decorOutlineSplines.size(); ++i)
    CheckControlPoints(picture.decorOutlineSplines[i], Index("$.decorOutlineSplines", i), file, faults);

  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t firstWithout = kNone;  // the first colour spline without ColorAreaPoints in the current run
  bool anyPlayable = false;
  for (std::size_t i = 0; i < picture.colorSplines.size(); ++i) {
    const PictureSpline& s = picture.colorSplines[i];
    const std::string path = Index("$.colorSplines", i);
    std::vector<std::vector<P>> polygons;
    if (!oversized.count(&s)) polygons.push_back(CheckPolygon(s, path, file, faults));
    for (std::size_t c = 0; c < s.children.size(); ++c)
      if (!oversized.count(&s.children[c]))
        polygons.push_back(CheckPolygon(s.children[c], Index(Key(path, "children"), c), file, faults));

    if (s.galleryAreaExtension && (s.galleryAreaExtension->targetOrthographicSize <= 0 ||
                                   s.galleryAreaExtension->targetOrthographicSize > ContentLimits::kMaxOrthographicSize))
      faults.push_back({file, Key(Key(path, "GalleryAreaExtension"), "targetOrthographicSize"),
                        "must be a positive camera size up to the limit of " +
                            std::to_string(ContentLimits::kMaxOrthographicSize) + " (is " +
                            std::to_string(s.galleryAreaExtension->targetOrthographicSize) + ")"});

    if (!s.colorAreaPoints) {
      if (firstWithout == kNone) firstWithout = i;
      continue;
    }
    anyPlayable = true;
    if (firstWithout != kNone)
      faults.push_back({file, Index("$.colorSplines", firstWithout),
                        "a colour spline without ColorAreaPoints must come after every one with it, but " + path +
                            " has ColorAreaPoints; areas and their camera bounds would no longer match"});
    firstWithout = kNone;  // one fault for each such run is enough

    const ColorAreaPointsData& cap = *s.colorAreaPoints;
    const std::string cp = Key(path, "ColorAreaPoints");
    if (cap.points.empty()) faults.push_back({file, Key(cp, "points"), "no coverage points: the area cannot be covered"});
    if (std::abs(cap.order) > ContentLimits::kMaxOrder)
      faults.push_back({file, Key(cp, "order"), "order out of range: " + std::to_string(cap.order) +
                                                    " is beyond the limit of ±" +
                                                    std::to_string(ContentLimits::kMaxOrder)});
    if (cap.accurateColorIndex < 0 || cap.accurateColorIndex > 2)
      faults.push_back({file, Key(cp, "accurateColorIndex"),
                        "must be 0, 1 or 2 (is " + std::to_string(cap.accurateColorIndex) +
                            "): the area could never be coloured right"});

    auto inside = [&](Vec2 q) {
      for (const auto& poly : polygons)
        if (poly.size() >= 3 && Inside(poly, q)) return true;
      return false;
    };
    if (!inside(cap.startPoint))
      faults.push_back({file, Key(cp, "startPoint"), Format(cap.startPoint) + " lies outside the area"});
    for (std::size_t k = 0; k < cap.points.size(); ++k)
      if (!inside(cap.points[k]))
        faults.push_back({file, Index(Key(cp, "points"), k), Format(cap.points[k]) + " lies outside the area"});
  }
  if (!anyPlayable)
    faults.push_back({file, "$.colorSplines", "no colour spline has ColorAreaPoints: there is nothing to colour"});
}

void ContentCheck::CheckColours(const Picture& picture, const std::string& file, std::vector<ContentFault>& faults) {
  for (std::size_t i = 0; i < picture.colorSplines.size(); ++i) {
    const auto& cap = picture.colorSplines[i].colorAreaPoints;
    if (!cap) continue;
    const std::array<Rgba, 3> offered = {cap->colorA, cap->colorB, cap->colorC};
    if (auto c = ColourVision::FindConfusion(offered))
      faults.push_back({file, Key(Index("$.colorSplines", i), "ColorAreaPoints"),
                        "colours a player cannot tell apart: " + ColourVision::Describe(offered, *c) +
                            "; offer another wrong colour"});
  }
}

std::vector<ContentFault> ContentCheck::CheckPictureFile(const std::filesystem::path& path, const std::string& file) {
  std::vector<ContentFault> faults;
  if (auto picture = LevelLoader::ReadPictureFile(path, file, faults)) {
    CheckPicture(*picture, file, faults);
    CheckColours(*picture, file, faults);
  }
  return faults;
}

ContentCheck::Report ContentCheck::CheckPath(const std::filesystem::path& path) {
  Report report;
  namespace fs = std::filesystem;
  std::error_code ec;
  auto jsonFiles = [&](const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file(ec) && e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  };

  if (fs::is_regular_file(path, ec)) {
    report.pictures = 1;
    report.faults = CheckPictureFile(path, path.generic_string());
    return report;
  }

  if (fs::is_regular_file(path / "levels.json", ec)) {
    report.table = true;
    LevelLoader::Table table = LevelLoader::ReadLevelTable(path, report.faults, false);
    report.levels = static_cast<int>(table.levelTemplates.size());
    report.galleryPictures = static_cast<int>(table.levelGalleryTemplates.size());
    // The table has read and checked the pictures it lists; the others are checked here so that an
    // unlisted picture cannot hide a fault until someone lists it.
    std::set<std::string> seen;
    for (const ContentFault& f : report.faults) seen.insert(f.file);
    for (const auto* list : {&table.levelTemplates, &table.levelGalleryTemplates})
      for (const LevelTableEntry& e : *list) {
        const std::string display = (path / "levels" / e.file).generic_string();
        // The table has left out the pictures with faults; the colours of the others are judged here.
        if (seen.insert(display).second && e.picture) CheckColours(*e.picture, display, report.faults);
      }
    for (const fs::path& f : jsonFiles(path / "levels")) {
      ++report.pictures;
      const std::string display = f.generic_string();
      if (seen.count(display)) continue;
      auto faults = CheckPictureFile(f, display);
      report.faults.insert(report.faults.end(), faults.begin(), faults.end());
    }
    return report;
  }

  for (const fs::path& f : jsonFiles(path)) {
    ++report.pictures;
    auto faults = CheckPictureFile(f, f.generic_string());
    report.faults.insert(report.faults.end(), faults.begin(), faults.end());
  }
  return report;
}

int ContentCheck::Run(const std::filesystem::path& path, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    err << "check-content: no such file or folder: " << path.generic_string() << "\n";
    return 2;
  }
  Report report = CheckPath(path);
  for (const ContentFault& f : report.faults) out << f.ToString() << "\n";
  if (!report.faults.empty()) {
    err << "check-content: " << report.faults.size() << (report.faults.size() == 1 ? " fault" : " faults") << "\n";
    return 1;
  }
  out << "check-content: " << path.generic_string() << ": " << report.pictures
      << (report.pictures == 1 ? " picture" : " pictures");
  if (report.table)
    out << ", level table with " << report.levels << (report.levels == 1 ? " level" : " levels") << " and "
        << report.galleryPictures << (report.galleryPictures == 1 ? " gallery picture" : " gallery pictures");
  out << ", no faults\n";
  return 0;
}

}  // namespace db
