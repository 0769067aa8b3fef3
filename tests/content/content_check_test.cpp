/*
 * Exercises the content checker from JSON text up to the exit code of its command. Text goes first
 * through LevelLoader::ParsePicture, which reports faults of form and may return a Picture;
 * ContentCheck::CheckPicture then looks at that picture's geometry and playability, and is handed
 * the same fault vector, so a count taken at the end covers both steps. Tests on files and folders
 * enter higher up, at CheckPictureFile, CheckPath or Run. Several tests compare whole lists of
 * JSON paths, so the order in which faults are found matters as much as the faults themselves.
 */
#include "game/content_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content_helpers.h"
#include "platform/spline/spline.h"

namespace db {
namespace {

using testing::Fixture;
using testing::SourceDir;

// The path has to match in full, while the message needs only to contain the given part, so
// wording around it may change freely. The file name also supplies the name of the test.
struct BrokenCase {
  const char* file;
  const char* path;     // the one fault's JSON path
  const char* message;  // part of its text
};

class BrokenFixture : public ::testing::TestWithParam<BrokenCase> {};

// Each fixture breaks one rule of a small valid picture; the check names that one fault and no other.
TEST_P(BrokenFixture, IsReportedWithItsFileAndField) {
  const BrokenCase& c = GetParam();
  // This short label travels beside the real path, and the fault must carry the label back rather
  // than the place the fixture was read from.
  const std::string file = "broken/" + std::string(c.file);
  std::vector<ContentFault> faults = ContentCheck::CheckPictureFile(Fixture(file), file);
  // Stops the test here when the count is wrong, since the lines below index faults[0]. The
  // failure text tests for an empty list first because back() on an empty vector is undefined.
  ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "no fault" : faults.back().ToString());
  EXPECT_EQ(faults[0].file, file);
  EXPECT_EQ(faults[0].path, c.path);
  EXPECT_NE(faults[0].message.find(c.message), std::string::npos) << faults[0].message;
}

// The fixtures named here lie in the folder that FaultsGoOneALineAndExitWithOne checks as a whole,
// where every .json file must yield exactly one line. A new fixture therefore needs one fault and
// no side effects, as well as an entry here to pin down its path and message.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenFixture,
    ::testing::Values(
        BrokenCase{"invalid_json.json", "$", "invalid JSON at line 3"},
        BrokenCase{"missing_field.json", "$.colorSplines[0].points[2].position", "missing field"},
        BrokenCase{"ill_typed_field.json", "$.colorSplines[0].closed", "must be true or false"},
        BrokenCase{"unknown_field.json", "$.colorSplines[0].ColorAreaPoints.colour", "unknown field"},
        BrokenCase{"too_few_points.json", "$.outlineSplines[0].points", "at least two control points"},
        BrokenCase{"counter_clockwise.json", "$.colorSplines[0]", "counter-clockwise"},
        BrokenCase{"child_counter_clockwise.json", "$.colorSplines[0].children[0]", "counter-clockwise"},
        BrokenCase{"self_intersecting.json", "$.colorSplines[0]", "crosses itself near (0, 0)"},
        BrokenCase{"no_coverage_points.json", "$.colorSplines[0].ColorAreaPoints.points", "no coverage points"},
        BrokenCase{"accurate_index_out_of_range.json", "$.colorSplines[0].ColorAreaPoints.accurateColorIndex",
                   "must be 0, 1 or 2 (is 3)"},
        BrokenCase{"unplayable_area_first.json", "$.colorSplines[0]", "without ColorAreaPoints must come after"},
        BrokenCase{"start_point_outside.json", "$.colorSplines[0].ColorAreaPoints.startPoint",
                   "(35, 0) lies outside the area"},
        BrokenCase{"coverage_point_outside.json", "$.colorSplines[0].ColorAreaPoints.points[1]",
                   "(0, -25) lies outside the area"},
        BrokenCase{"colours_alike.json", "$.colorSplines[0].ColorAreaPoints",
                   "#ffbf00 and #8ac926 look alike with protanopia (ΔE 2.8, below 10)"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
      // GoogleTest wants parameter names that are unique and made of letters and digits, so the
      // extension goes and each underscore turns into a capital: "too_few_points.json" becomes
      // "TooFewPoints". Two files whose names differ only in underscores or in the part after the
      // first dot could collide.
      std::string n = info.param.file;
      n = n.substr(0, n.find('.'));
      std::string out;
      bool up = true;
      for (char ch : n) {
        if (ch == '_') {
          up = true;
          continue;
        }
        // toupper is undefined for negative values other than EOF, and char may be signed, hence
        // the detour through unsigned char.
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        up = false;
      }
      return out;
    });

TEST(ContentCheck, FormFaultsAreAllReportedInOneRun) {
  const std::string text = R"({
    "colorSplines": [
      {"closed": 1, "points": [{"type": 4, "position": [0, "x"]}, {"position": [1, 2, 3, 4]}],
       "ColorAreaPoints": {"order": 1.5, "colorA": "#12345", "colorB": [2, 0, 0], "startPoint": [0]},
       "GalleryAreaExtension": {"positionCameraFit": [1, 1]}}
    ],
    "decorSpriteRenderers": [{"position": [0, 0], "scale": "big"}],
    "outlineSplines": {},
    "extra": true
  })";
  std::vector<ContentFault> faults;
  // Faults of form like these leave no picture to check, so the optional comes back empty even
  // though reading went on to the end of the text.
  EXPECT_FALSE(LevelLoader::ParsePicture(text, "p.json", "p", faults).has_value());
  std::vector<std::string> paths;
  for (const ContentFault& f : faults) paths.push_back(f.path);
  // The order is the reader's, not the text's: "extra" stands last in the text but is reported
  // first, and outlineSplines comes before colorSplines. The depth of a path varies too. A
  // position with a bad element or too many of them is reported as a whole, whereas the 2 in
  // colorB is reported at its own index, [0].
  const std::vector<std::string> expected = {
      "$.extra",
      "$.outlineSplines",
      "$.colorSplines[0].closed",
      "$.colorSplines[0].points[0].type",
      "$.colorSplines[0].points[0].position",
      "$.colorSplines[0].points[1].position",
      "$.colorSplines[0].ColorAreaPoints.order",
      "$.colorSplines[0].ColorAreaPoints.colorA",
      "$.colorSplines[0].ColorAreaPoints.colorB[0]",
      "$.colorSplines[0].ColorAreaPoints.startPoint",
      "$.colorSplines[0].GalleryAreaExtension.targetOrthographicSize",
      "$.decorSpriteRenderers[0].sprite",
      "$.decorSpriteRenderers[0].scale",
  };
  EXPECT_EQ(paths, expected);
}

