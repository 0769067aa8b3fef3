/*
 * Drives one paintable area through its whole life against a device that records its calls. The
 * tests build the area from a prefab, initialise it from polygons, stroke it, step frames by hand,
 * and then read its public fields and the recorded calls. A stroke does two things at once: it
 * removes nearby coverage points, and it adds segments that grow frame by frame in a live mesh
 * until they are baked into the paint texture. The screen size, the current device and the
 * materials are shared state, so the fixture sets them before an area exists.
 */
#include "colour/color_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "colour/colour_prefabs.h"
#include "colour/polygon_gen.h"
#include "colour/triangulator.h"
#include "platform/core/device.h"
#include "platform/core/tween.h"

namespace db {
namespace {

// Clockwise rectangle from (x, y) of w × h.
std::vector<Vec2> Rect(float x, float y, float w, float h) { return {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}}; }

class AreaTest : public ::testing::Test {
 protected:
  // The device has to be current before an area is initialised, because initialising already
  // clears a texture through it. The fixed seed makes the random picks repeat from run to run.
  void SetUp() override {
    Screen::SetResolution(1080, 1920);  // 10 texels per world unit
    RenderDevice::SetCurrent(&device);
    Random::Seed(1);
    assets = MakeColourAssets(nullptr, nullptr);
    RegisterColourPrefabs(scene, assets);
  }
  // Takes the global pointer back before the fixture's own device is destroyed, so nothing can
  // reach the dead object through it.
  void TearDown() override { RenderDevice::SetCurrent(nullptr); }

