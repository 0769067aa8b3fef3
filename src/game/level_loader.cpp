/*
 * Reads the JSON level table and the picture files it names, and turns the sound ones into prefabs
 * that build scene objects on demand. LoadLevelTable calls ReadLevelTable, which reads the files
 * on several threads, parses each into a plain Picture, has its content checked and then goes
 * through the lists in order. MakePrefab wraps a shared Picture, and Build creates the objects
 * from it when the prefab is run. Problems are gathered as faults with a JSON path; a faulty
 * picture is left out while the others stay in.
 */
#include "game/level_loader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/content_check.h"
#include "game/content_limits.h"
#include "game/level_controller.h"
#include "platform/core/log.h"
#include "platform/core/parallel_for.h"
#include "platform/core/text_file.h"

namespace db {

namespace {

using nlohmann::json;

// Key and Index grow the path shown in a fault one step at a time, for example from "$" to
// "$.colorSplines" to "$.colorSplines[2]".
std::string Key(const std::string& path, std::string_view key) { return path + "." + std::string(key); }
std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

// Reads values out of a parsed document, turning every problem into a fault at its JSON path and
// carrying on with the default, so that one run reports all of a file's faults.
class Reader {
 public:
  Reader(const std::string& file, std::vector<ContentFault>& faults) : file_(file), faults_(faults) {}

  // Counts what this Reader reported apart from the list, because the list is the caller's and may
  // already hold faults of other files.
  void Fault(const std::string& path, std::string message) {
    faults_.push_back({file_, path, std::move(message)});
    ++count_;
  }
  int count() const { return count_; }

  // An object whose keys are all among `known`; unknown keys are faults (they are usually typos).
  bool Object(const json& j, const std::string& path, std::initializer_list<std::string_view> known,
              std::string_view what) {
    if (!j.is_object()) {
      Fault(path, std::string(what) + " must be an object");
      return false;
    }
    // Unknown keys are reported but do not make the result false, so the caller goes on to read
    // the known ones. False means there is no object to read at all.
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (std::string_view k : known) ok = ok || it.key() == k;
      if (!ok) Fault(Key(path, it.key()), Misplaced(it.key()));
    }
    return true;
  }

  // Known names in the wrong place get a hint; anything else is simply unknown.
  static std::string Misplaced(std::string_view key) {
    if (key == "ColorAreaPoints" || key == "GalleryAreaExtension") return std::string(key) + " is only read on colour splines";
    if (key == "OutlineConfig") return "OutlineConfig is only read on outline and colour splines";
    if (key == "children") return "only colour splines have child polygons";
    return "unknown field";
  }

  // The pointer leads into the document and holds as long as that does. A key whose value is JSON
  // null counts as present, so it fails the type checks of the readers below instead of giving the
  // default.
  const json* Field(const json& o, std::string_view key) {
    auto it = o.find(std::string(key));
    return it == o.end() ? nullptr : &*it;
  }

  bool Bool(const json& o, std::string_view key, const std::string& path, bool def) {
    const json* v = Field(o, key);
    if (!v) return def;
    if (!v->is_boolean()) {
      Fault(Key(path, key), "must be true or false");
      return def;
    }
    return v->get<bool>();
  }

