#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "outline/dot_line_generator.h"
#include "outline/ink_ribbon.h"
#include "outline/line_generator.h"
#include "platform/core/frame_loop.h"

namespace db {
namespace {

void ExpectNear(Vec3 got, Vec2 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_EQ(got.z, 0.0f);
}

// ---- ribbon ----

TEST(LineGenerator, SquareRibbonMitresEachCornerAndClosesAtWholeLength) {
  Mesh mesh;
  float length = -1.0f;
  std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  LineGenerator::CreateLineMeshFromPoints(mesh, square, 2.0f, length);
  EXPECT_FLOAT_EQ(length, 40.0f);
  ASSERT_EQ(mesh.vertexCount(), 10);
  ASSERT_EQ(mesh.uv().size(), 10u);
  ASSERT_EQ(mesh.triangles().size(), 24u);

  const float r = 2.0f * std::sqrt(2.0f);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("corner " + std::to_string(i));
    Vec2 corner = square[static_cast<std::size_t>(i)];
    Vec2 right = mesh.vertices()[2 * i].xy();
    Vec2 left = mesh.vertices()[2 * i + 1].xy();
    EXPECT_NEAR(Vec2::Distance(right, corner), r, 1e-4f);
    EXPECT_NEAR(Vec2::Distance(left, corner), r, 1e-4f);
    // Opposite sides of the corner, on the bisector: the corner is their midpoint.
    EXPECT_NEAR((right.x + left.x) / 2, corner.x, 1e-4f);
    EXPECT_NEAR((right.y + left.y) / 2, corner.y, 1e-4f);
    EXPECT_FLOAT_EQ(mesh.uv()[2 * i].x, 10.0f * static_cast<float>(i));
    EXPECT_EQ(mesh.uv()[2 * i].y, 0.0f);
    EXPECT_EQ(mesh.uv()[2 * i + 1].y, 1.0f);
  }
  // Travelling counter-clockwise, the right-hand side is the outside: (0,0) gets (-2,-2).
  ExpectNear(mesh.vertices()[0], {-2, -2});
  ExpectNear(mesh.vertices()[1], {2, 2});
  // Closing pair repeats pair 0 with u at the seam.
  EXPECT_EQ(mesh.vertices()[8], mesh.vertices()[0]);
  EXPECT_EQ(mesh.vertices()[9], mesh.vertices()[1]);
  EXPECT_EQ(mesh.uv()[8], Vec2(40.0f, 0.0f));
  EXPECT_EQ(mesh.uv()[9], Vec2(40.0f, 1.0f));
  const std::vector<std::uint32_t> lastQuad{6, 7, 8, 8, 7, 9};
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles().end() - 6, mesh.triangles().end()), lastQuad);
}

TEST(LineGenerator, OpenPolylineIsStillClosedBackToItsStart) {
  Mesh mesh;
  float length = 0.0f;
  LineGenerator::CreateLineMeshFromPoints(mesh, {{0, 0}, {3, 0}, {3, 4}}, 2.0f, length);
  EXPECT_FLOAT_EQ(length, 12.0f);
  ASSERT_EQ(mesh.vertexCount(), 8);
  EXPECT_FLOAT_EQ(mesh.uv()[2].x, 3.0f);
  EXPECT_FLOAT_EQ(mesh.uv()[4].x, 7.0f);
  EXPECT_FLOAT_EQ(mesh.uv()[6].x, 12.0f);
  // The quad of the last point runs to the closing pair, which sits on the first point.
  const std::vector<std::uint32_t> lastQuad{4, 5, 6, 6, 5, 7};
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.triangles().end() - 6, mesh.triangles().end()), lastQuad);
  EXPECT_EQ(mesh.vertices()[6], mesh.vertices()[0]);
}