  ColorArea* NewArea() { return scene.Instantiate(kColorAreaPrefab)->GetComponent<ColorArea>(); }
  ColorArea* NewArea(const std::vector<Vec2>& polygon, bool useBound = false) {
    ColorArea* a = NewArea();
    a->Initialize(polygon, useBound);
    return a;
  }
  // One frame of `dt` seconds in the frame loop's order (no clamping, so a 1 s frame is possible).
  void Frame(float dt) {
    // The clock moves first, so the phases that follow run with this frame's dt already in place.
    scene.time().Advance(dt);
    scene.RunUpdate();
    scene.RunRoutines();
    scene.RunTweens();
    scene.RunLateUpdate();
    scene.EndFrame();
  }
  // Counts by target identity: a mesh drawn into another texture is ignored. The count covers the
  // calls recorded since the device was last reset.
  int BakesInto(const ColorArea* a) const {
    int n = 0;
    for (const auto& c : device.calls())
      if (c.kind == RecordingRenderDevice::CallKind::DrawMesh && c.target == a->renderTexture.get()) ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the device goes before the scene and the areas
  // still in it. That is why TearDown must already have cleared the current device.
  Scene scene;
  RecordingRenderDevice device;
  ColourAssets assets;
};

// ---------------------------------------------------------------------------------------------------
// Set-up

TEST_F(AreaTest, SeveralPolygonsShareOneMeshWithOffsetIndicesAndOneBox) {
  const auto ten = polygen::Round(10, 5.0f, {0.0f, 0.0f});
  const auto six = polygen::Round(6, 3.0f, {20.0f, 4.0f});
  ColorArea* a = NewArea();
  a->Initialize(std::vector<std::vector<Vec2>>{ten, six}, false);

  ASSERT_TRUE(a->mesh);
  EXPECT_EQ(a->mesh->vertexCount(), 16);
  std::vector<int> first, second;
  Triangulate::Execute(ten, first);
  Triangulate::Execute(six, second);
  std::vector<std::uint32_t> expected(first.begin(), first.end());
  // The triangulator numbers each polygon's points from 0, while the second polygon's vertices
  // start at slot 10 of the shared mesh. Its index 0 therefore becomes 10.
  for (int i : second) expected.push_back(static_cast<std::uint32_t>(i + 10));
  EXPECT_EQ(a->mesh->triangles(), expected);

  // The box spans both parts: x from -5 to 23, y from the lower circle's -5 to the upper one's 5 (or 7).
  float minY = 1e9f, maxY = -1e9f;
  // The height is measured from the points themselves, since a polygon with few corners need not
  // reach its full radius in y: a hexagon of radius 3 may stop at about 2.6 from its centre.
  for (const auto* poly : {&ten, &six})
    for (Vec2 p : *poly) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  // 23 - (-5) = 28 wide, with the middle at (-5 + 23) / 2 = 9.
  EXPECT_FLOAT_EQ(a->size.x, 28.0f);
  EXPECT_FLOAT_EQ(a->size.y, maxY - minY);
  EXPECT_FLOAT_EQ(a->center.x, 9.0f);
  EXPECT_FLOAT_EQ(a->center.y, (minY + maxY) * 0.5f);

  // Texture coordinates map the box onto the unit square.
  const auto& v = a->mesh->vertices();
  const auto& uv = a->mesh->uv();
  for (int i = 0; i < 16; ++i) {
    // The left edge x = -5 gives 0 and the right edge x = 23 gives 28 / 28 = 1, so both polygons
    // share one texture without overlapping in it.
    EXPECT_NEAR(uv[i].x, (v[i].x + 5.0f) / 28.0f, 1e-6f);
    EXPECT_NEAR(uv[i].y, (v[i].y - minY) / (maxY - minY), 1e-6f);
  }
  EXPECT_TRUE(a->mesh->isDynamic());
}

TEST_F(AreaTest, MeshesGoIntoTheTemplatesSlots) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  // Area and pattern draw the very same mesh object, while the growing scribble has a mesh of its
  // own that can be rebuilt without touching the outline.
  EXPECT_EQ(a->meshRenderer->meshFilter()->mesh, a->mesh);
  EXPECT_EQ(a->patternRenderer->meshFilter()->mesh, a->mesh);
  EXPECT_EQ(a->tempDrawMeshRenderer->meshFilter()->mesh, a->tempDrawMesh);
  EXPECT_TRUE(a->tempDrawMesh->isDynamic());
  EXPECT_TRUE(a->snapDrawMesh->isDynamic());
  // Initialize supplies no coverage points; they arrive separately through SetAreaPoints.
  EXPECT_TRUE(a->cachedAreaPoints.empty());
  EXPECT_TRUE(a->runtimeAreaPoints.empty());
  // The paint texture is white and bound to the shared area material.
  Rgba clear;
  ASSERT_TRUE(device.LastClearColour(a->renderTexture.get(), clear));
  EXPECT_EQ(clear, (Rgba{1, 1, 1, 1}));
  EXPECT_EQ(assets.colorMaterial->mainTexture(), a->renderTexture);
  EXPECT_EQ(device.activeRenderTarget(), nullptr);  // the screen is active again
}

TEST_F(AreaTest, PaintTextureSizeFollowsTheBoxAndTheScreen) {
  struct Case {
    Vec2 box;
    int screenHeight;
    int w, h;
  };
  // Each axis goes through the same steps by itself: world size times screen height / 192 gives
  // texels, these are rounded up to a power of two, and the result is held between 64 and 512. For
  // 40 units at height 1920 that is 400, then 512; at height 960 it is 200, then 256.
  const Case cases[] = {
      {{40, 10}, 1920, 512, 128},   // 400 -> 512, 100 -> 128
      {{5, 3}, 1920, 64, 64},       // 50 -> 64, 30 -> 32 -> 64
      {{100, 60}, 1920, 512, 512},  // 1000 -> 1024 -> 512, 600 -> 1024 -> 512
      {{40, 0.01f}, 1920, 512, 64}, // a box tiny in one axis still gets 64 texels in it
      {{40, 10}, 960, 256, 64},     // half the screen: 200 -> 256, 50 -> 64
      {{12.8f, 25.6f}, 1920, 128, 256},  // exactly a power of two stays
  };
  for (const Case& c : cases) {
    Screen::SetResolution(1080, c.screenHeight);
    // The resolution has to be set before this line, because the texture is sized during
    // initialisation. The corner at (3, -7) shows that the box's size counts and not its position.
    ColorArea* a = NewArea(Rect(3, -7, c.box.x, c.box.y));
    EXPECT_EQ(a->renderTexture->width(), c.w) << c.box.x << " x " << c.box.y << " @" << c.screenHeight;
    EXPECT_EQ(a->renderTexture->height(), c.h) << c.box.x << " x " << c.box.y << " @" << c.screenHeight;
    EXPECT_TRUE(a->renderTexture->IsCreated());
  }
  // Inputs that would not survive a plain conversion to int still give a usable size: zero ends at
  // the lower limit, while a huge value and NaN end at the upper one.
  EXPECT_EQ(ColorArea::TextureSizeFor(0.0f, 1920), 64);
  EXPECT_EQ(ColorArea::TextureSizeFor(1e30f, 1920), 512);
  EXPECT_EQ(ColorArea::TextureSizeFor(std::nanf(""), 1920), 512);
}

TEST_F(AreaTest, LayerOrderStacksAreaPatternAndScribbles) {
  ColorArea* a = NewArea(Rect(0, 0, 10, 10));
  // One area takes three consecutive orders, here -100, -99 and -98. Areas that must not
  // interleave therefore need base orders at least 3 apart.
  a->SetLayerOrder(-100);
  EXPECT_EQ(a->meshRenderer->sortingOrder, -100);
  EXPECT_EQ(a->patternRenderer->sortingOrder, -99);
  EXPECT_EQ(a->tempDrawMeshRenderer->sortingOrder, -98);
}

TEST_F(AreaTest, MaskSwitchSwapsTheAreaMaterial) {
  ColorArea* a = NewArea(Rect(0, 0, 10, 10));
  // The renderer is pointed at another shared material, and colorMaterial itself stays as it is
  // for the other areas that use it.
  a->SetAsColorDrawMask(true);
  EXPECT_EQ(a->meshRenderer->sharedMaterial(), assets.colorStencilMaskMaterial);
  a->SetAsColorDrawMask(false);
  EXPECT_EQ(a->meshRenderer->sharedMaterial(), assets.colorMaterial);
}

TEST_F(AreaTest, PatternTilesByTheBoxAndPulsesFromZero) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  const int alpha = a->shaderId_Alpha, st = a->shaderId_MainTex_ST;
  const MaterialPtr& pattern = assets.patternMaterial;
  EXPECT_FALSE(a->patternRenderer->gameObject()->activeSelf());  // the template starts it hidden