  std::optional<int> IntValue(const json& v, const std::string& path) {
    if (v.is_number_integer()) {
      // The parser keeps non-negative integers as unsigned and negative ones as signed. Each is
      // compared in its own 64-bit type before the cast, so 3000000000 is a fault and does not
      // wrap to a negative int.
      if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
      } else {
        auto s = v.get<std::int64_t>();
        if (s >= std::numeric_limits<int>::min() && s <= std::numeric_limits<int>::max()) return static_cast<int>(s);
      }
      Fault(path, "integer out of range");
      return std::nullopt;
    }
    // A float with no fraction is accepted as an integer: 3.0 reads as 3, while 3.5 falls through
    // to the fault.
    if (v.is_number_float()) {
      double d = v.get<double>();
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= std::numeric_limits<int>::max())
        return static_cast<int>(d);
    }
    Fault(path, "must be an integer");
    return std::nullopt;
  }

  // An absent key gives the default silently; a bad value gives it too, but after a fault. The
  // other readers with a `def` argument follow the same rule, so a required field needs a check
  // with Field of its own.
  int Int(const json& o, std::string_view key, const std::string& path, int def) {
    const json* v = Field(o, key);
    if (!v) return def;
    return IntValue(*v, Key(path, key)).value_or(def);
  }

  std::optional<float> NumberValue(const json& v, const std::string& path) {
    if (!v.is_number()) {
      Fault(path, "must be a number");
      return std::nullopt;
    }
    double d = v.get<double>();
    // Tested as a double, because converting a value beyond the range of float, such as 1e39, is
    // undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
      Fault(path, "number out of range");
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  float Number(const json& o, std::string_view key, const std::string& path, float def) {
    const json* v = Field(o, key);
    if (!v) return def;
    return NumberValue(*v, Key(path, key)).value_or(def);
  }

  std::string String(const json& o, std::string_view key, const std::string& path, std::string def) {
    const json* v = Field(o, key);
    if (!v) return def;
    if (!v->is_string()) {
      Fault(Key(path, key), "must be a string");
      return def;
    }
    return v->get<std::string>();
  }

  // [x, y], or [x, y, z] when `allowZ`.
  std::optional<Vec3> VectorValue(const json& v, const std::string& path, bool allowZ) {
    const char* shape = allowZ ? "must be [x, y] or [x, y, z]" : "must be [x, y]";
    if (!v.is_array() || v.size() < 2 || v.size() > (allowZ ? 3u : 2u)) {
      Fault(path, shape);
      return std::nullopt;
    }
    // A pair leaves z at 0.
    float c[3] = {0, 0, 0};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        Fault(path, std::string(shape) + " with numbers");
        return std::nullopt;
      }
      auto n = NumberValue(v[i], Index(path, i));
      if (!n) return std::nullopt;
      // The limit holds for everything read as a vector, so it also bounds tangents, normals,
      // scales and camera positions.
      if (std::fabs(*n) > ContentLimits::kMaxCoordinate) {
        Fault(Index(path, i), "coordinate out of range: " + FormatNumber(*n) + " is beyond the limit of ±" +
                                  FormatNumber(ContentLimits::kMaxCoordinate) + " world units");
        return std::nullopt;
      }
      c[i] = *n;
    }
    return Vec3{c[0], c[1], c[2]};
  }

  Vec2 ReadVec2(const json& o, std::string_view key, const std::string& path, Vec2 def) {
    const json* v = Field(o, key);
    if (!v) return def;
    auto r = VectorValue(*v, Key(path, key), false);
    return r ? r->xy() : def;
  }

  // Absent and malformed both give nullopt, but only the malformed one has been reported. A caller
  // that requires the field must ask Field which of the two it was.
  std::optional<Vec3> ReadVec3(const json& o, std::string_view key, const std::string& path) {
    const json* v = Field(o, key);
    if (!v) return std::nullopt;
    return VectorValue(*v, Key(path, key), true);
  }

  // "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with channels in 0..1.
  Rgba Color(const json& o, std::string_view key, const std::string& path, Rgba def) {
    const json* v = Field(o, key);
    if (!v) return def;
    const std::string p = Key(path, key);
    if (v->is_string()) {
      std::string s = v->get<std::string>();
      auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
      };
      // The whole string is checked before any digit is converted, so the conversion below never
      // meets the -1 of a bad digit. Seven characters are the # and three channels, nine add
      // alpha.
      bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
      for (std::size_t i = 1; ok && i < s.size(); ++i) ok = hex(s[i]) >= 0;
      if (!ok) {
        Fault(p, "colour must be \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
        return def;
      }
      float ch[4] = {0, 0, 0, 1};
      // Each step takes two digits after the #: in "#ff8000", i = 0 reads ff as 1.0, i = 2 reads
      // 80 as 128 / 255, about 0.502, and i = 4 reads 00 as 0. Without a fourth pair alpha keeps
      // its 1.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        ch[i / 2] = static_cast<float>(hex(s[i + 1]) * 16 + hex(s[i + 2])) / 255.0f;
      return {ch[0], ch[1], ch[2], ch[3]};
    }
    if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
      float ch[4] = {0, 0, 0, 1};
      for (std::size_t i = 0; i < v->size(); ++i) {
        auto n = (*v)[i].is_number() ? NumberValue((*v)[i], Index(p, i)) : std::nullopt;
        if (!n || *n < 0.0f || *n > 1.0f) {
          Fault(Index(p, i), "colour channel must be a number in 0..1");
          return def;
        }
        ch[i] = *n;
      }
      return {ch[0], ch[1], ch[2], ch[3]};
    }
    Fault(p, "colour must be \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    return def;
  }

  // The array under `key`; nullptr when absent (a fault when `required`), not an array, or longer than
  // `limit` entries (a fault naming the limit, and none of the entries is read).
  const json* Array(const json& o, std::string_view key, const std::string& path, bool required,
                    std::size_t limit, std::string_view what) {
    const json* v = Field(o, key);
    if (!v) {
      if (required) Fault(Key(path, key), "missing field");
      return nullptr;
    }
    if (!v->is_array()) {
      Fault(Key(path, key), "must be an array");
      return nullptr;
    }
    if (v->size() > limit) {
      Fault(Key(path, key), "too many " + std::string(what) + ": " + std::to_string(v->size()) +
                                " is beyond the limit of " + std::to_string(limit));
      return nullptr;
    }
    return v;
  }

  // Gives limits and values without trailing zeros: 2.5 stays "2.5", where std::to_string would
  // write "2.500000".
  static std::string FormatNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
  }

 private:
  // Both are references, so the file name and the fault list must outlive the Reader.
  const std::string& file_;
  std::vector<ContentFault>& faults_;
  int count_ = 0;
};

