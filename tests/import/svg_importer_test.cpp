// The SVG importer on small pictures written out here: what it reads of SVG, what it makes of
// overlapping shapes and shared borders, the colours it offers, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "game/content_check.h"
#include "import/colour_lab.h"
#include "import/picture_writer.h"
#include "import/svg_document.h"
#include "import/svg_import_command.h"
#include "import/svg_importer.h"

namespace db {
namespace {

// The xlink prefix is declared here so that bodies may write xlink:href. With the default page of
// 100 by 100, coordinates in a body read as percentages of the page.
std::string Svg(const std::string& body, const std::string& viewBox = "0 0 100 100") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"" +
         viewBox + "\">" + body + "</svg>";
}

// A failed parse marks the test as failed but still returns an empty document, because a function
// with a result cannot use ASSERT. Callers that index into shapes therefore check the size first
// where it matters.
SvgDocument Parse(const std::string& text) {
  std::string error;
  std::optional<SvgDocument> d = SvgDocument::Parse(text, error);
  EXPECT_TRUE(d.has_value()) << error;
  return d.value_or(SvgDocument{});
}

SvgImportResult Import(const std::string& text, SvgImportOptions o = {}) {
  // Callers that set other options may leave the name out; one they set is kept.
  if (o.name.empty()) o.name = "test";
  std::string refusal;
  SvgDocument doc = Parse(text);
  std::optional<SvgImportResult> r = SvgImporter::Import(doc, o, refusal);
  EXPECT_TRUE(r.has_value()) << refusal;
  return r.value_or(SvgImportResult{});
}

struct Box {
  // Starts inside out, so the first point added sets all four sides. A shape without points leaves
  // it that way and fails every comparison with real bounds.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

Box BoxOf(const SvgShape& s) {
  Box b;
  for (const auto& r : s.rings)
    for (const SvgPoint& p : r) b.Add(p.x, p.y);
  return b;
}

// The distance of a spline's last sample is taken as its length, so curves are measured along
// their samples and not from control point to control point. A spline without samples adds
// nothing.
double TotalLength(const std::vector<PictureSpline>& splines) {
  double l = 0;
  for (const PictureSpline& s : splines) {
    std::vector<SplineSample> samples = SampleSplinePoints(s.points, s.closed);
    if (!samples.empty()) l += samples.back().distance;
  }
  return l;
}

// ---- reading SVG ----

TEST(SvgDocument, PathDataInEveryCommandAbsoluteAndRelative) {
  // The same closed shape written absolute and relative, with curves of every kind and an arc.
  const std::string abs = "M10 10 L40 10 H60 V30 C60 40 70 50 80 50 S90 70 80 80 Q70 90 60 80 T40 80 "
                          "A10 10 0 0 1 20 80 Z";
  // Each step is the absolute one minus the pen's position: after H60 V30 the pen is at (60,30),
  // so C60 40 70 50 80 50 becomes c0 10 10 20 20 20. Control points count from the start of their
  // command, not from one another.
  const std::string rel = "m10 10 l30 0 h20 v20 c0 10 10 20 20 20 s10 20 0 30 q-10 10 -20 0 t-20 0 "
                          "a10 10 0 0 1 -20 0 z";
  SvgDocument a = Parse(Svg("<path d=\"" + abs + "\"/>")), r = Parse(Svg("<path d=\"" + rel + "\"/>"));
  ASSERT_EQ(a.shapes.size(), 1u);
  ASSERT_EQ(r.shapes.size(), 1u);
  ASSERT_EQ(a.shapes[0].rings.size(), 1u);
  // Equal counts come first: they keep the index loop within both rings and show that the curves
  // were split into the same number of pieces.
  ASSERT_EQ(a.shapes[0].rings[0].size(), r.shapes[0].rings[0].size());
  for (std::size_t i = 0; i < a.shapes[0].rings[0].size(); ++i) {
    EXPECT_NEAR(a.shapes[0].rings[0][i].x, r.shapes[0].rings[0][i].x, 1e-9);
    EXPECT_NEAR(a.shapes[0].rings[0][i].y, r.shapes[0].rings[0][i].y, 1e-9);
  }
  EXPECT_TRUE(a.shapes[0].ringClosed[0]);
  // The half circle of the arc bulges 10 below its chord at y = 80.
  EXPECT_NEAR(BoxOf(a.shapes[0]).y1, 90.0, 0.05);
  // Implicit repeats, numbers run together and arc flags without separators.
  SvgDocument packed = Parse(Svg("<path d=\"M0,0 10,0 10-10zM20 20a5 5 0 1120 0\"/>"));
  // Further pairs after M are lines, and the minus sign in 10-10 starts a new number. That gives
  // (0,0), (10,0) and (10,-10); closing the ring does not repeat its first point.
  ASSERT_EQ(packed.shapes[0].rings.size(), 2u);
  EXPECT_EQ(packed.shapes[0].rings[0].size(), 3u);
  // The run 1120 reads as flag 1, flag 1, then x = 20, so the arc goes from (20,20) to (40,20).
  // Its radius of 5 cannot span a chord of 20 and is enlarged to 10, which leaves the right edge
  // at 40.
  EXPECT_NEAR(BoxOf(packed.shapes[0]).x1, 40.0, 1e-6);
}

TEST(SvgDocument, ShapesTransformsAndUse) {
  SvgDocument d = Parse(Svg(R"s(
    <rect x="10" y="10" width="20" height="10" rx="3"/>
    <circle cx="50" cy="50" r="10" transform="translate(5 0)"/>
    <ellipse cx="0" cy="0" rx="10" ry="5" transform="rotate(90)"/>
    <g transform="scale(2)"><line x1="1" y1="1" x2="5" y2="1" stroke="#000" stroke-width="1"/></g>
    <polygon points="0,0 10,0 0,10" transform="matrix(1 0 0 1 100 100)"/>
    <polyline points="0 0 10 10 20 0" fill="none" stroke="red" transform="skewX(45)"/>
    <defs><rect id="r" width="4" height="4"/></defs>
    <use xlink:href="#r" x="70" y="70"/>)s"));
  // Six shapes are drawn directly and one through use. The rectangle inside defs does not count by
  // itself, only where it is used.
  ASSERT_EQ(d.shapes.size(), 7u);
  auto near = [](const Box& b, double x0, double y0, double x1, double y1) {
    return std::fabs(b.x0 - x0) < 0.05 && std::fabs(b.y0 - y0) < 0.05 && std::fabs(b.x1 - x1) < 0.05 &&
           std::fabs(b.y1 - y1) < 0.05;
  };
  EXPECT_TRUE(near(BoxOf(d.shapes[0]), 10, 10, 30, 20));
  // The centre moves from x = 50 to 55, so the circle spans 45 to 65, while y stays at 40 to 60.
  EXPECT_TRUE(near(BoxOf(d.shapes[1]), 45, 40, 65, 60));
  // A quarter turn swaps the radii: the 10 along x now lies along y.
  EXPECT_TRUE(near(BoxOf(d.shapes[2]), -5, -10, 5, 10));
  EXPECT_TRUE(near(BoxOf(d.shapes[3]), 2, 2, 10, 2));
  EXPECT_DOUBLE_EQ(d.shapes[3].strokeWidth, 2.0);  // scaled with its group
  EXPECT_FALSE(d.shapes[3].fill.has_value());       // a line fills nothing
  EXPECT_TRUE(near(BoxOf(d.shapes[4]), 100, 100, 110, 110));
  EXPECT_TRUE(near(BoxOf(d.shapes[5]), 0, 0, 20, 10));  // x + y·tan 45°
  EXPECT_TRUE(near(BoxOf(d.shapes[6]), 70, 70, 74, 74));
}

TEST(SvgDocument, PaintFromAttributesStyleAndGradients) {
  SvgDocument d = Parse(Svg(R"s(
    <linearGradient id="g"><stop offset="0" stop-color="#ff0000"/><stop offset="1" style="stop-color:#0000ff"/></linearGradient>
    <linearGradient id="h" xlink:href="#g"/>
    <g fill="#00ff00" style="fill-rule:evenodd">
      <rect width="10" height="10"/>
      <rect width="10" height="10" fill="red" style="fill:#123456;stroke:rgb(255,0,0);stroke-width:3"/>
      <rect width="10" height="10" fill="url(#h)"/>
      <rect width="10" height="10" opacity="0.5" fill-opacity="0.5"/>
    </g>
    <rect width="10" height="10" style="display:none"/>
    <g visibility="hidden"><rect width="10" height="10"/></g>
    <text x="0" y="0">hello</text>
    <image href="x.png" width="5" height="5"/>
    <rect width="10" height="10" filter="url(#blur)"/>)s"));
  // Only the four rectangles of the green group remain. The two hidden ones vanish without a note,
  // and the filtered one is left out with a note.
  ASSERT_EQ(d.shapes.size(), 4u);
  EXPECT_EQ(*d.shapes[0].fill, (SvgColour{0, 1, 0}));
  // The fill rule stands in the group's style and has to reach a child that sets none itself, as
  // the green fill does.
  EXPECT_TRUE(d.shapes[0].evenOdd);
  EXPECT_NEAR(d.shapes[1].fill->r, 0x12 / 255.0, 1e-9);  // style wins over the attribute
  EXPECT_EQ(*d.shapes[1].stroke, (SvgColour{1, 0, 0}));
  EXPECT_DOUBLE_EQ(d.shapes[1].strokeWidth, 3.0);
  EXPECT_NEAR(d.shapes[2].fill->r, 0.5, 1e-9);  // half way along the gradient it refers to
  EXPECT_NEAR(d.shapes[2].fill->b, 0.5, 1e-9);
  // The two opacities multiply: 0.5 × 0.5 = 0.25.
  EXPECT_NEAR(d.shapes[3].fillOpacity, 0.25, 1e-9);
  EXPECT_EQ(d.notes.size(), 3u);  // text, image, filter: one note each
}

TEST(SvgDocument, WhatCannotBeReadIsRefusedWithAReason) {
  // The oversized inputs are built from the parser's own limits, so they stay too large when a
  // limit changes. The expected message for elements spells out 20000, however, and has to be
  // changed together with kMaxElements.
  std::string deep;
  for (int i = 0; i < SvgDocument::kMaxDepth + 2; ++i) deep += "<g>";
  deep += "<rect width=\"1\" height=\"1\"/>";
  for (int i = 0; i < SvgDocument::kMaxDepth + 2; ++i) deep += "</g>";
  std::string many;
  for (int i = 0; i < SvgDocument::kMaxElements + 1; ++i) many += "<rect width=\"1\" height=\"1\"/>";
  std::string points = "<path d=\"M0 0";
  // All points go into one path, so the element limit is not reached first. The remainder keeps x
  // between 0 and 99, so the count is what is wrong and not the size of the numbers.
  for (std::size_t i = 0; i < SvgDocument::kMaxPoints + 1; ++i) points += " L" + std::to_string(i % 100) + " 1";
  points += "\"/>";
  // A use that refers to its own group would draw forever; it stops at the use depth.
  const std::string cycle = R"s(<g id="a"><rect width="1" height="1"/><use xlink:href="#a" x="1"/></g>)s";
  struct Case {
    std::string text, why;
  };
  const std::vector<Case> cases = {
      {"<svg><rect", "not well-formed XML"},
      {"<html/>", "not an SVG document"},
      {Svg(deep), "nesting deeper than"},
      {Svg(many), "more than 20000 elements"},
      {Svg(points), "points after flattening"},
      {Svg(cycle), "use elements nested deeper than"},
      {std::string(SvgDocument::kMaxFileBytes + 1, ' '), "larger than"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(SvgDocument::Parse(c.text, error).has_value()) << c.why;
    // Only a part of the message is compared, which leaves its remaining wording free but makes
    // sure that the intended limit refused the input and not another one.
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

// ---- importing ----

TEST(SvgImporter, TwoAreasShareOneBorderTracedOnce) {
  SvgImportResult r = Import(Svg(R"s(<g stroke="#000" stroke-width="1">
      <rect x="0" y="0" width="50" height="100" fill="#e63946"/>
      <rect x="50" y="0" width="50" height="100" fill="#1982c4"/></g>)s"));
  const Picture& p = r.picture;
  ASSERT_EQ(p.colorSplines.size(), 2u);
  // 170 units across the larger side: the outside is 4 × 170 and the border between them 170 once.
  double traced = TotalLength(p.outlineSplines) + TotalLength(p.decorOutlineSplines);
  // Tracing the border once for each area would give 6 × 170 = 1020 instead of 850, far outside
  // the tolerance. Outlines and decoration lines are added up because either list may hold a part.
  EXPECT_NEAR(traced, 5 * 170.0, 5.0);
  for (const PictureSpline& s : p.colorSplines) {
    const ColorAreaPointsData& c = *s.colorAreaPoints;
    EXPECT_GE(c.points.size(), 20u);  // a grid over each half
  }
  std::vector<ContentFault> faults;
  ContentCheck::CheckPicture(p, "test", faults);
  EXPECT_TRUE(faults.empty());
}

TEST(SvgImporter, ShapesAboveHideWhatIsBelowAndInkLeavesHoles) {
  // A yellow square, a blue disc over its middle, and a black dot (ink) over the disc's middle.
  SvgImportResult r = Import(Svg(R"s(
      <rect x="0" y="0" width="100" height="100" fill="#ffd23f"/>
      <circle cx="50" cy="50" r="25" fill="#1982c4"/>
      <circle cx="50" cy="50" r="8" fill="#000000"/>)s"));
  const Picture& p = r.picture;
  ASSERT_EQ(p.colorSplines.size(), 2u);
  // The black dot is counted as ink and gets no area of its own, which is why three shapes give
  // two areas.
  EXPECT_EQ(r.inkShapes, 1);
  // Largest first: the square's visible ring, then the disc's.
  const ColorAreaPointsData& square = *p.colorSplines[0].colorAreaPoints;
  const ColorAreaPointsData& disc = *p.colorSplines[1].colorAreaPoints;
  // The page's 100 units become 170, hence the factor 1.7, and its middle becomes the origin, so a
  // point's length is its distance from the common centre. The disc's edge lies at 42.5 and the
  // dot's at 13.6: the square's points must stay outside the first, the disc's between the two.
  const float dot = 8 * 1.7f, ring = 25 * 1.7f;
  for (Vec2 q : square.points) EXPECT_GT(q.Length(), ring) << q.x << "," << q.y;
  for (Vec2 q : disc.points) {
    EXPECT_LT(q.Length(), ring);
    EXPECT_GT(q.Length(), dot);
  }
  // The right colour may sit in any of the three slots, so it is looked up through the index and
  // not read from colorA.
  auto right = [](const ColorAreaPointsData& c) {
    return c.accurateColorIndex == 0 ? c.colorA : c.accurateColorIndex == 1 ? c.colorB : c.colorC;
  };
  EXPECT_NEAR(right(square).r, 1.0f, 1e-3);
  EXPECT_NEAR(right(disc).b, 0xc4 / 255.0f, 1e-3);
  // Traced: the square's edge, the disc's edge and the dot's.
  EXPECT_NEAR(TotalLength(p.outlineSplines) + TotalLength(p.decorOutlineSplines),
              4 * 170.0 + 2 * 3.14159 * (ring + dot), 6.0);
  std::vector<ContentFault> faults;
  ContentCheck::CheckPicture(p, "test", faults);
  // The message after << is evaluated only when the check fails, so front() is not reached on an
  // empty list. The same holds for the other messages of this kind below.
  EXPECT_TRUE(faults.empty()) << faults.front().ToString();
}

TEST(SvgImporter, LimitsOnAreasAndOutlinesAndTheGalleryColour) {
  std::string body;
  for (int i = 0; i < 8; ++i) {
    // Seven characters and the closing zero fill the buffer exactly. Each channel must therefore
    // stay within two hex digits: for i from 0 to 7 red runs from 20 to 230, green from 200 down
    // to 60, and blue is cut by the remainder.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02x%02x%02x", 30 * i + 20, 200 - 20 * i, (97 * i) % 256);
    // A step of 12 with a width of 10 leaves gaps of 2, so no two rectangles share a border and
    // the eight shapes give eight separate outlines.
    body += "<rect x=\"" + std::to_string(i * 12) + "\" y=\"" + std::to_string(i * 5) +
            "\" width=\"10\" height=\"40\" fill=\"" + colour + "\"/>";
  }
  SvgImportOptions o;
  o.maxAreas = 3;
  o.maxOutlines = 2;
  o.gallery = true;
  SvgImportResult r = Import(Svg(body), o);
  EXPECT_EQ(r.picture.colorSplines.size(), 3u);
  EXPECT_EQ(r.picture.outlineSplines.size(), 2u);
  // 2 + 6 = 8: the limit on areas does not take outlines away, so the five shapes without an area
  // are still drawn.
  EXPECT_EQ(r.picture.decorOutlineSplines.size(), 6u);  // the rest stay as decoration lines
  for (const PictureSpline& s : r.picture.colorSplines) {
    // In a gallery picture the right colour is expected in the first slot, unlike in a level,
    // where the index has to be looked up.
    EXPECT_EQ(s.colorAreaPoints->accurateColorIndex, 0);
    ASSERT_TRUE(s.galleryAreaExtension.has_value());
  }
  // Each outline starts near where the one before ended.
  const PictureSpline& a = r.picture.outlineSplines[0];
  const PictureSpline& b = r.picture.outlineSplines[1];
  // A closed outline ends where it began, so its last listed point is not where the pencil stops.
  Vec3 end = a.closed ? a.points.front().position : a.points.back().position;
  double gap = (b.points.front().position - end).Length();
  // The second outline has to begin at whichever of its points lies nearest to that end; the small
  // allowance is for rounding.
  for (const SplinePoint& q : b.points) EXPECT_LE(gap, (q.position - end).Length() + 1e-3);
}

TEST(SvgImporter, WhatCannotBecomeALevelIsRefused) {
  struct Case {
    std::string svg, why;
  };
  std::string tiny;
  // Dark grey #111 counts as ink just as black does, so the second picture has shapes but no
  // colour. The third has only a stroke, and the strips of the fourth are 0.5 high, too thin to
  // leave an area.
  const std::vector<Case> cases = {
      {Svg(""), "no filled shapes"},
      {Svg("<rect width=\"10\" height=\"10\" fill=\"#000\"/><rect x=\"20\" width=\"10\" height=\"10\" fill=\"#111\"/>"),
       "nothing to colour"},
      {Svg("<rect width=\"100\" height=\"100\" fill=\"none\" stroke=\"red\"/>"), "nothing left to colour"},
      {Svg("<rect width=\"100\" height=\"0.5\" fill=\"red\"/><rect y=\"99.5\" width=\"100\" height=\"0.5\" fill=\"blue\"/>"),
       "nothing left to colour"},
  };
  for (const Case& c : cases) {
    std::string refusal;
    SvgImportOptions o;
    o.name = "refused";
    EXPECT_FALSE(SvgImporter::Import(Parse(c.svg), o, refusal).has_value()) << c.why;
    EXPECT_NE(refusal.find(c.why), std::string::npos) << refusal;
  }
}

// Numbers far beyond the page once threw out of the clipping library and ended the importer. A far
// point is drawn in along its course, a too-wide stroke narrowed, a page no number can span refused;
// every input that ever crashed the importer's fuzz target (fuzz/crashes/svg_import) is replayed.
TEST(SvgImporter, NumbersFarOffThePageAreDrawnInOrRefusedNeverThrown) {
  // These two halves alone make a valid picture, so whether a case is accepted depends on the far
  // shape or wide stroke added to them.
  const std::string squares = "<rect width=\"50\" height=\"100\" fill=\"#e63946\"/>"
                              "<rect x=\"50\" width=\"50\" height=\"100\" fill=\"#457b9d\"/>";
  struct Case {
    std::string name, svg;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"a stroke from a point at 1e80", Svg(squares + "<path d=\"M1e80,50 L50,50\" stroke=\"#000\" stroke-width=\"3\"/>"),
       true},
      {"a stroke 1e30 wide", Svg(squares + "<path d=\"M0,50 L100,50\" stroke=\"#000\" stroke-width=\"1e30\"/>"),
       false},
      {"shapes from -1e308 to 1e308 without a page",
       "<svg xmlns=\"http://www.w3.org/2000/svg\">" + squares +
           "<rect x=\"-1e308\" width=\"1e308\" height=\"10\" fill=\"#000\"/>"
           "<rect x=\"0\" width=\"1e308\" height=\"10\" fill=\"#000\"/></svg>",
       false},
  };
  SvgImportOptions o;
  o.name = "far";
  for (const Case& c : cases) {
    std::string refusal;
    std::optional<SvgImportResult> r;
    // Parse reports a failure of its own if it refuses the text, so all three cases must get
    // through the parser and be decided by the importer. After a throw r stays empty.
    EXPECT_NO_THROW(r = SvgImporter::Import(Parse(c.svg), o, refusal)) << c.name;
    EXPECT_EQ(r.has_value(), c.accepted) << c.name << ": " << refusal;
    // The far stroke still crosses the page: it is traced from the page's edge to its middle.
    if (c.accepted && r) {
      EXPECT_GE(TotalLength(r->picture.outlineSplines), 50.0) << c.name;
    }
  }
  // Another input put into this folder is replayed without a change here. If the folder is
  // missing, the iterator throws and the test fails instead of passing with nothing replayed.
  for (const auto& entry : std::filesystem::directory_iterator(DB_SOURCE_DIR "/fuzz/crashes/svg_import")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::optional<SvgDocument> doc = SvgDocument::Parse(text.str(), error);
    // Being refused by the parser is a good end for such an input; what matters is that nothing
    // throws.
    if (!doc) continue;
    std::string refusal;
    EXPECT_NO_THROW(SvgImporter::Import(*doc, o, refusal)) << entry.path();
  }
}

// Whatever colour an area has, the two wrong colours offered with it are far from it and from each other,
// and all three stay apart for players with protanopia, deuteranopia or tritanopia and get three names.
TEST(ColourLab, WrongColoursAreClearlyDifferentForEveryPlayer) {
  // Steps of 0.25 are exact in binary, so each loop really reaches 1.0: 5 × 5 × 5 = 125 colours,
  // each with three variants.
  for (double r = 0; r <= 1.0; r += 0.25)
    for (double g = 0; g <= 1.0; g += 0.25)
      for (double b = 0; b <= 1.0; b += 0.25) {
        const SvgColour right{r, g, b};
        for (unsigned variant = 0; variant < 3; ++variant) {
          std::array<SvgColour, 2> w = ColourLab::WrongColours(right, variant);
          EXPECT_GE(ColourLab::DeltaE(right, w[0]), ColourLab::kMinDistance);
          EXPECT_GE(ColourLab::DeltaE(right, w[1]), ColourLab::kMinDistance);
          EXPECT_GE(ColourLab::DeltaE(w[0], w[1]), ColourLab::kMinDistance);
          auto rgba = [](const SvgColour& c) {
            return Rgba{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1.0f};
          };
          const std::array<Rgba, 3> offered = {rgba(right), rgba(w[0]), rgba(w[1])};
          // An empty result means that no two of the three offered colours can be mixed up. All
          // three go in together, since a wrong colour may also resemble the other wrong one.
          auto confusion = ColourVision::FindConfusion(offered);
          EXPECT_FALSE(confusion) << ColourVision::Describe(offered, *confusion);
        }
      }
  // Black against white pins the scale to 100, which gives kMinDistance its meaning.
  EXPECT_NEAR(ColourLab::DeltaE({1, 1, 1}, {0, 0, 0}), 100.0, 0.1);
}

TEST(SvgImportCommand, WritesALevelTheGameReadsAndItsIcon) {
  namespace fs = std::filesystem;
  // The process number keeps test runs at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("db-import-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary and closes at the end of this statement, so the file is complete on
  // disk before the command reads it.
  std::ofstream(dir / "Two Boxes.svg") << Svg(R"s(<rect width="50" height="100" fill="#e63946" stroke="#000"/>
      <rect x="50" width="50" height="100" fill="#1982c4" stroke="#000"/>)s");
  SvgImportCommand c;
  c.input = (dir / "Two Boxes.svg").string();
  // Only the top folder exists so far; the command has to create content/levels and
  // content/sprites itself.
  c.output = (dir / "content/levels/boxes.json").string();
  std::ostringstream out, err;
  ASSERT_EQ(c.Run(out, err), 0) << err.str();
  EXPECT_NE(out.str().find("2 areas"), std::string::npos) << out.str();
  std::vector<ContentFault> faults = ContentCheck::CheckPictureFile(dir / "content/levels/boxes.json", "boxes.json");
  EXPECT_TRUE(faults.empty()) << faults.front().ToString();
  // The icon takes its name from the input, Two Boxes made lower case with an underscore, and not
  // from the output boxes.json. It goes into the sprites folder next to levels.
  EXPECT_TRUE(fs::is_regular_file(dir / "content/sprites/icon_two_boxes.svg"));
  std::string icon;
  {
    std::ifstream in(dir / "content/sprites/icon_two_boxes.svg");
    std::stringstream s;
    s << in.rdbuf();
    icon = s.str();
  }
  EXPECT_NE(icon.find("#e63946"), std::string::npos);

  std::ofstream(dir / "empty.svg") << Svg("");
  c.input = (dir / "empty.svg").string();
  // Fresh streams keep the first run's text out of the checks on the second.
  std::ostringstream out2, err2;
  EXPECT_EQ(c.Run(out2, err2), 1);
  EXPECT_NE(err2.str().find("refused: no filled shapes"), std::string::npos) << err2.str();
  const std::string refusedLine = err2.str();
  // A refusal is exactly one line, its newline included.
  EXPECT_EQ(std::count(refusedLine.begin(), refusedLine.end(), '\n'), 1) << refusedLine;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace db