  a->SetPatternEnabled(true);
  EXPECT_TRUE(a->patternRenderer->gameObject()->activeSelf());
  // One tile covers 5 world units: 40 / 5 = 8 across and 20 / 5 = 4 up, with no offset.
  EXPECT_EQ(pattern->GetVector(st), (Vec4{8, 4, 0, 0}));
  // The fallback of -1 tells a property that was never written from one that was set to 0.
  EXPECT_EQ(pattern->GetFloat(alpha, -1.0f), 0.0f);
  // 30 frames make 0.5 s, with the alpha still rising. The 45 frames further down bring the total
  // to 1.25 s, after the turn.
  for (int i = 0; i < 30; ++i) Frame(1.0f / 60.0f);
  const float halfway = pattern->GetFloat(alpha);
  EXPECT_GT(halfway, 0.5f);
  EXPECT_LT(halfway, 1.0f);
  for (int i = 0; i < 45; ++i) Frame(1.0f / 60.0f);  // past the top: on the way back down
  EXPECT_LT(pattern->GetFloat(alpha), 1.0f);
  EXPECT_GT(pattern->GetFloat(alpha), 0.0f);

  // Calling it again restarts the pulse from 0, with only one tween running.
  a->SetPatternEnabled(true);
  // The old tween has to go before the new one starts. Otherwise two would write the same alpha,
  // the count would be 2, and the value could jump instead of climbing from 0.
  EXPECT_EQ(pattern->GetFloat(alpha), 0.0f);
  EXPECT_EQ(scene.tweens().Count(), 1u);
  for (int i = 0; i < 3; ++i) Frame(1.0f / 60.0f);
  EXPECT_GT(pattern->GetFloat(alpha), 0.0f);
  EXPECT_LT(pattern->GetFloat(alpha), 0.2f);

  // Hiding stops the pulse and binds the area's own paint texture to its renderer.
  a->SetPatternEnabled(false);
  EXPECT_FALSE(a->patternRenderer->gameObject()->activeSelf());
  EXPECT_FALSE(scene.tweens().IsTweening(pattern.get()));
  // The shared material can name just one area's texture as its main texture. The property block
  // belongs to this renderer, so this area shows its own paint whichever area was initialised
  // last.
  EXPECT_EQ(a->meshRenderer->propertyBlock().GetTexture(a->shaderId_MainTex), a->renderTexture);
}

TEST_F(AreaTest, PatternWithoutMaterialIsLeftAlone) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  // Without a material there is no alpha to pulse, so both calls return without effect. Even the
  // texture binding that normally comes with hiding is skipped, which leaves the property block
  // empty.
  a->patternRenderer->SetSharedMaterial(nullptr);
  a->SetPatternEnabled(true);
  EXPECT_FALSE(a->patternRenderer->gameObject()->activeSelf());
  EXPECT_EQ(scene.tweens().Count(), 0u);
  a->SetPatternEnabled(false);
  EXPECT_TRUE(a->meshRenderer->propertyBlock().empty());
}

TEST_F(AreaTest, RandomAreaPointNeverPicksTheLastPoint) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  const std::vector<Vec2> three = {{1, 1}, {2, 2}, {3, 3}};
  a->SetAreaPoints(three);
  std::set<float> seen;
  // With three points the pick falls on index 0 or 1. Over 200 picks both are practically certain
  // to turn up, so the set comparison catches a missing point as well as a forbidden one.
  for (int i = 0; i < 200; ++i) seen.insert(a->GetRandomAreaPoint().x);
  EXPECT_EQ(seen, (std::set<float>{1.0f, 2.0f}));

  // Leaving out the last of one point would leave no choice, so a single point is returned as it
  // is.
  a->SetAreaPoints(std::vector<Vec2>{{7, 8}});
  EXPECT_EQ(a->GetRandomAreaPoint(), (Vec2{7, 8}));
  a->SetAreaPoints(std::vector<Vec2>{});
  EXPECT_EQ(a->GetRandomAreaPoint(), a->center);  // nothing to pick from
}