// Where a spline stands in the picture, which decides the keys it may have and the extra data read
// from it. ColorChild and Decor take the plain keys alone.
enum class SplineRole { Outline, Color, ColorChild, Decor };

std::optional<SplinePointType> ReadPointType(Reader& r, const json& o, const std::string& path) {
  const json* v = r.Field(o, "type");
  // No type means smooth. A bad one returns nullopt after its fault, and ReadSpline then carries
  // on with smooth so that the rest of the point is still checked.
  if (!v) return SplinePointType::Smooth;
  const std::string p = Key(path, "type");
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    if (s == "smooth") return SplinePointType::Smooth;
    if (s == "broken") return SplinePointType::Broken;
    if (s == "free") return SplinePointType::SmoothFree;
  } else if (v->is_number_integer()) {
    auto n = v->get<std::int64_t>();
    // The cast relies on the enum's values being in the order the message gives. Unlike Int, this
    // takes no float, so 1.0 is a fault.
    if (n >= 0 && n <= 2) return static_cast<SplinePointType>(n);
  }
  r.Fault(p, "must be 0 (\"smooth\"), 1 (\"broken\") or 2 (\"free\")");
  return std::nullopt;
}

// Which tangents the file gave for a point. The values alone cannot tell, since a tangent given as
// zero looks like one left out.
struct PointTangents {
  bool hasIn = false;
  bool hasOut = false;
};

// Smooth points given without tangents get Catmull-Rom ones from their neighbours, so that a curve can
// be authored by its points alone; a missing tangent of one given is its mirror (or zero on a corner).
void CompleteTangents(std::vector<SplinePoint>& points, const std::vector<PointTangents>& given, bool closed) {
  // `given` must run parallel to `points`, with one entry for each.
  const std::size_t n = points.size();
  std::vector<SplinePoint> original = points;
  for (std::size_t i = 0; i < n; ++i) {
    SplinePoint& p = points[i];
    const PointTangents& g = given[i];
    if (g.hasIn && g.hasOut) continue;
    if (p.type == SplinePointType::Broken) continue;  // missing tangents of a corner stay zero
    // With one tangent given, a free point is completed like a smooth one: the other becomes its
    // mirror.
    if (g.hasOut) {
      p.tangentIn = -p.tangentOut;
    } else if (g.hasIn) {
      p.tangentOut = -p.tangentIn;
    } else {
      // At the end of an open curve the missing neighbour is replaced by the point itself, while a
      // closed curve wraps round to the other end.
      Vec3 prev = original[i].position, next = original[i].position;
      if (i > 0) prev = original[i - 1].position;
      else if (closed && n > 1) prev = original[n - 1].position;
      if (i + 1 < n) next = original[i + 1].position;
      else if (closed && n > 1) next = original[0].position;
      // A Catmull-Rom slope is half the distance between the neighbours, and a cubic Bezier handle
      // is a third of the slope, hence the 6. With points at x = 0, 3 and 6 on an open curve the
      // middle one gets handles of 1 and -1, and the first gets (3 - 0) / 6 = 0.5 outward.
      p.tangentOut = (next - prev) / 6.0f;
      p.tangentIn = -p.tangentOut;
    }
  }
}