TEST(LineGenerator, TextureLengthRoundsTheLoopToAWholeNumberTiesToEven) {
  struct Case {
    float halfLoop;  // a two-point path runs there and back: loop length = 2 × this
    float wantLength;
  };
  for (Case c : {Case{5.25f, 10.0f}, Case{5.75f, 12.0f}, Case{5.2f, 10.0f}, Case{0.2f, 0.0f}}) {
    SCOPED_TRACE(std::to_string(c.halfLoop));
    Mesh mesh;
    float length = -1.0f;
    LineGenerator::CreateLineMeshFromPoints(mesh, {{0, 0}, {c.halfLoop, 0}}, 2.0f, length);
    EXPECT_NEAR(length, c.wantLength, 1e-4f);
    const float scale = c.wantLength / (2.0f * c.halfLoop);
    EXPECT_NEAR(mesh.uv()[2].x, scale * c.halfLoop, 1e-5f);  // u of point 1 = s × D1
    // There and back turns straight round at both ends: the ribbon must still be finite, 2 each side.
    for (const Vec3& v : mesh.vertices()) {
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
      EXPECT_NEAR(std::abs(v.y), 2.0f, 1e-5f);
    }
  }
  EXPECT_EQ(LineGenerator::RoundHalfToEven(0.5f), 0);
  EXPECT_EQ(LineGenerator::RoundHalfToEven(1.5f), 2);
  EXPECT_EQ(LineGenerator::RoundHalfToEven(2.5f), 2);
  EXPECT_EQ(LineGenerator::RoundHalfToEven(2.5001f), 3);
}

TEST(LineGenerator, RepeatedPointAndDegenerateInputStayFinite) {
  Mesh mesh;
  float length = 0.0f;
  LineGenerator::CreateLineMeshFromPoints(mesh, {{0, 0}, {4, 0}, {4, 0}, {4, 4}}, 1.0f, length);
  for (const Vec3& v : mesh.vertices()) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));

  for (const std::vector<Vec2>& pts : {std::vector<Vec2>{{1, 1}}, std::vector<Vec2>{{1, 1}, {1, 1}}}) {
    LineGenerator::CreateLineMeshFromPoints(mesh, pts, 1.0f, length);
    EXPECT_EQ(mesh.vertexCount(), 0);
    EXPECT_EQ(length, 0.0f);
  }
}

TEST(LineGenerator, GenerateInstallsAFreshMeshInTheSlot) {
  FrameLoop loop;
  GameObject* obj = loop.scene().CreateObject("ribbon");
  auto* filter = obj->AddComponent<MeshFilter>();
  auto* gen = obj->AddComponent<LineGenerator>();
  gen->points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  MeshPtr first = gen->Generate();
  EXPECT_EQ(filter->mesh, first);
  EXPECT_EQ(first->vertexCount(), 10);
  // Half-width 2: the first corner's right vertex is 2√2 out.
  ExpectNear(first->vertices()[0], {-2, -2});
  MeshPtr second = gen->Generate();
  EXPECT_NE(first, second);
  EXPECT_EQ(filter->mesh, second);
}

// ---- dots ----

std::vector<Vec2> DotCentres(const Mesh& mesh) {
  std::vector<Vec2> out;
  for (std::size_t k = 0; k + 3 < mesh.vertices().size(); k += 4)
    out.push_back((mesh.vertices()[k].xy() + mesh.vertices()[k + 3].xy()) / 2.0f);
  return out;
}

// ---- the ink's soft-edged ribbon ----