TEST_F(AreaTest, BoundIsBuiltOnlyWhenAskedWithOneSimplifiedPathPerPolygon) {
  EXPECT_FALSE(NewArea(Rect(0, 0, 10, 10), false)->polygonCollider2D);

  // Points 0.3 off the straight edges are simplified away (tolerance 1); the corners stay.
  const std::vector<Vec2> wobbly = {{0, 0}, {0.3f, 5}, {0, 10}, {5, 9.7f}, {10, 10}, {9.7f, 5}, {10, 0}, {5, 0.3f}};
  ColorArea* a = NewArea();
  a->Initialize(std::vector<std::vector<Vec2>>{wobbly, Rect(20, 0, 5, 5)}, true);
  ASSERT_TRUE(a->polygonCollider2D);
  EXPECT_EQ(a->polygonCollider2D->pathCount(), 2);
  // The three far corners, and the run's first and last points (the path is simplified as an open run).
  EXPECT_EQ(a->polygonCollider2D->GetPath(0),
            (std::vector<Vec2>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0.3f}}));
  // A plain rectangle keeps its four corners. Taken as a run from (20, 0) to (25, 0), both upper
  // corners lie 5 away, and once one has split the run the other is still about 3.5 from its
  // chord.
  EXPECT_EQ(a->polygonCollider2D->GetPath(1).size(), 4u);
  EXPECT_EQ(a->polygonCollider2D->ClosestPoint({4, 4}), (Vec2{4, 4}));
  // The point (22, 8) is 3 above the second part's top edge but 12 from the first part, so the
  // result has to come from the second path.
  EXPECT_NEAR(a->polygonCollider2D->ClosestPoint({22, 8}).y, 5.0f, 1e-5f);

  // Building again reuses the one collider.
  a->Initialize(Rect(0, 0, 10, 10), true);
  // The count drops from 2 to 1, so no path of the earlier shape remains to answer queries.
  EXPECT_EQ(a->polygonCollider2D->pathCount(), 1);
  int colliders = 0;
  // The components are counted because the area's own pointer would look the same if a second
  // collider had been added beside it.
  for (const auto& c : a->gameObject()->components())
    if (dynamic_cast<PolygonCollider2D*>(c.get())) ++colliders;
  EXPECT_EQ(colliders, 1);
}

TEST_F(AreaTest, ResetStateKeepsReachedPointsAndSetAreaPointsRestoresThem) {
  ColorArea* a = NewArea(Rect(0, 0, 100, 100));
  const std::vector<Vec2> points = {{10, 10}, {50, 50}, {90, 90}};
  a->SetAreaPoints(points);
  // The stroke passes straight through (10, 10), while the next point is some 55 units away, so
  // exactly one of the three is consumed.
  a->Draw({8, 10}, {12, 10});
  ASSERT_EQ(a->runtimeAreaPoints.size(), 2u);
  a->Fill();
  // Forgets the clears made by Initialize and Fill, so that the white clear found below can only
  // come from ResetState.
  device.Reset();

  a->ResetState();
  EXPECT_FALSE(a->isFilled);
  EXPECT_FALSE(a->isCompleted);
  EXPECT_EQ(a->drawLength, 0.0f);
  EXPECT_TRUE(a->tempDrawSegments.empty());
  // The consumed point does not come back: a reset wipes the paint but not the coverage progress.
  // A full restart also needs SetAreaPoints, which refills the pending list.
  EXPECT_EQ(a->runtimeAreaPoints.size(), 2u);
  Rgba clear;
  ASSERT_TRUE(device.LastClearColour(a->renderTexture.get(), clear));
  EXPECT_EQ(clear, (Rgba{1, 1, 1, 1}));

  a->SetAreaPoints(points);
  EXPECT_EQ(a->runtimeAreaPoints.size(), 3u);
  EXPECT_EQ(a->cachedAreaPoints, points);
}