// Returns a spline even when it had faults, filled with defaults where values were bad.
// ParsePicture throws the whole picture away later if anything was reported, so a half-read spline
// does not get out.
PictureSpline ReadSpline(Reader& r, const json& j, const std::string& path, SplineRole role,
                         const std::string& defaultName) {
  PictureSpline s;
  s.name = defaultName;
  // `keys` below merely points at the array behind one of these lists, so they have to stay named
  // variables that live as long as it does.
  std::initializer_list<std::string_view> outlineKeys = {"name", "closed", "points", "OutlineConfig"};
  std::initializer_list<std::string_view> colorKeys = {"name",          "closed", "points", "OutlineConfig",
                                                       "ColorAreaPoints", "GalleryAreaExtension", "children"};
  std::initializer_list<std::string_view> plainKeys = {"name", "closed", "points"};
  std::initializer_list<std::string_view> keys =
      role == SplineRole::Color ? colorKeys : role == SplineRole::Outline ? outlineKeys : plainKeys;
  if (!r.Object(j, path, keys, "a spline")) return s;

  s.name = r.String(j, "name", path, defaultName);
  s.closed = r.Bool(j, "closed", path, false);

  if (const json* pts = r.Array(j, "points", path, true, ContentLimits::kMaxControlPoints, "control points")) {
    // Filled in step with s.points: an entry that is not an object is skipped for both, which
    // keeps the indexes matched for CompleteTangents.
    std::vector<PointTangents> given;
    for (std::size_t i = 0; i < pts->size(); ++i) {
      const json& pj = (*pts)[i];
      const std::string pp = Index(Key(path, "points"), i);
      if (!r.Object(pj, pp, {"type", "position", "tangentIn", "tangentOut", "color", "normal", "size"},
                    "a control point"))
        continue;
      SplinePoint p;
      p.type = ReadPointType(r, pj, pp).value_or(SplinePointType::Smooth);
      // A malformed position was reported by ReadVec3 already, so the missing-field fault is kept
      // for a key that is not there.
      if (auto pos = r.ReadVec3(pj, "position", pp)) p.position = *pos;
      else if (!r.Field(pj, "position")) r.Fault(Key(pp, "position"), "missing field");
      PointTangents g;
      if (auto t = r.ReadVec3(pj, "tangentIn", pp)) { p.tangentIn = *t; g.hasIn = true; }
      if (auto t = r.ReadVec3(pj, "tangentOut", pp)) { p.tangentOut = *t; g.hasOut = true; }
      // Mirrored tangents add up to zero, and the small tolerance allows for decimals rounded in
      // the file. In (-1, 0) with out (1.5, 0) leaves 0.5 and is a fault. With just one of them
      // given there is nothing to compare, as CompleteTangents makes the other.
      if (p.type == SplinePointType::Smooth && g.hasIn && g.hasOut) {
        Vec3 d = p.tangentIn + p.tangentOut;
        if (d.Length() > 1e-4f)
          r.Fault(Key(pp, "tangentIn"), "a smooth (type 0) point's tangentIn must mirror its tangentOut; "
                                        "use type 2 for tangents of their own");
      }
      p.color = r.Color(pj, "color", pp, p.color);
      if (auto nrm = r.ReadVec3(pj, "normal", pp)) p.normal = *nrm;
      p.size = r.Number(pj, "size", pp, p.size);
      s.points.push_back(p);
      given.push_back(g);
    }
    // Has to wait until all points are read, since a point's tangents depend on the one after it
    // and, on a closed curve, on the last one.
    CompleteTangents(s.points, given, s.closed);
  }

  // For the other roles the key was already reported as unknown by the Object call above, so it is
  // not read.
  if (role == SplineRole::Outline || role == SplineRole::Color) {
    if (const json* oc = r.Field(j, "OutlineConfig")) {
      const std::string op = Key(path, "OutlineConfig");
      OutlineConfigData d;
      if (r.Object(*oc, op, {"inverse"}, "OutlineConfig")) d.inverse = r.Bool(*oc, "inverse", op, false);
      // Set even for an empty object: the presence of the key is what makes BuildSplineObject add
      // the component.
      s.outlineConfig = d;
    }
  }

  if (role == SplineRole::Color) {
    if (const json* cj = r.Field(j, "ColorAreaPoints")) {
      const std::string cp = Key(path, "ColorAreaPoints");
      ColorAreaPointsData d;
      if (r.Object(*cj, cp,
                   {"order", "colorA", "colorB", "colorC", "accurateColorIndex", "startPoint", "points"},
                   "ColorAreaPoints")) {
        // The struct's own initial values serve as the defaults, so a change to them changes what
        // an absent key means.
        d.order = r.Int(*cj, "order", cp, d.order);
        d.colorA = r.Color(*cj, "colorA", cp, d.colorA);
        d.colorB = r.Color(*cj, "colorB", cp, d.colorB);
        d.colorC = r.Color(*cj, "colorC", cp, d.colorC);
        d.accurateColorIndex = r.Int(*cj, "accurateColorIndex", cp, d.accurateColorIndex);
        d.startPoint = r.ReadVec2(*cj, "startPoint", cp, d.startPoint);
        if (const json* pts = r.Array(*cj, "points", cp, false, ContentLimits::kMaxCoveragePoints, "coverage points")) {
          for (std::size_t i = 0; i < pts->size(); ++i)
            if (auto v = r.VectorValue((*pts)[i], Index(Key(cp, "points"), i), false)) d.points.push_back(v->xy());
        }
      }
      s.colorAreaPoints = d;
    }
    if (const json* gj = r.Field(j, "GalleryAreaExtension")) {
      const std::string gp = Key(path, "GalleryAreaExtension");
      GalleryAreaExtensionData d;
      if (r.Object(*gj, gp, {"targetOrthographicSize", "positionCameraFit"}, "GalleryAreaExtension")) {
        // Int would pass over an absent key and give 0, so the requirement is checked apart.
        if (!r.Field(*gj, "targetOrthographicSize")) r.Fault(Key(gp, "targetOrthographicSize"), "missing field");
        d.targetOrthographicSize = r.Int(*gj, "targetOrthographicSize", gp, 0);
        d.positionCameraFit = r.ReadVec2(*gj, "positionCameraFit", gp, d.positionCameraFit);
      }
      s.galleryAreaExtension = d;
    }
    // Children of area_0 are named area_0_part1, area_0_part2 and so on unless the file names
    // them. They are read as ColorChild, for which "children" is an unknown key, so the recursion
    // goes one level deep.
    if (const json* ch = r.Array(j, "children", path, false, ContentLimits::kMaxChildren, "child polygons")) {
      for (std::size_t i = 0; i < ch->size(); ++i)
        s.children.push_back(ReadSpline(r, (*ch)[i], Index(Key(path, "children"), i), SplineRole::ColorChild,
                                        s.name + "_part" + std::to_string(i + 1)));
    }
  }
  return s;
}