// Both components are empty objects, yet the count of two leaves room only for the faults about
// their place.
TEST(ContentCheck, ComponentsOnlyWhereTheGameReadsThem) {
  const std::string text = R"({
    "outlineSplines": [{"points": [{"position": [0, 0]}, {"position": [1, 0]}], "ColorAreaPoints": {}}],
    "colorSplines": [],
    "decorOutlineSplines": [{"points": [{"position": [0, 0]}, {"position": [1, 0]}], "OutlineConfig": {}}]
  })";
  std::vector<ContentFault> faults;
  LevelLoader::ParsePicture(text, "p.json", "p", faults);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].path, "$.outlineSplines[0].ColorAreaPoints");
  EXPECT_EQ(faults[0].message, "ColorAreaPoints is only read on colour splines");
  EXPECT_EQ(faults[1].path, "$.decorOutlineSplines[0].OutlineConfig");
  EXPECT_EQ(faults[1].message, "OutlineConfig is only read on outline and colour splines");
}

// Both points carry the same tangents, -1 in and 2 out, where a mirrored pair would be -1 and 1.
// Only the point of type 0 is held to that; the one of type 2 may have uneven tangents.
TEST(ContentCheck, SmoothPointTangentsMustMirror) {
  const std::string text = R"({"colorSplines": [], "outlineSplines": [{"points": [
      {"type": 0, "position": [0, 0], "tangentIn": [-1, 0], "tangentOut": [2, 0]},
      {"type": 2, "position": [5, 0], "tangentIn": [-1, 0], "tangentOut": [2, 0]}]}]})";
  std::vector<ContentFault> faults;
  LevelLoader::ParsePicture(text, "p.json", "p", faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].path, "$.outlineSplines[0].points[0].tangentIn");
}

// The parent covers x from 0 to 10 and the child x from 20 to 30, both for y from 0 to 10. The
// start point (25, 5) and the second coverage point lie in the child alone and must pass, while
// (15, 5) falls in the gap. Both squares run clockwise, as the opposite winding would be a fault
// of its own.
TEST(ContentCheck, PointsInsideAChildPolygonAreInsideTheArea) {
  const std::string text = R"({"colorSplines": [{"closed": true,
      "points": [{"type": 1, "position": [0, 10]}, {"type": 1, "position": [10, 10]},
                 {"type": 1, "position": [10, 0]}, {"type": 1, "position": [0, 0]}],
      "children": [{"closed": true, "points": [{"type": 1, "position": [20, 10]}, {"type": 1, "position": [30, 10]},
                                               {"type": 1, "position": [30, 0]}, {"type": 1, "position": [20, 0]}]}],
      "ColorAreaPoints": {"startPoint": [25, 5], "points": [[5, 5], [25, 5], [15, 5]]}}]})";
  std::vector<ContentFault> faults;
  std::optional<Picture> p = LevelLoader::ParsePicture(text, "p.json", "p", faults);
  ASSERT_TRUE(p.has_value());
  ContentCheck::CheckPicture(*p, "p.json", faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].path, "$.colorSplines[0].ColorAreaPoints.points[2]");  // between the two squares
}

