/*
 * Feeds lengths to whole outlines and to single strokes, and checks ink progress, drawn length,
 * pencil position and dots. MasterOutline hands each length to its current stroke and moves on
 * when that stroke completes; the stroke writes its progress into its own material, where DrawUV
 * reads it back. Every test builds its own scene and none runs a frame, because drawing, resetting
 * and completing take effect within the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "outline/dot_line_generator.h"
#include "outline_fixture.h"
#include "platform/core/log.h"

namespace db {
namespace {

using testing::DrawUV;
using testing::OutlineScene;

// An unset reference counts as hidden, so the check never dereferences an empty one.
bool Shown(const Ref<SpriteRenderer>& dot) { return dot && dot->gameObject()->activeSelf(); }

TEST(MasterOutline, InksAHundredUnitStrokeAndCompletesOnlyPastItsEnd) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {100, 0}}, false}});
  SubOutline* stroke = outline->subOutlines.at(0);
  EXPECT_FLOAT_EQ(outline->totalLength, 100.0f);
  EXPECT_EQ(DrawUV(*stroke), 0.0f);

  outline->Draw(30.0f);
  EXPECT_FLOAT_EQ(DrawUV(*stroke), 0.3f);
  EXPECT_FLOAT_EQ(outline->GetDrawLength(), 30.0f);
  EXPECT_EQ(outline->GetCurrentPosition(), Vec2(30, 0));
  EXPECT_EQ(stroke->endDot->transform().position(), Vec3(30, 0, 0));

  // 30 + 70 lands exactly on the last point, which is not yet completion. A stroke is done only
  // when a step goes past its end, here by the 0.001 that follows.
  outline->Draw(70.0f);
  EXPECT_FALSE(outline->IsCompleted());
  EXPECT_EQ(outline->GetCurrentPosition(), Vec2(100, 0));

  outline->Draw(0.001f);
  EXPECT_TRUE(outline->IsCompleted());
  EXPECT_EQ(outline->GetCurrentPosition(), outline->endPosition);

  // Once completed, Draw is ignored altogether: no more ink, no more length.
  const float uv = DrawUV(*stroke);
  outline->Draw(50.0f);
  EXPECT_EQ(DrawUV(*stroke), uv);
  // The step that completes the last stroke counts in full, so the length is 100 + 0.001 and is
  // not cut back to 100. The ignored 50 adds nothing.
  EXPECT_FLOAT_EQ(outline->GetDrawLength(), 100.001f);
}

TEST(MasterOutline, LeftoverPastAStrokeEndIsDroppedNotCarried) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {40, 0}}, false}, {{{40, 0}, {40, 60}}, false}});
  EXPECT_FLOAT_EQ(outline->totalLength, 100.0f);

  // Only 40 of the 50 units fit the first stroke. The other 10 are lost, so the length reads 40,
  // the second stroke starts with no ink, and the next 20 units end at (40, 20) with a length of
  // 60.
  outline->Draw(50.0f);
  EXPECT_TRUE(outline->subOutlines[0]->IsCompleted());
  EXPECT_EQ(outline->subOutlines[0]->GetCurrentDrawPosition(), Vec2(40, 0));
  EXPECT_EQ(outline->currentSubOutlineIndex, 1);
  EXPECT_FLOAT_EQ(outline->GetDrawLength(), 40.0f);
  EXPECT_EQ(outline->GetCurrentPosition(), Vec2(40, 0));  // the joint
  EXPECT_FALSE(outline->IsCompleted());

  outline->Draw(20.0f);
  EXPECT_FLOAT_EQ(outline->GetDrawLength(), 60.0f);
  EXPECT_EQ(outline->GetCurrentPosition(), Vec2(40, 20));

  // The index stays on the last stroke once it completes.
  outline->Draw(41.0f);
  // The second stroke had 40 units left and was given 41, so it completes. There is no third
  // stroke to move to, and code that indexes the strokes by this value stays in range.
  EXPECT_TRUE(outline->IsCompleted());
  EXPECT_EQ(outline->currentSubOutlineIndex, 1);

  outline->ResetState();
  EXPECT_EQ(outline->currentSubOutlineIndex, 0);
  EXPECT_FALSE(outline->IsCompleted());
  EXPECT_EQ(outline->GetDrawLength(), 0.0f);
}

// A resumed outline is inked in one go to where the player had stopped: it must stand as it would after
// tracing there frame by frame (same stroke, same length, same pencil position), wherever that falls.
TEST(MasterOutline, InkToStandsWhereTracingFrameByFrameWouldHaveStopped) {
  // The strokes measure 40 and 30 + 30, so the joint lies at 40 and the end at 100. The lengths
  // below stop near the start, just before, on and just after the joint, and just before the end.
  const std::vector<SplineCurve> curves = {{{{0, 0}, {40, 0}}, false}, {{{40, 0}, {40, 30}, {10, 30}}, false}};
  for (float length : {0.5f, 39.99f, 40.0f, 41.0f, 55.0f, 99.5f}) {
    OutlineScene s;
    MasterOutline* traced = s.MakeOutline(curves);
    while (traced->GetDrawLength() + 0.25f <= length + 1e-4f) traced->Draw(0.25f);
    MasterOutline* inked = s.MakeOutline(curves);
    // The length really traced is passed, not the target: in steps of 0.25 a target of 39.99 stops
    // at 39.75. A target of 40 stops on the joint with the first stroke still current, and InkTo
    // must not move on to the second there. For 41, the step that crosses the joint is dropped
    // whole and tracing goes on from 40.
    inked->InkTo(traced->GetDrawLength());
    EXPECT_EQ(inked->currentSubOutlineIndex, traced->currentSubOutlineIndex) << length;
    EXPECT_NEAR(inked->GetDrawLength(), traced->GetDrawLength(), 1e-3f) << length;
    EXPECT_NEAR(Vec2::Distance(inked->GetCurrentPosition(), traced->GetCurrentPosition()), 0.0f, 1e-3f) << length;
    EXPECT_FALSE(inked->IsCompleted()) << length;
    // Progress is capped at 1 before comparing, since a finished stroke may hold a value above 1
    // and the size of that overshoot need not agree between the two ways of inking.
    for (std::size_t i = 0; i < curves.size(); ++i)
      EXPECT_NEAR(std::min(DrawUV(*inked->subOutlines[i]), 1.0f), std::min(DrawUV(*traced->subOutlines[i]), 1.0f), 1e-4f)
          << length << " " << i;
  }
  OutlineScene s;
  MasterOutline* whole = s.MakeOutline(curves);
  // Asking for exactly the total would only land on the end, so one extra unit is needed to
  // complete the outline.
  whole->InkTo(whole->totalLength + 1.0f);
  EXPECT_TRUE(whole->IsCompleted());
}

TEST(MasterOutline, InitializeMeasuresTheWholeOutline) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{-10, 0}, {0, 0}, {0, 5}}, false}, {{{0, 5}, {20, 5}, {20, -8}}, false}});
  EXPECT_EQ(outline->subOutlines.size(), 2u);
  EXPECT_EQ(outline->transform().childCount(), 2);
  // The first stroke measures 10 + 5 and the second 20 + 13.
  EXPECT_FLOAT_EQ(outline->totalLength, 15.0f + 33.0f);
  EXPECT_EQ(outline->GetStartPosition(), Vec2(-10, 0));
  EXPECT_EQ(outline->GetEndPosition(), Vec2(20, -8));
  EXPECT_EQ(outline->GetStartDirection(), Vec2(1, 0));
  EXPECT_EQ(outline->GetEndDirection(), Vec2(0, -1));
  // Centre and size come from the bounding box, not from an average of the points: x runs from -10
  // to 20 and y from -8 to 5, which gives (5, -1.5) and 30 by 13.
  EXPECT_EQ(outline->center, Vec2(5, -1.5f));
  EXPECT_EQ(outline->size, Vec2(30, 13));
  SubOutline* first = outline->subOutlines[0];
  EXPECT_EQ(first->center, Vec2(-5, 2.5f));
  EXPECT_EQ(first->size, Vec2(10, 5));
  // The ink line draws the polyline open, at the stroke's width.
  EXPECT_EQ(first->lineRenderer->positionCount(), 3);
  EXPECT_EQ(first->lineRenderer->GetPosition(2), Vec3(0, 5, 0));
  EXPECT_FALSE(first->lineRenderer->loop);
  EXPECT_EQ(first->lineRenderer->startWidth, kInkWidth);
  EXPECT_EQ(first->lineRenderer->endWidth, kInkWidth);
  // The template draws the ink as the soft-edged ribbon, with the line renderer's own material, so the
  // progress written there reveals it; the line renderer itself is not drawn.
  ASSERT_TRUE(first->inkRibbon);
  EXPECT_FALSE(first->lineRenderer->enabled());
  EXPECT_EQ(first->inkRibbon->sharedMaterial(), first->material);
  ASSERT_TRUE(first->inkRibbon->meshFilter() && first->inkRibbon->meshFilter()->mesh);
  // Four ribbon vertices for each of the three points of the stroke.
  EXPECT_EQ(first->inkRibbon->meshFilter()->mesh->vertices().size(), 3u * 4u);
  EXPECT_EQ(first->startDot->transform().position(), Vec3(-10, 0, 0));
  // Before any ink is drawn the end dot waits on the last point; drawing then places it at the tip
  // of the ink.
  EXPECT_EQ(first->endDot->transform().position(), Vec3(0, 5, 0));
}

TEST(SubOutline, ClosedStrokeKeepsItsLineOpenAndHidesTheStartDotAtTheEnd) {
  struct Case {
    bool loop;
    bool startDotAfterCompletion;
  };
  // Both cases use the same triangle, which ends on its first point, and differ only in the flag.
  // Hiding the start dot therefore has to follow the flag and not the fact that the two ends
  // coincide.
  for (Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.loop ? "closed" : "open");
    OutlineScene s;
    MasterOutline* outline = s.MakeOutline({{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, c.loop}});
    SubOutline* stroke = outline->subOutlines[0];
    EXPECT_FALSE(stroke->lineRenderer->loop);

    stroke->ResetState();
    EXPECT_FALSE(Shown(stroke->startDot));
    EXPECT_FALSE(Shown(stroke->endDot));

    stroke->Draw(1.0f);
    EXPECT_TRUE(Shown(stroke->startDot));
    EXPECT_TRUE(Shown(stroke->endDot));
    EXPECT_TRUE(stroke->isStartDotVisible);

    // The triangle is about 34.14 units round, so 100 completes it in one step.
    stroke->Draw(100.0f);
    ASSERT_TRUE(stroke->IsCompleted());
    EXPECT_EQ(Shown(stroke->startDot), c.startDotAfterCompletion);
    EXPECT_TRUE(Shown(stroke->endDot));
    // False in both cases, although the open stroke still shows its start dot. The field does not
    // mirror the dot's active state once the stroke is completed.
    EXPECT_FALSE(stroke->isStartDotVisible);
    EXPECT_EQ(stroke->endDot->transform().position(), Vec3(0, 0, 0));

    // Reset after completion: no ink, no dots; the next Draw brings both dots back.
    stroke->ResetState();
    EXPECT_EQ(DrawUV(*stroke), 0.0f);
    EXPECT_FALSE(Shown(stroke->startDot));
    EXPECT_FALSE(Shown(stroke->endDot));
    EXPECT_FALSE(stroke->IsCompleted());
    stroke->Draw(2.0f);
    EXPECT_TRUE(Shown(stroke->startDot));
    EXPECT_TRUE(Shown(stroke->endDot));
    EXPECT_EQ(stroke->GetCurrentDrawPosition(), Vec2(2, 0));
  }
}

TEST(SubOutline, ResetInTheMiddleOfInkingRestartsFromTheFirstPoint) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {50, 0}}, false}});
  SubOutline* stroke = outline->subOutlines[0];
  stroke->Draw(20.0f);
  stroke->ResetState();
  EXPECT_EQ(stroke->drawLength, 0.0f);
  EXPECT_EQ(DrawUV(*stroke), 0.0f);
  EXPECT_EQ(stroke->GetCurrentDrawPosition(), Vec2(0, 0));
  EXPECT_FALSE(Shown(stroke->startDot));
  // Progress must count from zero again: 5 of 50 units give 0.1, where keeping the earlier 20
  // would give 0.5.
  stroke->Draw(5.0f);
  EXPECT_FLOAT_EQ(DrawUV(*stroke), 0.1f);
  EXPECT_TRUE(Shown(stroke->endDot));
}

TEST(SubOutline, ForceCompletedOnAHalfDrawnStrokeOvershootsByAHundredthAndShowsBothDots) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true}});
  SubOutline* stroke = outline->subOutlines[0];
  const float total = stroke->totalLength;
  stroke->Draw(total / 2.0f);
  stroke->ForceCompleted();
  EXPECT_TRUE(stroke->IsCompleted());
  // The missing half is drawn plus 0.01 units, because stopping exactly on the end would not
  // complete the stroke. With a total of about 34.14 the progress becomes roughly 1.0003, hence
  // the tight tolerance.
  EXPECT_NEAR(DrawUV(*stroke), 1.0f + 0.01f / total, 1e-6f);
  EXPECT_GT(DrawUV(*stroke), 1.0f);
  // Closed: completing hid the start dot, ForceCompleted shows it again.
  EXPECT_TRUE(Shown(stroke->startDot));
  EXPECT_TRUE(Shown(stroke->endDot));
  // The stroke was completed directly, not through the outline, and the outline still has to
  // report completion.
  EXPECT_TRUE(outline->IsCompleted());
}

TEST(SubOutline, GuideGetsOneDotPerPaddingPlusOneEndingOnTheLastPoint) {
  struct Case {
    float length;
    int dots;
    float spacing;
  };
  // The spacing is the length divided by the number of dots, so it stretches or shrinks to make
  // the last dot land on the end. For 20 units and 3 dots the centres are at about 6.67, 13.33 and
  // 20; none sits on the start.
  for (Case c : {Case{20.0f, 3, 20.0f / 3.0f}, Case{16.0f, 3, 16.0f / 3.0f}, Case{7.0f, 1, 7.0f}, Case{24.0f, 4, 6.0f}}) {
    SCOPED_TRACE(std::to_string(c.length));
    OutlineScene s;
    MasterOutline* outline = s.MakeOutline({{{{0, 0}, {c.length, 0}}, false}});
    GameObject* guide = outline->subOutlines[0]->transform().GetChild(0);
    ASSERT_NE(guide->GetComponent<DotLineGenerator>(), nullptr);
    const Mesh& mesh = *guide->GetComponent<MeshFilter>()->mesh;
    ASSERT_EQ(mesh.vertexCount(), 4 * c.dots);
    for (int k = 0; k < c.dots; ++k) {
      // Each dot is a quad of four vertices, and the midpoint between its first and last vertex is
      // the dot's centre.
      Vec2 centre = (mesh.vertices()[4 * k].xy() + mesh.vertices()[4 * k + 3].xy()) / 2.0f;
      EXPECT_NEAR(centre.x, c.spacing * static_cast<float>(k + 1), 1e-4f);
    }
  }
}

TEST(SubOutline, DotsVisibleSwitchesTheGuideChild) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {10, 0}}, false}, {{{10, 0}, {20, 0}}, false}});
  // Two strokes are used and both are checked, so a switch that reached only the current stroke
  // would fail.
  outline->SetDotsVisible(false);
  for (SubOutline* stroke : outline->subOutlines) EXPECT_FALSE(stroke->transform().GetChild(0)->activeSelf());
  outline->SetDotsVisible(true);
  for (SubOutline* stroke : outline->subOutlines) EXPECT_TRUE(stroke->transform().GetChild(0)->activeSelf());
}

TEST(SubOutline, SetLineMaterialSwapsWhatIsDrawnWhileProgressStaysOnTheOwnCopy) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {10, 0}}, false}});
  SubOutline* stroke = outline->subOutlines[0];
  // The stroke draws with its own copy of the template's ink, never the shared one.
  ASSERT_NE(stroke->material, nullptr);
  EXPECT_NE(stroke->material, s.assets.inkMaterial);
  EXPECT_EQ(stroke->lineRenderer->sharedMaterial(), stroke->material);
  EXPECT_EQ(stroke->material->kind(), ShaderKind::InkLine);

  const Rgba red{1, 0, 0, 1};
  stroke->SetColor(red);
  EXPECT_EQ(stroke->material->GetColor(SubOutline::shaderId_Color()), red);
  EXPECT_EQ(stroke->startDot->color, red);
  EXPECT_EQ(stroke->endDot->color, red);
  // The colour goes into the stroke's copy. Had it reached the shared ink, every other stroke made
  // from the template would change with it.
  EXPECT_FALSE(s.assets.inkMaterial->HasProperty(SubOutline::shaderId_Color()));

  auto decor = std::make_shared<Material>(ShaderKind::UnlitTexture, "Decor");
  // Keeps the stroke's own material at hand, so it can be checked for identity and progress after
  // the swap.
  MaterialPtr own = stroke->material;
  outline->SetLineMaterial(decor);
  EXPECT_EQ(stroke->lineRenderer->sharedMaterial(), decor);
  EXPECT_EQ(stroke->startDot->sharedMaterial(), decor);
  EXPECT_EQ(stroke->endDot->sharedMaterial(), decor);
  EXPECT_EQ(stroke->material, own);

  // Progress is still written to the stroke's own material even though the line now draws with
  // another one, which must not receive the property.
  outline->ForceCompleted();
  EXPECT_GT(own->GetFloat(SubOutline::shaderId_DrawUVDistance()), 1.0f);
  EXPECT_FALSE(decor->HasProperty(SubOutline::shaderId_DrawUVDistance()));
}

TEST(SubOutline, BakeMeshLineRendererLogsEveryVertexUV) {
  OutlineScene s;
  MasterOutline* outline = s.MakeOutline({{{{0, 0}, {10, 0}, {10, 30}}, false}});
  // Emptied after the outline is built, so that only lines from the bake are compared.
  Log::Clear();
  outline->subOutlines[0]->BakeMeshLineRenderer();
  // Each point yields two vertices, with v at 0 and 1. The u value is the distance along the line
  // over its total of 40, so the corner after 10 units is at 0.25.
  const std::vector<std::string> want{"0|0", "0|1", "0.25|0", "0.25|1", "1|0", "1|1"};
  EXPECT_EQ(Log::Lines(), want);
  for (const LogEntry& e : Log::Entries()) EXPECT_EQ(e.level, LogLevel::Warning);
}

}  // namespace
}  // namespace db