TEST(InkRibbon, SolidBandBetweenTwoFadesWithTheRevealCoordinateByDistance) {
  Mesh mesh("ink");
  const std::vector<Vec2> pts = {{0, 0}, {10, 0}, {10, 30}};
  InkRibbon::Build(mesh, pts, 3.0f, 0.4f);
  ASSERT_EQ(mesh.vertices().size(), 12u);
  ASSERT_EQ(mesh.colors().size(), 12u);
  EXPECT_EQ(mesh.triangles().size(), 2u * 18u);
  // At the start, across the ribbon: clear at 1.7 right, solid at 1.3 right, solid at 1.3 left, clear
  // at 1.7 left (right of travel along +x is -y).
  const float across[4] = {-1.7f, -1.3f, 1.3f, 1.7f};
  const float alpha[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  for (int k = 0; k < 4; ++k) {
    ExpectNear(mesh.vertices()[static_cast<std::size_t>(k)], {0.0f, across[k]});
    EXPECT_EQ(mesh.colors()[static_cast<std::size_t>(k)].a, alpha[k]);
  }
  // u is the share of the length: 0, 10/40, 1.
  EXPECT_FLOAT_EQ(mesh.uv()[0].x, 0.0f);
  EXPECT_FLOAT_EQ(mesh.uv()[4].x, 0.25f);
  EXPECT_FLOAT_EQ(mesh.uv()[8].x, 1.0f);
  // The corner is mitred: its solid edges lie 1.3 from both legs, on the bisector.
  ExpectNear(mesh.vertices()[5], {10.0f + 1.3f, -1.3f}, 1e-3f);
  ExpectNear(mesh.vertices()[6], {10.0f - 1.3f, 1.3f}, 1e-3f);
}

TEST(InkRibbon, SharpTurnsAreCutBackAndDegenerateInputGivesNothing) {
  Mesh mesh("ink");
  // A turn back on itself: the miter is held to twice the half-width instead of running off.
  InkRibbon::Build(mesh, std::vector<Vec2>{{0, 0}, {10, 0}, {0, 0.5f}}, 2.0f, 0.0f);
  ASSERT_EQ(mesh.vertices().size(), 12u);
  for (const Vec3& v : mesh.vertices()) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_LE(Vec2::Distance(v.xy(), {10.0f, 0.0f}), 10.0f + 2.0f * InkRibbon::kMiterLimit);
  }
  for (const std::vector<Vec2>& pts : {std::vector<Vec2>{}, std::vector<Vec2>{{1, 1}}, std::vector<Vec2>{{1, 1}, {1, 1}}}) {
    InkRibbon::Build(mesh, pts, 3.0f, 0.3f);
    EXPECT_TRUE(mesh.vertices().empty());
    EXPECT_TRUE(mesh.triangles().empty());
  }
}