TEST_F(AreaTest, DestructionReturnsThePaintTextureAndEmptiesEverything) {
  // The counter is shared by the whole process, so the test compares with a starting value instead
  // of expecting 0.
  const int before = RenderTexture::liveTemporaryCount();
  ColorArea* a = NewArea(Rect(0, 0, 40, 10));
  EXPECT_EQ(RenderTexture::liveTemporaryCount(), before + 1);
  // Building again hands the first texture back before taking the next.
  a->Initialize(Rect(0, 0, 40, 10), false);
  EXPECT_EQ(RenderTexture::liveTemporaryCount(), before + 1);

  a->SetAreaPoints(std::vector<Vec2>{{1, 1}});
  a->Draw({0, 0}, {3, 0});
  Frame(1.0f / 60.0f);
  // These handles keep the meshes readable after the destruction below. From then on the pointer a
  // dangles and must not be used.
  MeshPtr mesh = a->mesh, live = a->tempDrawMesh;
  ASSERT_GT(live->vertexCount(), 0);
  scene.DestroyImmediate(a->gameObject());
  EXPECT_EQ(RenderTexture::liveTemporaryCount(), before);
  EXPECT_EQ(mesh->vertexCount(), 0);
  EXPECT_EQ(live->vertexCount(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Painting

TEST_F(AreaTest, StrokesAreCutIntoEqualPiecesOfAtMostTwoUnits) {
  struct Case {
    float length;
    int pieces;
  };
  // The number of pieces is the length divided by 2, rounded down, plus 1. So 5.0 gives 3 pieces
  // of 1.67, and 2.0 already gives 2 pieces of 1.0. A zero-length stroke still leaves one piece.
  const Case cases[] = {{5.0f, 3}, {1.9f, 1}, {2.0f, 2}, {0.0f, 1}, {0.1f, 1}, {4.2f, 3}};
  for (const Case& c : cases) {
    ColorArea* a = NewArea(Rect(0, 0, 100, 100));
    const Vec2 from{10, 10};
    // The 3-4-5 triangle gives the exact unit direction (0.6, 0.8), whose left-hand normal is
    // (-0.8, 0.6).
    const Vec2 dir = Vec2{3, 4} / 5.0f;
    a->Draw(from, from + dir * c.length);
    ASSERT_EQ(static_cast<int>(a->tempDrawSegments.size()), c.pieces) << c.length;
    const float piece = c.length / static_cast<float>(c.pieces);
    for (int i = 0; i < c.pieces; ++i) {
      const auto& s = a->tempDrawSegments[static_cast<std::size_t>(i)];
      EXPECT_NEAR(Vec2::Distance(s.p1, from), piece * static_cast<float>(i), 1e-5f) << c.length;
      EXPECT_NEAR(Vec2::Distance(s.p1, s.p2), piece, 1e-5f) << c.length;
      EXPECT_EQ(s.t, 0.0f);
      if (c.length > 0.0f) {
        EXPECT_NEAR(s.direction.x, 0.6f, 1e-5f);
        EXPECT_NEAR(s.normal.x, -0.8f, 1e-5f);
        EXPECT_NEAR(s.normal.y, 0.6f, 1e-5f);
      } else {
        EXPECT_EQ(s.direction, (Vec2{0, 0}));  // a dab without direction collapses to nothing
      }
    }
    EXPECT_NEAR(a->drawLength, c.length, 1e-5f);
  }
}

TEST_F(AreaTest, CoveragePointsNearerThanSevenToTheStrokeAreConsumed) {
  // Stroke from (0, 0) to (10, 0).
  struct Case {
    const char* name;
    Vec2 point;
    bool consumed;
  };
  const Case cases[] = {
      {"exactly 7.0 beside it stays", {5, 7}, false},
      {"6.99 beside it", {5, 6.99f}, true},
      {"beyond the end, measured to the end", {16.99f, 0}, true},
      {"7 beyond the end stays", {17, 0}, false},
      {"before the start, measured to the start", {-6.99f, 0}, true},
      {"off the start's corner: 7.16 from the start though 6.5 from the line", {-3, 6.5f}, false},
  };
  for (const Case& c : cases) {
    ColorArea* a = NewArea(Rect(-50, -50, 100, 100));
    // The second point lies 50 units from the stroke's end and always stays. It keeps the area
    // from completing, so the remaining count of 1 or 2 depends on the case's point alone.
    a->SetAreaPoints(std::vector<Vec2>{c.point, {40, 40}});
    a->Draw({0, 0}, {10, 0});
    EXPECT_EQ(a->runtimeAreaPoints.size(), c.consumed ? 1u : 2u) << c.name;
  }
}

// A reached point is replaced by the last pending one, and that one must be tested in the same stroke.
TEST_F(AreaTest, EveryReachedPointGoesEvenWhenItWasMovedIntoAFreedSlot) {
  // Stroke from (0, 0) to (10, 0); N are within reach, F is not.
  const Vec2 N1{1, 1}, N2{5, -2}, N3{9, 3}, F{5, 30};
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::vector<Vec2> left;
    bool completed;
  };
  // In the first case N1 leaves slot 0 and N2 moves in from the end, giving {N2, F}. Slot 0 is
  // tested again, N2 goes too, and F is left. Stepping on to slot 1 straight after a removal would
  // let N2 survive.
  const Case cases[] = {
      {"first and last reached", {N1, F, N2}, {F}, false},
      {"a run of reached points", {N1, N2, F, N3}, {F}, false},
      {"all reached", {N1, N2, N3}, {}, true},
  };
  for (const Case& c : cases) {
    ColorArea* a = NewArea(Rect(-50, -50, 100, 100));
    a->SetAreaPoints(c.points);
    a->Draw({0, 0}, {10, 0});
    EXPECT_EQ(a->runtimeAreaPoints, c.left) << c.name;
    EXPECT_EQ(a->isCompleted, c.completed) << c.name;
  }
}

// A full-grown segment is replaced by the last live one, which must still grow in that frame; a full-grown
// one moved into the slot is baked in that frame as well.
TEST_F(AreaTest, SegmentMovedIntoABakedSlotIsHandledInTheSameFrame) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  // Slot 0 is full-grown, and so is segment 4, which replaces it; both are baked before segment 3
  // lands there and grows. Segment 1 grows in place and segment 2 is baked, which leaves segments
  // 3 and 1.
  const float ts[] = {1.0f, 0.0f, 1.0f, 0.5f, 1.0f};
  for (int i = 0; i < 5; ++i) {
    const Vec2 p{static_cast<float>(i), 5};
    a->tempDrawSegments.push_back({p, p + Vec2{1, 0}, {1, 0}, {0, 1}, ts[i]});
  }
  // Growth is 1.5 per second, so 0.1 s adds 0.15.
  Frame(0.1f);  // growth 0.15
  ASSERT_EQ(a->tempDrawSegments.size(), 2u);
  std::vector<std::pair<float, float>> live;  // (which segment, its t)
  for (const auto& s : a->tempDrawSegments) live.emplace_back(s.p1.x, s.t);
  // Filling freed slots from the end changes the order, so the survivors are sorted by their start
  // x, which identifies them.
  std::sort(live.begin(), live.end());
  EXPECT_EQ(live[0].first, 1.0f);
  EXPECT_NEAR(live[0].second, 0.15f, 1e-6f);
  EXPECT_EQ(live[1].first, 3.0f);
  EXPECT_NEAR(live[1].second, 0.65f, 1e-6f);
  EXPECT_EQ(a->tempDrawMesh->vertexCount(), 16);

  // Segments that finish in the same frame share one draw call: 3 segments of 8 vertices make the
  // 24 checked below.
  ASSERT_EQ(BakesInto(a), 1);
  const RecordingRenderDevice::Call* bake = nullptr;
  for (const auto& c : device.calls())
    if (c.kind == RecordingRenderDevice::CallKind::DrawMesh) bake = &c;
  ASSERT_TRUE(bake);
  EXPECT_EQ(bake->mesh->vertexCount(), 24);  // the three full-grown segments
}

TEST(SegmentDistance, EndsAndFootAndZeroLength) {
  const Segment s = Segment::Between({0, 0}, {4, 0});
  // Above the middle the perpendicular foot counts, giving 3. Past an end the distance runs to
  // that end: (7, 4) is 3 across and 4 up from (4, 0), hence 5.
  EXPECT_FLOAT_EQ(s.GetDistance({2, 3}), 3.0f);
  EXPECT_FLOAT_EQ(s.GetDistance({7, 4}), 5.0f);
  EXPECT_FLOAT_EQ(s.GetDistance({-3, -4}), 5.0f);
  // A segment without length has no line to project onto, since that would divide by zero. The
  // distance is then simply the one to its point, again a 3-4-5 triangle.
  const Segment dot = Segment::Between({1, 1}, {1, 1});
  EXPECT_FLOAT_EQ(dot.GetDistance({4, 5}), 5.0f);
}

TEST_F(AreaTest, CompletionComesInTheStrokeThatReachesTheLastPointAndEndsTesting) {
  ColorArea* a = NewArea(Rect(0, 0, 100, 100));
  a->SetAreaPoints(std::vector<Vec2>{{10, 10}, {60, 10}});
  a->Draw({5, 10}, {15, 10});
  EXPECT_FALSE(a->isCompleted);
  // The last point (60, 10) is 5 beyond this stroke's end, within the reach of 7. For the first
  // stroke it was 45 away.
  a->Draw({15, 10}, {55, 10});
  EXPECT_TRUE(a->isCompleted);
  EXPECT_TRUE(a->runtimeAreaPoints.empty());

  // Once complete, strokes no longer test coverage.
  a->runtimeAreaPoints.push_back({70, 10});
  // The stroke runs right across the new point, which would be consumed if testing were still on.
  a->Draw({68, 10}, {72, 10});
  EXPECT_EQ(a->runtimeAreaPoints.size(), 1u);

  // An area without coverage points is complete at its first stroke.
  ColorArea* empty = NewArea(Rect(0, 0, 10, 10));
  EXPECT_FALSE(empty->isCompleted);
  // The empty list is noticed while drawing, so initialising alone does not complete an area.
  empty->Draw({1, 1}, {1.1f, 1});
  EXPECT_TRUE(empty->isCompleted);
}

TEST_F(AreaTest, DrawAfterFillChangesNothing) {
  ColorArea* a = NewArea(Rect(0, 0, 100, 100));
  a->SetAreaPoints(std::vector<Vec2>{{50, 50}});
  a->Draw({0, 0}, {3, 0});
  a->Fill();
  EXPECT_TRUE(a->isFilled);
  EXPECT_TRUE(a->tempDrawSegments.empty());
  const float length = a->drawLength;
  // This stroke crosses the pending point (50, 50), so an unchanged list shows that Draw returned
  // before the coverage test.
  a->Draw({45, 50}, {55, 50});
  EXPECT_EQ(a->drawLength, length);
  EXPECT_TRUE(a->tempDrawSegments.empty());
  EXPECT_EQ(a->runtimeAreaPoints.size(), 1u);
  // Two frames of 1 s are enough for a segment to grow fully and then bake, so a count of 0 proves
  // that Fill dropped the pending ones.
  Frame(1.0f);
  Frame(1.0f);
  EXPECT_EQ(BakesInto(a), 0);
  EXPECT_EQ(a->tempDrawMesh->vertexCount(), 0);
}

TEST_F(AreaTest, SegmentDrawnInAOneSecondFrameBakesInTheNextFrame) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  RenderTexture other(8, 8);
  device.SetRenderTarget(&other);  // whatever was active before must be active after
  a->Draw({10, 10}, {11, 10});
  // 1 s would add 1.5, but t stops at 1. Whether a segment is finished is decided before it grows,
  // so it is still drawn live in this frame and baked in the next.
  Frame(1.0f);
  ASSERT_EQ(a->tempDrawSegments.size(), 1u);
  EXPECT_EQ(a->tempDrawSegments[0].t, 1.0f);
  EXPECT_EQ(a->tempDrawMesh->vertexCount(), 8);
  EXPECT_EQ(BakesInto(a), 0);

  Frame(1.0f / 60.0f);
  EXPECT_TRUE(a->tempDrawSegments.empty());
  // The finished segments pass through this list on their way into the bake mesh. It must be empty
  // again afterwards, or the next bake would repeat them.
  EXPECT_TRUE(a->snapDrawSegments.empty());
  EXPECT_EQ(a->tempDrawMesh->vertexCount(), 0);
  ASSERT_EQ(BakesInto(a), 1);
  const RecordingRenderDevice::Call* bake = nullptr;
  for (const auto& c : device.calls())
    if (c.kind == RecordingRenderDevice::CallKind::DrawMesh) bake = &c;
  ASSERT_TRUE(bake);
  EXPECT_EQ(bake->material->kind(), ShaderKind::Draw);
  // The box is packed into one vector, with its centre (20, 10) first and its size (40, 20) after
  // it.
  EXPECT_EQ(bake->material->GetVector(a->shaderId_CenterSize), (Vec4{20, 10, 40, 20}));
  EXPECT_EQ(bake->pass, 0);
  EXPECT_EQ(bake->transform, Matrix2D::Identity());
  EXPECT_EQ(bake->mesh->vertexCount(), 8);
  // Baked at full width: half-width 6.3 around the piece.
  EXPECT_NEAR(bake->mesh->bounds().x, 10.0f - 6.3f, 1e-5f);
  EXPECT_NEAR(bake->mesh->bounds().z, 11.0f + 6.3f, 1e-5f);
  EXPECT_EQ(device.activeRenderTarget(), &other);
}

