// Building a level from its picture: outline direction, cumulative camera bounds, areas of several parts,
// areas without colour data, and what waits hidden until its stage; replacing the pencil mid-level.
#include "play_fixture.h"

namespace db::testing {
namespace {

class LevelBuild : public PlayTest {
 protected:
  // Two outlines (the second drawn from its last point), a playable area with a detached second part,
  // a second playable area and, last, an area without colour data.
  static PictureSpec Picture() {
    PictureSpec p;
    p.useColorBound = true;
    p.outlines.push_back(LineSpline("forward", {-40.0f, -30.0f}, {40.0f, -30.0f}));
    json inverse = LineSpline("inverse", {-40.0f, -10.0f}, {40.0f, -10.0f});
    inverse["OutlineConfig"] = {{"inverse", true}};
    p.outlines.push_back(inverse);
    json twoParts = SquareArea("two_parts", {-45.0f, 0.0f}, 15.0f, 2, 1);
    twoParts["children"] = json::array({SquareSpline("two_parts_top", {-45.0f, 30.0f}, 5.0f)});
    p.areas.push_back(twoParts);
    p.areas.push_back(SquareArea("plain", {0.0f, 0.0f}, 15.0f, 5, 2));
    p.areas.push_back(SquareSpline("no_colour_data", {45.0f, 0.0f}, 15.0f));
    p.decorOutlines.push_back(LineSpline("decor", {-50.0f, 50.0f}, {50.0f, 50.0f}));
    return p;
  }
};

void ExpectBound(const Vec4& b, Vec4 want, const char* what) {
  EXPECT_NEAR(b.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(b.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(b.z, want.z, 1e-3f) << what;
  EXPECT_NEAR(b.w, want.w, 1e-3f) << what;
}

TEST_F(LevelBuild, OutlinesAndAreasAreBuiltInOrderWithCumulativeBounds) {
  Start({Picture()});
  Script* s = script();
  ASSERT_EQ(s->masterOutlineInstances.size(), 2u);
  MasterOutline* forward = s->masterOutlineInstances[0].get();
  MasterOutline* inverse = s->masterOutlineInstances[1].get();
  EXPECT_NEAR(Vec2::Distance(forward->startPosition, {-40.0f, -30.0f}), 0.0f, 1e-3f);
  EXPECT_NEAR(Vec2::Distance(inverse->startPosition, {40.0f, -10.0f}), 0.0f, 1e-3f) << "drawn from its last point";
  EXPECT_NEAR(Vec2::Distance(inverse->endPosition, {-40.0f, -10.0f}), 0.0f, 1e-3f);

  // One bound per outline and one per colour spline, each covering everything before it.
  ASSERT_EQ(s->masterOutlineBounds.size(), 2u);
  ExpectBound(s->masterOutlineBounds[0], {-40.0f, -30.0f, 40.0f, -30.0f}, "the first outline alone");
  ExpectBound(s->masterOutlineBounds[1], {-40.0f, -30.0f, 40.0f, -10.0f}, "both outlines");
  ASSERT_EQ(s->colorAreaBounds.size(), 3u) << "the area without colour data adds a bound too";
  ExpectBound(s->colorAreaBounds[0], {-60.0f, -30.0f, 40.0f, 35.0f}, "with both parts of the first area");
  ExpectBound(s->colorAreaBounds[1], {-60.0f, -30.0f, 40.0f, 35.0f}, "the second area lies inside");
  ExpectBound(s->colorAreaBounds[2], {-60.0f, -30.0f, 60.0f, 35.0f}, "the unused area widens it");

  // Playable areas carry their colour data; the one without is kept aside, switched off.
  ASSERT_EQ(s->colorAreaInstances.size(), 2u);
  ASSERT_EQ(s->unusedColorAreaInstances.size(), 1u);
  struct Want {
    Vec2 startPos;
    int right;
    int sortingOrder;
    int parts;
  };
  const Want want[] = {{{-45.0f, 0.0f}, 1, 2 * 3 - 100, 2}, {{0.0f, 0.0f}, 2, 5 * 3 - 100, 1}};
  for (std::size_t i = 0; i < 2; ++i) {
    ColorArea* a = s->colorAreaInstances[i].get();
    EXPECT_EQ(a->startPos, want[i].startPos) << i;
    EXPECT_EQ(a->rightColorIndex, want[i].right) << i;
    EXPECT_EQ(a->meshRenderer->sortingOrder, want[i].sortingOrder) << i;
    EXPECT_EQ(a->colorB, (Rgba{0.0f, 1.0f, 0.0f, 1.0f})) << i;
    ASSERT_TRUE(a->polygonCollider2D) << i;
    EXPECT_EQ(a->polygonCollider2D->pathCount(), want[i].parts) << i;
    EXPECT_TRUE(a->enabled()) << i;
  }
  ColorArea* unused = s->unusedColorAreaInstances[0].get();
  EXPECT_FALSE(unused->enabled());

  // Areas and decorations wait hidden through the line stage; decorations are fully inked already.
  for (const auto& a : s->colorAreaInstances) EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(unused->gameObject()->activeSelf());
  ASSERT_EQ(s->decorOutlines.size(), 1u);
  EXPECT_FALSE(s->decorOutlines[0]->gameObject()->activeSelf());
  EXPECT_TRUE(s->decorOutlines[0]->IsCompleted());

  TraceAll();
  for (const auto& a : s->colorAreaInstances) EXPECT_TRUE(a->gameObject()->activeSelf());
  EXPECT_TRUE(unused->gameObject()->activeSelf()) << "shown, never played";
  EXPECT_FALSE(unused->enabled());
  EXPECT_TRUE(s->decorOutlines[0]->gameObject()->activeSelf());
  EXPECT_EQ(s->currentBound, s->colorAreaBounds[0]);
}

TEST_F(LevelBuild, AReloadedPencilIsTheProfilesSkinAndKeepsTheStageColourAndPlace) {
  Start({Strip(1, 2, 40.0f)});
  TraceAll();
  Choose(1);
  struct Case {
    int skin;
    const char* name;
  };
  // A stored skin the build does not have falls back to the first.
  const Case cases[] = {{2, "Pencil2"}, {0, "Pencil0"}, {99, "Pencil0"}};
  for (const Case& c : cases) {
    pencil()->SetPosition({500.0f, 500.0f});  // so the new one's placement shows
    UserData::current->currentPencil = c.skin;
    UserData::current->isNotifySkin = true;
    script()->ReloadPencilInstance();
    Step();
    ASSERT_EQ(scene().FindAll<PencilController>(true).size(), 1u) << "the old pencil is gone";
    PencilController* now = pencil();
    EXPECT_EQ(now->gameObject()->name(), c.name);
    EXPECT_EQ(now->color, (Rgba{0.0f, 1.0f, 0.0f, 1.0f})) << "the chosen colour";
    EXPECT_FLOAT_EQ(now->translationPivot->transform().localScale.x, 1.35f) << "colouring size";
    EXPECT_NEAR(Vec2::Distance(now->GetPosition(), outline()->GetCurrentPosition()), 0.0f, 1e-3f);
    EXPECT_TRUE(hud()->newPenskinNotification->gameObject()->activeSelf());
  }
}

}  // namespace
}  // namespace db::testing