TEST(ContentCheck, CurvedPolygonsAreCheckedOnTheirSamples) {
  // The control points make a clockwise square, but the tangents throw one edge across the others.
  const std::string text = R"({"colorSplines": [{"closed": true,
      "points": [{"type": 1, "position": [0, 10], "tangentOut": [20, -30]}, {"type": 1, "position": [10, 10]},
                 {"type": 1, "position": [10, 0]}, {"type": 1, "position": [0, 0]}],
      "ColorAreaPoints": {"startPoint": [2, 2], "points": [[2, 2]]}}]})";
  std::vector<ContentFault> faults;
  std::optional<Picture> p = LevelLoader::ParsePicture(text, "p.json", "p", faults);
  ASSERT_TRUE(p.has_value());
  ContentCheck::CheckPicture(*p, "p.json", faults);
  // Only the first fault is examined, so the crossing must be reported ahead of anything else the
  // bent outline may give rise to.
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults[0].message.find("crosses itself"), std::string::npos);
}

// If the outline were closed, (8, 8) would lie inside the triangle, since 8 + 8 exceeds the 10 of
// its slanted side. Both points are still reported, because an open spline encloses no area to be
// inside of.
TEST(ContentCheck, AnOpenColourSplineAndANonPositiveCameraSizeAreFaults) {
  const std::string text = R"({"colorSplines": [{"closed": false,
      "points": [{"type": 1, "position": [0, 10]}, {"type": 1, "position": [10, 10]}, {"type": 1, "position": [10, 0]}],
      "GalleryAreaExtension": {"targetOrthographicSize": 0},
      "ColorAreaPoints": {"startPoint": [8, 8], "points": [[8, 8]]}}]})";
  std::vector<ContentFault> faults;
  std::optional<Picture> p = LevelLoader::ParsePicture(text, "p.json", "p", faults);
  ASSERT_TRUE(p.has_value());
  ContentCheck::CheckPicture(*p, "p.json", faults);
  std::vector<std::string> paths;
  for (const ContentFault& f : faults) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"$.colorSplines[0].closed",
                                             "$.colorSplines[0].GalleryAreaExtension.targetOrthographicSize",
                                             "$.colorSplines[0].ColorAreaPoints.startPoint",
                                             "$.colorSplines[0].ColorAreaPoints.points[0]"}));
}

// An empty list is well formed, so a picture comes back. The single fault also shows that the
// outline and decor lists may be left out altogether.
TEST(ContentCheck, APictureWithNothingToColourIsAFault) {
  std::vector<ContentFault> faults;
  std::optional<Picture> p = LevelLoader::ParsePicture(R"({"colorSplines": []})", "p.json", "p", faults);
  ASSERT_TRUE(p.has_value());
  ContentCheck::CheckPicture(*p, "p.json", faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].path, "$.colorSplines");
}

TEST(CheckContentCommand, ShippedContentPassesWithASummary) {
  std::ostringstream out, err;
  EXPECT_EQ(ContentCheck::Run(SourceDir() / "content", out, err), 0) << out.str();
  const std::string text = out.str();
  // One newline means the summary is the whole output when nothing is wrong.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_NE(text.find("no faults"), std::string::npos);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(SourceDir() / "content/levels"))
    files += e.path().extension() == ".json";
  // The lower bound guards the comparison below, which would also hold for a folder that had lost
  // most of its pictures.
  EXPECT_GE(files, 42u);  // the catalogue: 30 levels and 12 gallery pictures at least
  EXPECT_NE(text.find(std::to_string(files) + " pictures"), std::string::npos) << text;
}

TEST(CheckContentCommand, FaultsGoOneALineAndExitWithOne) {
  std::ostringstream out, err;
  EXPECT_EQ(ContentCheck::Run(Fixture("broken"), out, err), 1);
  // Splits each line at its first colon followed by a space, so a colon inside a path without a
  // space after it does no harm. In "x/broken/a.json: $.colorSplines: text", first + 2 lands on
  // the "$", and searching on from there finds the second separator.
  std::istringstream lines(out.str());
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    // file: json-path: what is wrong
    auto first = line.find(": ");
    ASSERT_NE(first, std::string::npos) << line;
    EXPECT_NE(line.find("/broken/"), std::string::npos) << line;
    EXPECT_EQ(line.compare(first + 2, 1, "$"), 0) << line;
    EXPECT_NE(line.find(": ", first + 2), std::string::npos) << line;
  }
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Fixture("broken"))) files += e.path().extension() == ".json";
  EXPECT_EQ(n, files);  // each broken fixture has exactly one fault
}