// Keeps the order of the file, and an absent list reads as an empty one. Default names count from
// 0, as in outline_0.
std::vector<PictureSpline> ReadSplineList(Reader& r, const json& root, std::string_view key, SplineRole role,
                                          const std::string& prefix) {
  std::vector<PictureSpline> out;
  if (const json* a = r.Array(root, key, "$", false, ContentLimits::kMaxSplines, "splines")) {
    for (std::size_t i = 0; i < a->size(); ++i)
      out.push_back(ReadSpline(r, (*a)[i], Index(Key("$", key), i), role, prefix + std::to_string(i)));
  }
  return out;
}

PictureSprite ReadSprite(Reader& r, const json& j, const std::string& path, std::size_t index) {
  PictureSprite s;
  s.name = "decor_sprite_" + std::to_string(index);
  if (!r.Object(j, path, {"name", "sprite", "position", "rotation", "scale", "sortingOrder", "color"},
                "a decoration sprite"))
    return s;
  s.name = r.String(j, "name", path, s.name);
  if (!r.Field(j, "sprite")) r.Fault(Key(path, "sprite"), "missing field");
  s.sprite = r.String(j, "sprite", path, "");
  // Missing and non-string values have their faults by now; this adds one for an empty string,
  // which String accepts.
  if (r.Field(j, "sprite") && r.Field(j, "sprite")->is_string() && s.sprite.empty())
    r.Fault(Key(path, "sprite"), "must name a sprite");
  s.position = r.ReadVec2(j, "position", path, s.position);
  s.rotation = r.Number(j, "rotation", path, 0.0f);
  // One number scales both axes alike and a pair scales them separately, so 2 and [2, 2] mean the
  // same.
  if (const json* sc = r.Field(j, "scale")) {
    if (sc->is_number()) {
      float f = r.NumberValue(*sc, Key(path, "scale")).value_or(1.0f);
      s.scale = {f, f};
    } else if (auto v = r.VectorValue(*sc, Key(path, "scale"), false)) {
      s.scale = v->xy();
    }
  }
  s.sortingOrder = r.Int(j, "sortingOrder", path, 0);
  s.color = r.Color(j, "color", path, s.color);
  return s;
}

// The file's text; nullopt when it cannot be read. `tooLarge` tells a file past the size limit, `why`
// any other reason (a FIFO or a device in place of a file is refused, never waited on or read).
std::optional<std::string> ReadFileText(const std::filesystem::path& path, bool* tooLarge = nullptr,
                                        std::string* why = nullptr) {
  std::string text, error;
  TextFile::Status status = TextFile::Read(path, ContentLimits::kMaxFileBytes, text, error);
  if (status == TextFile::Status::Ok) return text;
  // The two results are written on failure only, so a caller must set tooLarge beforehand, as
  // ReadPictureFile does.
  if (tooLarge) *tooLarge = status == TextFile::Status::TooLarge;
  if (why) *why = error;
  return std::nullopt;
}

// Parses text as JSON; a syntax error becomes one fault at the root naming where it is.
std::optional<json> ParseJson(std::string_view text, const std::string& file, std::vector<ContentFault>& faults) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The parser's text reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
    std::string what = e.what();
    auto at = what.find("parse error ");
    std::string detail = at == std::string::npos ? what : what.substr(at + 12);
    faults.push_back({file, "$", "invalid JSON " + detail});
  } catch (const std::exception& e) {
    // Catches what the parser throws besides syntax errors, such as a number too large for a
    // double.
    faults.push_back({file, "$", std::string("invalid JSON: ") + e.what()});
  }
  return std::nullopt;
}

// An empty name gives no sprite. A name that the lookup does not know, or for which there is no
// lookup, gives a sprite holding just that name, so a picture can be built without its images and
// the name is still there to see.
SpritePtr ResolveSprite(const LevelLoader::SpriteLookup& sprites, const std::string& name) {
  if (name.empty()) return nullptr;
  if (sprites)
    if (SpritePtr s = sprites(name)) return s;
  auto placeholder = std::make_shared<Sprite>();
  placeholder->name = name;
  return placeholder;
}

