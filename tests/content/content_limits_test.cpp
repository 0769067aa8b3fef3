// The limits that keep content from crashing, hanging or exhausting the game: each is a named fault
// found before anything builds or samples the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include "content_helpers.h"
#include "game/content_check.h"
#include "game/content_limits.h"

namespace db {
namespace {

// A valid square area with room for one extra spline list entry, an extra control-point text on the
// area and extra ColorAreaPoints fields.
std::string Picture(const std::string& extraLists, const std::string& areaPoints = "",
                    const std::string& areaFields = "") {
  // The arguments are pasted in as raw JSON, so each non-empty one has to bring its own leading
  // comma. An extra point lands after the four corners and is therefore points[4] of the colour
  // spline, while an extra field lands beside "points" inside ColorAreaPoints.
  return R"({"outlineSplines": [{"closed": true, "points": [{"type": 1, "position": [-20, 20]},
              {"type": 1, "position": [20, 20]}, {"type": 1, "position": [20, -20]}, {"type": 1, "position": [-20, -20]}]}],
            "colorSplines": [{"closed": true, "points": [{"type": 1, "position": [-20, 20]}, {"type": 1, "position": [20, 20]},
              {"type": 1, "position": [20, -20]}, {"type": 1, "position": [-20, -20]})" +
         areaPoints + R"(],
              "ColorAreaPoints": {"points": [[0, 0]])" +
         areaFields + R"(}}])" + extraLists + "}";
}

// Parse faults and check faults end up in one list, in that order. CheckPicture needs a parsed
// picture, so when ParsePicture returns none the list holds only what the parser reported.
std::vector<ContentFault> Check(const std::string& text) {
  std::vector<ContentFault> faults;
  if (auto p = LevelLoader::ParsePicture(text, "p.json", "p", faults)) ContentCheck::CheckPicture(*p, "p.json", faults);
  return faults;
}

// n corners on a circle, clockwise; `moved` replaces corner `movedIndex` when given.
std::string Points(std::size_t n, double radius, std::size_t movedIndex = static_cast<std::size_t>(-1),
                   std::pair<double, double> moved = {}) {
  std::ostringstream s;
  s << "[";
  for (std::size_t i = 0; i < n; ++i) {
    // The minus sign makes the corners run clockwise in y-up: with n = 4 and radius r, corner 0 is
    // (r, 0) and corner 1 is (0, -r).
    double a = -2.0 * 3.14159265358979 * static_cast<double>(i) / static_cast<double>(n);
    double x = radius * std::cos(a), y = radius * std::sin(a);
    // The default movedIndex is the largest size_t, which i can't reach because it stays below n,
    // so without the argument no corner is replaced.
    if (i == movedIndex) std::tie(x, y) = moved;
    s << (i ? "," : "") << "{\"type\": 1, \"position\": [" << x << ", " << y << "]}";
  }
  s << "]";
  return s.str();
}

// The path has to match in full, whereas the message only has to occur somewhere in the fault's
// message.
struct LimitCase {
  const char* name;
  std::string text;
  const char* path;
  const char* message;
};

TEST(ContentLimits, EachLimitIsANamedFaultAtItsPlace) {
  // Each case breaks one limit and stays inside the others, because a second fault would fail the
  // size check below. The sampling case, for instance, has only six control points, far under the
  // limit of 50000, and relies on its long 9000-unit tangents to ask for too many samples.
  const std::vector<LimitCase> cases = {
      {"a decoration point far outside the picture",
       Picture(R"(, "decorOutlineSplines": [{"points": [{"position": [-2147483649, 0]}, {"position": [0, 0]}]}])"),
       "$.decorOutlineSplines[0].points[0].position[0]", "coordinate out of range"},
      {"a tangent of 2147483647",
       Picture("", R"(, {"type": 2, "position": [-20, 0], "tangentIn": [0, -5], "tangentOut": [0, 2147483647]})"),
       "$.colorSplines[0].points[4].tangentOut[1]", "coordinate out of range"},
      {"more control points than the limit",
       Picture(R"(, "decorOutlineSplines": [{"points": )" +
               Points(ContentLimits::kMaxControlPoints + 1, 50.0) + "}]"),
       "$.decorOutlineSplines[0].points", "too many control points: 50001 is beyond the limit of 50000"},
      {"curves that would sample into too many points",
       Picture(R"(, "decorOutlineSplines": [{"points": [{"type": 2, "position": [-9000, 0], "tangentOut": [0, 9000]},
                  {"type": 2, "position": [9000, 0], "tangentIn": [0, -9000], "tangentOut": [0, 9000]},
                  {"type": 2, "position": [-9000, 0], "tangentIn": [0, -9000], "tangentOut": [0, 9000]},
                  {"type": 2, "position": [9000, 0], "tangentIn": [0, -9000], "tangentOut": [0, 9000]},
                  {"type": 2, "position": [-9000, 0], "tangentIn": [0, -9000], "tangentOut": [0, 9000]},
                  {"type": 2, "position": [9000, 0], "tangentIn": [0, -9000]}]}])"),
       "$.decorOutlineSplines[0]", "too many samples"},
      {"a stacking order beyond the limit", Picture("", "", R"(, "order": 20000)"),
       "$.colorSplines[0].ColorAreaPoints.order", "order out of range: 20000"},
      {"a sprite sorting order beyond the limit",
       Picture(R"(, "decorSpriteRenderers": [{"sprite": "star_gold", "sortingOrder": -40000}])"),
       "$.decorSpriteRenderers[0].sortingOrder", "sorting order out of range"},
  };
  for (const LimitCase& c : cases) {
    std::vector<ContentFault> faults = Check(c.text);
    // This has to be an ASSERT, since the lines below read faults[0]. Asking for exactly one fault
    // also shows that a broken limit brings no follow-on faults with it.
    ASSERT_EQ(faults.size(), 1u) << c.name << ": " << (faults.empty() ? "no fault" : faults.back().ToString());
    EXPECT_EQ(faults[0].path, c.path) << c.name;
    EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << c.name << ": " << faults[0].message;
  }
  // The unmodified picture has no fault, which proves that the faults above came from the pieces
  // added to it.
  EXPECT_TRUE(Check(Picture("")).empty());
}

