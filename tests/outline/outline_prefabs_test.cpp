/*
 * Instantiates the outline, pencil and mark templates and checks that the objects come out wired:
 * child order, parents, sprites, materials, sounds and starting flags. Each test compares with the
 * assets of its own OutlineScene, so a mixed-up sprite or material shows as a pointer mismatch. No
 * frames are run; the checks look only at what instantiation and Initialize leave behind.
 */
#include "outline/outline_prefabs.h"

#include <gtest/gtest.h>

#include "outline/dot_line_generator.h"
#include "outline/line_mark.h"
#include "outline/pencil_controller.h"
#include "outline_fixture.h"

namespace db {
namespace {

using testing::OutlineScene;

TEST(OutlinePrefabs, OutlineTemplateBuildsStrokesWithTheirGuideFirst) {
  OutlineScene s;
  GameObject* obj = s.scene().Instantiate(kMasterOutlinePrefab);
  auto* outline = obj->GetComponent<MasterOutline>();
  ASSERT_NE(outline, nullptr);
  ASSERT_TRUE(outline->subOutlineTemplate);
  // The strokes are made by Initialize, one per curve, so it has to run before the first one can
  // be fetched.
  outline->Initialize(std::vector<SplineCurve>{{{{0, 0}, {30, 0}}, false}});
  SubOutline* stroke = outline->subOutlines.at(0);
  // The position among the children matters: the stroke tests also reach the guide as child 0.
  GameObject* guide = stroke->transform().GetChild(0);
  EXPECT_NE(guide->GetComponent<DotLineGenerator>(), nullptr);
  auto* guideRenderer = guide->GetComponent<MeshRenderer>();
  ASSERT_NE(guideRenderer, nullptr);
  EXPECT_EQ(guideRenderer->sharedMaterial(), s.assets.guideMaterial);  // shared, so the game can fade it
  EXPECT_EQ(stroke->startDot->sprite, s.assets.strokeDotSprite);
  // Strokes draw above every colour area (those sit at -100 + 3 × order and the two orders after).
  EXPECT_GT(guideRenderer->sortingOrder, 50);
  // From bottom to top the order is guide, ink line, dots, so ink covers the guide as it advances
  // and the dots cap the ink.
  EXPECT_GT(stroke->lineRenderer->sortingOrder, guideRenderer->sortingOrder);
  EXPECT_GT(stroke->startDot->sortingOrder, stroke->lineRenderer->sortingOrder);
}

TEST(OutlinePrefabs, PencilTemplateWiresPivotsSpritesAndLoopedSounds) {
  OutlineScene s;
  GameObject* obj = s.scene().Instantiate(PencilPrefabName(0));
  auto* pencil = obj->GetComponent<PencilController>();
  ASSERT_NE(pencil, nullptr);
  // With the rotation pivot below the translation pivot, moving the pencil carries its turn along,
  // while turning it leaves the position unchanged.
  EXPECT_EQ(pencil->rotationPivot->transform().parent(), pencil->translationPivot.get());
  // The hide point must not travel with the pencil.
  EXPECT_NE(pencil->hidePoint->transform().parent(), pencil->translationPivot.get());
  EXPECT_EQ(pencil->tipRenderer->sprite, s.assets.pencilSkins[0].tip);
  EXPECT_EQ(pencil->lineSFX->clip, s.assets.lineSound);
  EXPECT_EQ(pencil->colorSFX->clip, s.assets.colorSound);
  EXPECT_TRUE(pencil->lineSFX->loop);
  EXPECT_TRUE(pencil->colorSFX->loop);
  EXPECT_FALSE(pencil->contactPaper || pencil->isDropping || pencil->isLifting);
  EXPECT_EQ(s.scene().FindPrefab(PencilPrefabName(1)), nullptr);  // one template per skin given
}

TEST(OutlinePrefabs, MarkTemplatesCarryTheirSpritesAndCurves) {
  OutlineScene s;
  for (const char* name : {kStartLineMarkPrefab, kEndLineMarkPrefab}) {
    SCOPED_TRACE(name);
    auto* mark = s.scene().Instantiate(name)->GetComponent<LineMark>();
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(mark->spriteRendererIn);
    EXPECT_EQ(mark->spriteRendererIn->transform().parent(), mark->gameObject());
    EXPECT_FALSE(mark->showScaleCurve.Empty());
    EXPECT_FALSE(mark->hideScaleCurve.Empty());
    EXPECT_EQ(mark->showScaleDuration, 1.0f);
  }
  EXPECT_EQ(s.scene().Instantiate(kStartLineMarkPrefab)->GetComponent<SpriteRenderer>()->sprite,
            s.assets.startMarkSprite);
  // The authored curves start at 0 and land on 1.
  for (const AnimationCurve& c : {OutlineAssets::DefaultShowScaleCurve(), OutlineAssets::DefaultHideScaleCurve()}) {
    // Both ends are compared exactly, so a curve that only comes close to 0 or 1 fails.
    EXPECT_EQ(c.Evaluate(0.0f), 0.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 1.0f);
  }
}

}  // namespace
}  // namespace db