// Creates one object with its spline, and for a colour area also the area's data and one child
// object for each child polygon. Children are built with `colour` false, so they carry no area
// data of their own.
Spline* BuildSplineObject(Scene& scene, const PictureSpline& s, GameObject* parent, bool colour) {
  GameObject* obj = scene.CreateObject(s.name, parent);
  Spline* spline = obj->AddComponent<Spline>();
  spline->SetLocalPoints(s.points, s.closed);
  if (s.outlineConfig) {
    auto* c = obj->AddComponent<OutlineConfig>();
    // Assigns just the data part that the component inherits, leaving the rest of the component as
    // AddComponent made it.
    static_cast<OutlineConfigData&>(*c) = *s.outlineConfig;
  }
  if (colour) {
    if (s.colorAreaPoints) {
      auto* c = obj->AddComponent<ColorAreaPoints>();
      static_cast<ColorAreaPointsData&>(*c) = *s.colorAreaPoints;
    }
    if (s.galleryAreaExtension) {
      auto* c = obj->AddComponent<GalleryAreaExtension>();
      static_cast<GalleryAreaExtensionData&>(*c) = *s.galleryAreaExtension;
    }
    for (const PictureSpline& child : s.children) BuildSplineObject(scene, child, obj, false);
  }
  return spline;
}

}  // namespace

std::optional<Picture> LevelLoader::ParsePicture(std::string_view text, const std::string& file,
                                                 const std::string& defaultName, std::vector<ContentFault>& faults) {
  std::optional<json> doc = ParseJson(text, file, faults);
  if (!doc) return std::nullopt;
  // Made after parsing, so its count covers this picture's fields and not a syntax error, which
  // has returned already.
  Reader r(file, faults);
  if (!r.Object(*doc, "$",
                {"name", "icon", "useColorBound", "outlineSplines", "colorSplines", "decorOutlineSplines",
                 "decorSpriteRenderers"},
                "a picture"))
    return std::nullopt;

  Picture p;
  p.name = r.String(*doc, "name", "$", defaultName);
  p.icon = r.String(*doc, "icon", "$", "");
  p.useColorBound = r.Bool(*doc, "useColorBound", "$", false);
  p.outlineSplines = ReadSplineList(r, *doc, "outlineSplines", SplineRole::Outline, "outline_");
  // ReadSplineList accepts an absent list, so the requirement is stated here. An empty array
  // passes this check.
  if (!r.Field(*doc, "colorSplines")) r.Fault("$.colorSplines", "missing field");
  p.colorSplines = ReadSplineList(r, *doc, "colorSplines", SplineRole::Color, "area_");
  p.decorOutlineSplines = ReadSplineList(r, *doc, "decorOutlineSplines", SplineRole::Decor, "decor_outline_");
  if (const json* a = r.Array(*doc, "decorSpriteRenderers", "$", false, ContentLimits::kMaxSprites, "decoration sprites")) {
    for (std::size_t i = 0; i < a->size(); ++i)
      p.decorSpriteRenderers.push_back(ReadSprite(r, (*a)[i], Index("$.decorSpriteRenderers", i), i));
  }
  // Decided at the very end, so that one run reports the faults of all fields. The Reader's count
  // is used because `faults` may have come in with entries from elsewhere. This judges form alone;
  // ReadLevelTable runs the content check afterwards.
  if (r.count() > 0) return std::nullopt;
  return p;
}

std::optional<Picture> LevelLoader::ReadPictureFile(const std::filesystem::path& path, const std::string& file,
                                                    std::vector<ContentFault>& faults) {
  bool tooLarge = false;
  std::string why;
  std::optional<std::string> text = ReadFileText(path, &tooLarge, &why);
  if (!text) {
    // The shift by 20 turns bytes into MB.
    faults.push_back({file, "$", tooLarge ? "the file is larger than the limit of " +
                                                std::to_string(ContentLimits::kMaxFileBytes >> 20) + " MB"
                                          : "cannot read the file: " + why});
    return std::nullopt;
  }
  // The file name without its extension serves as the picture's name if the file gives none:
  // cat.json becomes "cat".
  return ParsePicture(*text, file, path.stem().string(), faults);
}

GameObject* LevelLoader::Build(Scene& scene, const Picture& picture, GameObject* parent, const SpriteLookup& sprites) {
  // Lasts until the function returns, so the root and everything under it are created within one
  // scope.
  Scene::BuildScope scope(scene);
  GameObject* root = scene.CreateObject(picture.name, parent);
  auto* level = root->AddComponent<LevelController>();
  level->icon = ResolveSprite(sprites, picture.icon);
  level->useColorBound = picture.useColorBound;
  // The controller's lists are filled in the order of the picture, which is the order the game
  // plays them in.
  for (const PictureSpline& s : picture.outlineSplines)
    level->outlineSplines.emplace_back(BuildSplineObject(scene, s, root, false));
  for (const PictureSpline& s : picture.colorSplines)
    level->colorSplines.emplace_back(BuildSplineObject(scene, s, root, true));
  for (const PictureSpline& s : picture.decorOutlineSplines)
    level->decorOutlineSplines.emplace_back(BuildSplineObject(scene, s, root, false));
  for (const PictureSprite& d : picture.decorSpriteRenderers) {
    GameObject* obj = scene.CreateObject(d.name, root);
    obj->transform().localPosition = Vec3(d.position);
    // Sprites turn about the z axis alone, and their z scale stays 1.
    obj->transform().localEulerAngles = {0.0f, 0.0f, d.rotation};
    obj->transform().localScale = {d.scale.x, d.scale.y, 1.0f};
    auto* sr = obj->AddComponent<SpriteRenderer>();
    sr->sprite = ResolveSprite(sprites, d.sprite);
    sr->sortingOrder = d.sortingOrder;
    sr->color = d.color;
    level->decorSpriteRenderers.emplace_back(sr);
  }
  return root;
}