TEST_F(AreaTest, AtSixtyFramesASegmentGrowsForAboutFortyFramesAndBakesInTheNext) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  a->Draw({10, 10}, {11, 10});
  int frames = 0;
  // Each frame adds 1.5 / 60 = 0.025. Reading element 0 is valid throughout, because the segment
  // stays in the list until the frame after it reaches 1. The limit of 100 ends the loop if growth
  // ever stalls.
  while (a->tempDrawSegments[0].t < 1.0f && frames < 100) {
    Frame(1.0f / 60.0f);
    ++frames;
    ASSERT_EQ(BakesInto(a), 0);
  }
  EXPECT_GE(frames, 40);  // 40 steps of 0.025, one more if float rounding leaves it a hair short
  EXPECT_LE(frames, 41);
  Frame(1.0f / 60.0f);
  EXPECT_EQ(BakesInto(a), 1);
}

TEST_F(AreaTest, WithoutSegmentsTheLiveMeshIsEmptyAndNothingBakes) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  // Drops the calls made while the area was set up, which include switching the target to clear
  // the paint texture.
  device.Reset();
  Frame(1.0f / 60.0f);
  EXPECT_EQ(a->tempDrawMesh->vertexCount(), 0);
  EXPECT_EQ(device.CountOf(RecordingRenderDevice::CallKind::DrawMesh), 0u);
  // An idle frame must not even switch the render target; the work on the device starts once there
  // is something to bake.
  EXPECT_EQ(device.CountOf(RecordingRenderDevice::CallKind::SetTarget), 0u);
}