TEST(DotLineGenerator, DotsSitAtEveryStepAlongThePathAndNoneAtTheStart) {
  struct Case {
    std::string name;
    std::vector<Vec2> points;
    int count;
    float step;
    std::vector<Vec2> centres;  // emitted dots; the rest of the quads must be zero
  };
  const std::vector<Case> cases = {
      {"StraightTwentyInThree", {{0, 0}, {20, 0}}, 3, 20.0f / 3.0f, {{20.0f / 3, 0}, {40.0f / 3, 0}, {20, 0}}},
      // The dot after the corner is 3 along the next segment (carried along the path), not 4 from (4,0).
      {"CornerBetweenDots", {{0, 0}, {5, 0}, {5, 10}}, 3, 4.0f, {{4, 0}, {5, 3}, {5, 7}}},
      {"StepCrossesSeveralSegments", {{0, 0}, {1, 0}, {1, 1}, {1, 5}}, 1, 3.0f, {{1, 2}}},
      {"StepCrossesAShortSegment", {{0, 0}, {1, 0}, {1, 0.5f}, {5, 0.5f}}, 1, 2.0f, {{1.5f, 0.5f}}},
      {"PathShorterThanCountSteps", {{0, 0}, {10, 0}}, 5, 3.0f, {{3, 0}, {6, 0}, {9, 0}, {10, 0}}},
      // A step that ends exactly on the last point stays on the segment; only the next one finishes,
      // and it too puts a dot there.
      {"StepEndingExactlyOnTheLastPoint", {{0, 0}, {10, 0}}, 3, 5.0f, {{5, 0}, {10, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh;
    DotLineGenerator::BuildDots(mesh, c.points, c.count, c.step, 2.0f);
    ASSERT_EQ(mesh.vertexCount(), 4 * c.count);
    ASSERT_EQ(mesh.triangles().size(), static_cast<std::size_t>(6 * c.count));
    std::vector<Vec2> centres = DotCentres(mesh);
    for (std::size_t k = 0; k < c.centres.size(); ++k) {
      SCOPED_TRACE("dot " + std::to_string(k));
      EXPECT_NEAR(centres[k].x, c.centres[k].x, 1e-4f);
      EXPECT_NEAR(centres[k].y, c.centres[k].y, 1e-4f);
    }
    for (std::size_t k = c.centres.size(); k < static_cast<std::size_t>(c.count); ++k) {
      for (int j = 0; j < 4; ++j) EXPECT_EQ(mesh.vertices()[4 * k + j], Vec3{});
      for (int j = 0; j < 6; ++j) EXPECT_EQ(mesh.triangles()[6 * k + j], 0u);
    }
  }
}

TEST(DotLineGenerator, QuadLayoutAroundEachCentre) {
  Mesh mesh;
  DotLineGenerator::BuildDots(mesh, {{0, 0}, {0, 10}}, 2, 5.0f, 1.5f);
  ASSERT_EQ(mesh.vertexCount(), 8);
  const std::vector<Vec2> offsets{{-1.5f, -1.5f}, {-1.5f, 1.5f}, {1.5f, -1.5f}, {1.5f, 1.5f}};
  const std::vector<Vec2> uvs{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int k = 0; k < 2; ++k) {
    Vec2 centre{0, 5.0f * static_cast<float>(k + 1)};
    for (int j = 0; j < 4; ++j) {
      ExpectNear(mesh.vertices()[4 * k + j], centre + offsets[j]);
      EXPECT_EQ(mesh.uv()[4 * k + j], uvs[j]);
    }
  }
  const std::vector<std::uint32_t> tris{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  EXPECT_EQ(mesh.triangles(), tris);
}

TEST(DotLineGenerator, InputTheStrokeNeverSendsGivesAnEmptyMesh) {
  Mesh mesh;
  DotLineGenerator::BuildDots(mesh, {{0, 0}}, 3, 1.0f, 2.0f);
  EXPECT_EQ(mesh.vertexCount(), 0);
  DotLineGenerator::BuildDots(mesh, {{0, 0}, {5, 0}}, 0, 1.0f, 2.0f);
  EXPECT_EQ(mesh.vertexCount(), 0);
  DotLineGenerator::BuildDots(mesh, {{0, 0}, {5, 0}}, 3, 0.0f, 2.0f);  // would never finish walking
  EXPECT_EQ(mesh.vertexCount(), 0);
  // A path of no length puts its one dot on the last point.
  DotLineGenerator::BuildDots(mesh, {{2, 2}, {2, 2}}, 1, 0.5f, 1.0f);
  ASSERT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(DotCentres(mesh)[0], Vec2(2, 2));
}

TEST(DotLineGenerator, GenerateUsesItsRadiusAndReplacesTheSlotMesh) {
  FrameLoop loop;
  GameObject* obj = loop.scene().CreateObject("dots");
  auto* filter = obj->AddComponent<MeshFilter>();
  auto* gen = obj->AddComponent<DotLineGenerator>();
  EXPECT_EQ(gen->radius, 2.0f);
  EXPECT_EQ(gen->padding, 8.0f);
  MeshPtr a = gen->Generate({{0, 0}, {20, 0}}, 3, 20.0f / 3.0f);
  EXPECT_EQ(filter->mesh, a);
  ExpectNear(a->vertices()[0], {20.0f / 3 - 2, -2});
  MeshPtr b = gen->Generate({{0, 0}, {20, 0}}, 3, 20.0f / 3.0f);
  EXPECT_NE(a, b);
  EXPECT_EQ(filter->mesh, b);
}

}  // namespace
}  // namespace db