Prefab LevelLoader::MakePrefab(std::shared_ptr<const Picture> picture, SpriteLookup sprites) {
  Prefab prefab;
  // Copied before the capture below moves the pointer away. The picture must not be null.
  prefab.name = picture->name;
  // The closure shares ownership of the picture and keeps its own copy of the lookup, so it can
  // run after the table is gone. Each run builds new objects from the same unchanged Picture.
  // Anything the lookup itself refers to must live as long as the prefab.
  prefab.build = [picture = std::move(picture), sprites = std::move(sprites)](Scene& scene, GameObject* parent) {
    return Build(scene, *picture, parent, sprites);
  };
  return prefab;
}

// Adds to `faults` without clearing it and returns the entries that can be used, so a table with
// faults may still hold levels. `logLeftOut` affects the log alone, not what is returned or
// reported.
LevelLoader::Table LevelLoader::ReadLevelTable(const std::filesystem::path& contentDir,
                                               std::vector<ContentFault>& faults, bool logLeftOut) {
  Table table;
  const std::filesystem::path tablePath = contentDir / "levels.json";
  const std::string tableFile = tablePath.generic_string();
  std::optional<std::string> text = ReadFileText(tablePath);
  if (!text) {
    faults.push_back({tableFile, "$", "cannot read the level table"});
    if (logLeftOut) Log::Error("level table: cannot read " + tableFile + "; no levels");
    return table;
  }
  std::optional<json> doc = ParseJson(*text, tableFile, faults);
  Reader r(tableFile, faults);
  // The test of doc comes first, as there is nothing to dereference after a syntax error. Either
  // failure has added a fault, so faults.back() below exists.
  if (!doc || !r.Object(*doc, "$", {"levelTemplates", "levelGalleryTemplates"}, "the level table")) {
    if (logLeftOut) Log::Error("level table: " + faults.back().ToString() + "; no levels");
    return table;
  }

  // Each file is read and checked once, however often the table lists it.
  struct Loaded {
    // Null for a picture that is left out. Such failures are cached as well, so a file listed
    // twice has its faults reported once.
    std::shared_ptr<const Picture> picture;
    std::string firstFault;
    std::size_t faultCount = 0;
  };
  std::map<std::string, Loaded> cache;
  // Names already logged as left out, so that a repeated entry gives one log line.
  std::set<std::string> logged;

  // A picture file read and checked: what it holds when it is sound, and its faults.
  struct Read {
    std::optional<Picture> picture;
    std::vector<ContentFault> faults;
  };
  // Runs on several threads at once, so it reads the shared paths but writes into its own Read
  // alone. Adding to `faults` or using the table's Reader from here would be a data race.
  auto readPicture = [&](const std::string& entry, const std::string& entryPath) {
    const std::filesystem::path file = contentDir / "levels" / entry;
    const std::string display = file.generic_string();
    Read read;
    std::error_code ec;
    // The overload with an error code returns false on failure instead of throwing. The fault is
    // placed at the table's entry, since there is no picture file to blame.
    if (!std::filesystem::is_regular_file(file, ec)) {
      read.faults.push_back({tableFile, entryPath, "no such picture file " + display});
    } else if (auto picture = ReadPictureFile(file, display, read.faults)) {
      ContentCheck::CheckPicture(*picture, display, read.faults);
      // ReadPictureFile may succeed and the content check still add faults, so the list is tested
      // again before the picture is kept.
      if (read.faults.empty()) read.picture = std::move(picture);
    }
    return read;
  };

  // Parsing the picture files is most of reading the table, and they do not depend on each other: every
  // file the lists name is read on a few threads at once first. The lists are then gone through in order
  // as before, so faults and log lines come in the same order; a file is read on the spot only when it
  // was not read ahead (a list past its limit is not read ahead, and is refused below anyway).
  std::map<std::string, Read> ahead;
  {
    std::vector<std::pair<std::string, std::string>> named;  // entry, the table path of its first mention
    std::set<std::string> seen;
    for (std::string_view key : {std::string_view("levelTemplates"), std::string_view("levelGalleryTemplates")}) {
      auto list = doc->find(std::string(key));
      // Bad lists and bad entries are passed over silently in this pass; readList reports them,
      // which keeps each fault from appearing twice.
      if (list == doc->end() || !list->is_array() || list->size() > ContentLimits::kMaxTableEntries) continue;
      for (std::size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        if (!e.is_string() || e.get<std::string>().empty()) continue;
        // The first mention is the one that readList will meet first, so a missing file is
        // reported at the same path as if it were read there.
        if (seen.insert(e.get<std::string>()).second) named.emplace_back(e.get<std::string>(), Index(Key("$", key), i));
      }
    }
    // Sized before the threads start, so each call writes to its own element and no lock is
    // needed. The loop after ParallelFor relies on all calls being finished when it returns.
    std::vector<Read> reads(named.size());
    ParallelFor(named.size(), 2, 8, [&](std::size_t i) { reads[i] = readPicture(named[i].first, named[i].second); });
    for (std::size_t i = 0; i < named.size(); ++i) ahead.emplace(named[i].first, std::move(reads[i]));
  }

  auto load = [&](const std::string& entry, const std::string& entryPath) -> std::shared_ptr<const Picture> {
    const std::string display = (contentDir / "levels" / entry).generic_string();
    auto it = cache.find(entry);
    if (it == cache.end()) {
      auto early = ahead.find(entry);
      // Moving out of `ahead` is fine because the result goes into the cache below, and later
      // calls for this entry stop at the cache.
      Read read = early != ahead.end() ? std::move(early->second) : readPicture(entry, entryPath);
      Loaded loaded;
      if (read.picture) loaded.picture = std::make_shared<const Picture>(std::move(*read.picture));
      loaded.faultCount = read.faults.size();
      if (!read.faults.empty()) loaded.firstFault = read.faults.front().ToString();
      // Faults reach the caller's list here, on one thread and in table order, however the threads
      // happened to finish.
      faults.insert(faults.end(), read.faults.begin(), read.faults.end());
      it = cache.emplace(entry, std::move(loaded)).first;
    }
    // The insert comes last in the condition, so a name is marked as logged only when a line is
    // really written.
    if (!it->second.picture && logLeftOut && logged.insert(entry).second) {
      Log::Error("level table: leaving out " + display + " (" + std::to_string(it->second.faultCount) +
                 (it->second.faultCount == 1 ? " fault" : " faults") + "; first: " + it->second.firstFault + ")");
    }
    // Entries that name the same file share one Picture.
    return it->second.picture;
  };

  // `regular` adds the demand for an outline spline, so one picture can be refused as a level and
  // still be taken for the gallery.
  auto readList = [&](std::string_view key, std::vector<LevelTableEntry>& out, bool regular) {
    const json* a = r.Array(*doc, key, "$", true, ContentLimits::kMaxTableEntries, "pictures");
    if (!a) return;
    for (std::size_t i = 0; i < a->size(); ++i) {
      const std::string entryPath = Index(Key("$", key), i);
      const json& e = (*a)[i];
      if (!e.is_string() || e.get<std::string>().empty()) {
        r.Fault(entryPath, "must be a picture file name");
        continue;
      }
      const std::string entry = e.get<std::string>();
      std::shared_ptr<const Picture> picture = load(entry, entryPath);
      // Its faults were reported when load first met it.
      if (!picture) continue;
      if (regular && picture->outlineSplines.empty()) {
        r.Fault(entryPath, "a regular level needs at least one outline spline (" + entry + " has none)");
        if (logLeftOut)
          Log::Error("level table: leaving out " + (contentDir / "levels" / entry).generic_string() +
                     " as a regular level: it has no outline spline");
        continue;
      }
      // An entry left out leaves no gap: with a, b and c listed and b faulty, c moves up and
      // becomes level 2.
      out.push_back({entry, picture});
    }
  };
  // Regular levels go first, which fixes the order of faults and log lines.
  readList("levelTemplates", table.levelTemplates, true);
  readList("levelGalleryTemplates", table.levelGalleryTemplates, false);
  // An absent list has its missing-field fault from readList already. An empty gallery is
  // accepted.
  if (table.levelTemplates.empty() && r.Field(*doc, "levelTemplates")) {
    r.Fault("$.levelTemplates", "no playable regular level: the game would have nothing to play");
    if (logLeftOut) Log::Error("level table: " + tableFile + " has no playable regular level");
  }
  return table;
}

// Always logs what is left out; a caller that passes no fault list has the faults gathered locally
// and dropped. The prefabs keep the pictures alive after the table is destroyed.
LevelCollection LevelLoader::LoadLevelTable(const std::filesystem::path& contentDir, const SpriteLookup& sprites,
                                            std::vector<ContentFault>* faults) {
  std::vector<ContentFault> local;
  Table table = ReadLevelTable(contentDir, faults ? *faults : local, true);
  LevelCollection collection;
  for (const LevelTableEntry& e : table.levelTemplates) collection.levelTemplates.push_back(MakePrefab(e.picture, sprites));
  for (const LevelTableEntry& e : table.levelGalleryTemplates)
    collection.levelGalleryTemplates.push_back(MakePrefab(e.picture, sprites));
  return collection;
}

}  // namespace db