TEST_F(AreaTest, LiveMeshHoldsEverySegmentAsThreeQuadsGrowingWithT) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  a->tempDrawSegments.push_back({{2, 3}, {4, 3}, {1, 0}, {0, 1}, 0.5f});  // half-width 5.4
  a->tempDrawSegments.push_back({{0, 0}, {0, 0}, {0, 0}, {0, 0}, 0.0f});
  // Called directly instead of through a frame, so t stays at 0.5 and the half-width can be
  // compared exactly.
  a->BuildTempDrawMesh();
  const Mesh& m = *a->tempDrawMesh;
  ASSERT_EQ(m.vertexCount(), 16);
  const float w = 5.4f;
  // The eight vertices are four pairs across the stroke: one half-width before the start, at the
  // start, at the end, and one half-width past the end. The first corner is (2 - 5.4, 3 - 5.4) =
  // (-3.4, -2.4).
  const Vec2 want[8] = {{2 - w, 3 - w}, {2 - w, 3 + w}, {2, 3 - w}, {2, 3 + w},
                        {4, 3 - w},     {4, 3 + w},     {4 + w, 3 - w}, {4 + w, 3 + w}};
  // Each end cap takes nearly half the texture, and the middle quad is stretched over the thin
  // band from 0.499 to 0.501. The caps thus keep their shape however long the piece is.
  const Vec2 uv[8] = {{0, 0}, {0, 1}, {0.499f, 0}, {0.499f, 1}, {0.501f, 0}, {0.501f, 1}, {1, 0}, {1, 1}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(m.vertices()[i].x, want[i].x, 1e-5f) << i;
    EXPECT_NEAR(m.vertices()[i].y, want[i].y, 1e-5f) << i;
    EXPECT_EQ(m.vertices()[i].z, 0.0f);
    EXPECT_EQ(m.uv()[i], uv[i]) << i;
  }
  // Three quads of two triangles need 18 indices. Neighbouring quads share the pair of vertices
  // between them, which is why 8 vertices are enough instead of 12.
  const std::vector<std::uint32_t> strip = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
  ASSERT_EQ(m.triangles().size(), 36u);
  for (std::size_t j = 0; j < 18; ++j) {
    EXPECT_EQ(m.triangles()[j], strip[j]);
    EXPECT_EQ(m.triangles()[18 + j], strip[j] + 8);  // the second segment's vertices follow
  }
  // The directionless dab collapses onto its point.
  for (int i = 8; i < 16; ++i) EXPECT_EQ(m.vertices()[i].xy(), (Vec2{0, 0}));
}