// The expected list fixes the sequence: faults met while loading the table come first, with
// indices counted from zero, and the colour fault found afterwards comes last. The checks on
// back() rely on that.
TEST(CheckContentCommand, AContentFolderChecksItsTableAndUnlistedPictures) {
  ContentCheck::Report r = ContentCheck::CheckPath(Fixture("table"));
  EXPECT_TRUE(r.table);
  EXPECT_EQ(r.pictures, 4);
  std::vector<std::string> where;
  for (const ContentFault& f : r.faults) where.push_back(f.path);
  // The table keeps alike.json (it plays); its colours are a fault of check-content's own.
  EXPECT_EQ(where, (std::vector<std::string>{"$.colorSplines[0].ColorAreaPoints.accurateColorIndex",
                                             "$.levelTemplates[2]", "$.levelTemplates[4]",
                                             "$.colorSplines[0].ColorAreaPoints"}));
  EXPECT_NE(r.faults.back().file.find("alike.json"), std::string::npos);
  EXPECT_NE(r.faults.back().message.find("with deuteranopia"), std::string::npos) << r.faults.back().message;
}

// Exit code 2 keeps a path that cannot be checked apart from content with faults, which gives 1.
// The explanation goes to the error stream, so the normal output stays empty for whoever reads
// fault lines from it.
TEST(CheckContentCommand, AMissingPathIsAUsageError) {
  std::ostringstream out, err;
  EXPECT_EQ(ContentCheck::Run(Fixture("no_such_folder"), out, err), 2);
  EXPECT_TRUE(out.str().empty());
  EXPECT_FALSE(err.str().empty());
}

}  // namespace
}  // namespace db

namespace db {
namespace {

// Whatever a file holds, reading and checking it reports faults and never throws: cut a valid picture
// off at every byte, and feed it values far outside any picture.
TEST(ContentCheck, MangledFilesGiveFaultsNotFailures) {
  std::ifstream in(testing::Fixture("two_squares.json"));
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // Cuts fall at 0, 3, 6 and so on, starting with an empty text. The last possible cut is the
  // index of the final brace, which substr leaves out, so every piece is incomplete; a longer one
  // could be a valid picture and break the expectations below.
  for (std::size_t cut = 0; cut <= text.rfind('}'); cut += 3) {
    std::vector<ContentFault> faults;
    std::optional<Picture> p;
    ASSERT_NO_THROW(p = LevelLoader::ParsePicture(text.substr(0, cut), "cut.json", "cut", faults)) << cut;
    EXPECT_FALSE(p.has_value());
    EXPECT_FALSE(faults.empty());
  }
  // The values fail in different ways: 3e38 still fits a float but the distance between two such
  // points does not, 1e300 is too large for a float at all, and the order exceeds 32 bits. A
  // position yields one fault, at its first bad coordinate, so the first point is reported for [0]
  // although its [1] is just as far out.
  const std::string huge = R"({"colorSplines": [{"closed": true, "points": [
      {"position": [-3e38, 3e38]}, {"position": [3e38, 3e38]}, {"position": [0, -3e38]}],
      "ColorAreaPoints": {"order": 99999999999, "startPoint": [0, 0], "points": [[1e300, 0]]}}]})";
  std::vector<ContentFault> faults;
  std::optional<Picture> p;
  ASSERT_NO_THROW(p = LevelLoader::ParsePicture(huge, "huge.json", "huge", faults));
  std::vector<std::string> paths;
  for (const ContentFault& f : faults) paths.push_back(f.path);
  // Coordinates past the content limit are faults of their own, before any sampling could meet them.
  EXPECT_EQ(paths, (std::vector<std::string>{"$.colorSplines[0].points[0].position[0]",
                                             "$.colorSplines[0].points[1].position[0]",
                                             "$.colorSplines[0].points[2].position[1]",
                                             "$.colorSplines[0].ColorAreaPoints.order",
                                             "$.colorSplines[0].ColorAreaPoints.points[0][0]"}));
}

// Calls the sampler directly, without the loader's coordinate limit in front of it. The ends lie
// 6e38 apart, beyond the largest float of about 3.4e38, so a difference taken in float becomes
// infinite. The number of samples must still stay within 65537, and the last one must be the end
// point exactly.
TEST(SplineSampling, FarOutCoordinatesStayBounded) {
  SplinePoint a, b;
  a.position = {-3e38f, 0, 0};
  a.tangentOut = {0, 3e38f, 0};
  b.position = {3e38f, 0, 0};
  std::vector<SplineSample> s = SampleSplinePoints(std::vector<SplinePoint>{a, b}, false);
  EXPECT_LE(s.size(), (1u << 16) + 1);
  EXPECT_EQ(s.back().position, b.position);
}

}  // namespace
}  // namespace db