TEST(ContentLimits, ALargePolygonIsCheckedAndItsCrossingFound) {
  // 40 000 corners on a circle pass; pulling one corner across the circle makes it cross itself.
  const std::size_t n = 40000;
  // The outline is a short open line, so the polygon passed in is the only large spline in the
  // picture.
  auto picture = [](const std::string& points) {
    return R"({"outlineSplines": [{"points": [{"position": [0, 0]}, {"position": [1, 0]}]}],
      "colorSplines": [{"closed": true, "points": )" + points + R"(, "ColorAreaPoints": {"points": [[0, 0]]}}]})";
  };
  // The untouched circle goes first: it shows that the size alone is no fault, so the fault below
  // must come from the moved corner.
  EXPECT_TRUE(Check(picture(Points(n, 80.0))).empty());
  // Corner 100 normally sits near (80, -1.3). At (-90, 3) it lies beyond the far side of the
  // circle, so both of its edges run across the inside and cut through the left rim.
  std::vector<ContentFault> faults = Check(picture(Points(n, 80.0, 100, {-90.0, 3.0})));
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].path, "$.colorSplines[0]");
  EXPECT_NE(faults[0].message.find("crosses itself"), std::string::npos) << faults[0].message;
}

TEST(ContentLimits, ATableWithoutAPlayableRegularLevelIsAFault) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  fs::path dir = fs::temp_directory_path() / ("db-empty-table-" + std::to_string(::getpid()));
  fs::create_directories(dir / "levels");
  // The stream is a temporary that closes at the end of this statement, so the table is completely
  // written before CheckPath reads it.
  std::ofstream(dir / "levels.json") << R"({"levelTemplates": [], "levelGalleryTemplates": []})";
  ContentCheck::Report report = ContentCheck::CheckPath(dir);
  // Both lists are empty, yet only one fault is expected: an empty gallery is accepted, an empty
  // levelTemplates is not.
  ASSERT_EQ(report.faults.size(), 1u);
  EXPECT_EQ(report.faults[0].path, "$.levelTemplates");
  EXPECT_NE(report.faults[0].message.find("no playable regular level"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace db