TEST_F(AreaTest, FillUsesTheDrawMaterialsColourAndFillWithColorItsOwn) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  // Set after the area was built, so the check below shows that Fill reads the colour when it is
  // called.
  assets.drawMaterial->SetMainColor({0.2f, 0.4f, 0.6f, 1.0f});
  a->Draw({1, 1}, {9, 1});
  Frame(1.0f / 60.0f);
  ASSERT_GT(a->tempDrawMesh->vertexCount(), 0);
  a->Fill();
  Rgba clear;
  ASSERT_TRUE(device.LastClearColour(a->renderTexture.get(), clear));
  EXPECT_EQ(clear, (Rgba{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_TRUE(a->isFilled);
  EXPECT_EQ(a->tempDrawMesh->vertexCount(), 0);
  EXPECT_EQ(device.activeRenderTarget(), nullptr);

  ColorArea* b = NewArea(Rect(0, 0, 40, 20));
  // The shared draw material still holds the bluish colour from above, so a red clear shows that
  // it was not consulted.
  b->FillWithColor({1, 0, 0, 1});
  ASSERT_TRUE(device.LastClearColour(b->renderTexture.get(), clear));
  EXPECT_EQ(clear, (Rgba{1, 0, 0, 1}));
  EXPECT_TRUE(b->isFilled);
}

TEST_F(AreaTest, NonFiniteStrokeIsDropped) {
  ColorArea* a = NewArea(Rect(0, 0, 40, 20));
  // An infinite length has no finite number of pieces, and a single NaN added to drawLength would
  // stay there for good. The stroke is therefore rejected before either list or length changes.
  a->Draw({1, 1}, {std::numeric_limits<float>::infinity(), 1});
  a->Draw({1, 1}, {std::nanf(""), 1});
  EXPECT_TRUE(a->tempDrawSegments.empty());
  EXPECT_EQ(a->drawLength, 0.0f);
}

}  // namespace
}  // namespace db
