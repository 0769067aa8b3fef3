/*
 * Follows pictures from their JSON files to objects in a scene. A file is read into a Picture, and
 * the picture is then built directly, or wrapped in a prefab that the scene can instantiate
 * repeatedly. The table tests load whole lists of pictures and look at what is kept, what is left
 * out and what is logged. The last test runs the game's own content through the same path and on
 * into stroke extraction. Log lines are shared by the whole process, so tests that count them
 * clear the log first.
 */
#include "game/level_loader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "content_helpers.h"
#include "game/color_area_points.h"
#include "game/content_check.h"
#include "game/gallery_area_extension.h"
#include "game/level_controller.h"
#include "game/outline_config.h"
#include "outline/game_utility.h"
#include "platform/core/log.h"

namespace db {
namespace {

using testing::Fixture;
using testing::SourceDir;

// A fault is recorded as a failure, but the helper still returns a picture, an empty one if need
// be, so the caller carries on to its own checks.
Picture ReadGood(const std::string& name) {
  std::vector<ContentFault> faults;
  std::optional<Picture> p = LevelLoader::ReadPictureFile(Fixture(name), name, faults);
  EXPECT_TRUE(faults.empty()) << faults.front().ToString();
  return p.value_or(Picture{});
}

TEST(LevelLoader, BuildsTheLevelObjectsWithTheirComponents) {
  Scene scene;
  Picture picture = ReadGood("two_squares.json");
  std::vector<std::string> asked;
  // Records each name it is asked for and knows only star_gold. The null it returns for other
  // names exercises the placeholder path.
  auto lookup = [&](std::string_view name) -> SpritePtr {
    asked.emplace_back(name);
    if (name != "star_gold") return nullptr;
    auto s = std::make_shared<Sprite>();
    s->name = "the real star";
    return s;
  };
  GameObject* root = LevelLoader::Build(scene, picture, nullptr, lookup);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "two_squares");
  auto* level = root->GetComponent<LevelController>();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->useColorBound);
  ASSERT_NE(level->icon, nullptr);
  EXPECT_EQ(level->icon->name, "icon_test");  // not found: a placeholder that keeps the name
  // Each name is looked up once, the icon before the decoration sprites.
  EXPECT_EQ(asked, (std::vector<std::string>{"icon_test", "star_gold"}));

  ASSERT_EQ(level->outlineSplines.size(), 2u);
  ASSERT_EQ(level->colorSplines.size(), 3u);
  ASSERT_EQ(level->decorOutlineSplines.size(), 1u);
  ASSERT_EQ(level->decorSpriteRenderers.size(), 1u);
  EXPECT_EQ(level->outlineSplines[0]->gameObject()->name(), "left");
  EXPECT_EQ(level->colorSplines[2]->gameObject()->name(), "shown_only");

  // OutlineConfig only where the picture has it; the default elsewhere.
  EXPECT_TRUE(OutlineConfig::InverseOf(*level->outlineSplines[0]->gameObject()));
  EXPECT_EQ(level->outlineSplines[1]->GetComponent<OutlineConfig>(), nullptr);
  EXPECT_FALSE(OutlineConfig::InverseOf(*level->outlineSplines[1]->gameObject()));
  EXPECT_TRUE(level->outlineSplines[0]->closed());
  EXPECT_FALSE(level->outlineSplines[1]->closed());

  // Every field of ColorAreaPoints as written, and the construction values where a field is left out.
  auto* left = level->colorSplines[0]->GetComponent<ColorAreaPoints>();
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->order, 2);
  // LayerOrder is derived from order, so this checks the value used for drawing alongside the
  // stored one.
  EXPECT_EQ(left->LayerOrder(), -94);
  EXPECT_EQ(left->colorA, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(left->colorB, (Rgba{0, 1, 0, 1}));
  EXPECT_EQ(left->colorC, (Rgba{0, 0, 1, 0.5f}));
  EXPECT_EQ(left->accurateColorIndex, 2);
  EXPECT_EQ(left->startPoint, (Vec2{-20, 0}));
  EXPECT_EQ(left->points, (std::vector<Vec2>{{-30, 0}, {-10, 0}}));
  auto* right = level->colorSplines[1]->GetComponent<ColorAreaPoints>();
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->order, 0);
  EXPECT_EQ(right->colorA, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(right->colorC, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(right->accurateColorIndex, 0);
  // A colour spline may come without ColorAreaPoints, and none is added for it, so code that walks
  // colorSplines has to expect a null here.
  EXPECT_EQ(level->colorSplines[2]->GetComponent<ColorAreaPoints>(), nullptr);

  const GameObject& leftObj = *level->colorSplines[0]->gameObject();
  EXPECT_EQ(GalleryAreaExtension::OrthographicSizeOf(leftObj), 40);
  EXPECT_EQ(GalleryAreaExtension::PositionOf(leftObj), (Vec2{-20, 0}));
  const GameObject& rightObj = *level->colorSplines[1]->gameObject();
  EXPECT_EQ(GalleryAreaExtension::OrthographicSizeOf(rightObj), 92);
  EXPECT_EQ(GalleryAreaExtension::PositionOf(rightObj), (Vec2{0, 0}));

  // The extra polygon is a child object carrying its own spline.
  ASSERT_EQ(leftObj.transform().childCount(), 1);
  const GameObject* extra = leftObj.transform().GetChild(0);
  EXPECT_EQ(extra->name(), "left_extra");
  ASSERT_NE(extra->GetComponent<Spline>(), nullptr);
  // Passing false leaves out the last sample, which on a closed polygon repeats the first, so each
  // corner is counted once.
  EXPECT_EQ(GameUtility::GetSampleVector2Positions(extra->GetComponent<Spline>(), false).size(), 4u);

  const SpriteRenderer* sr = level->decorSpriteRenderers[0].get();
  EXPECT_EQ(sr->sprite->name, "the real star");
  EXPECT_EQ(sr->sortingOrder, 4);
  // An alpha of 128 out of 255 is about 0.502 and not exactly one half, hence the fraction in the
  // expected value.
  EXPECT_NEAR(sr->color.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(sr->transform().localPosition, (Vec3{45, 40, 0}));
  EXPECT_EQ(sr->transform().localEulerAngles.z, 30.0f);
  EXPECT_EQ(sr->transform().localScale, (Vec3{2, 3, 1}));
  // The sprite's object hangs directly under the level root, so its local position is relative to
  // the level.
  EXPECT_EQ(sr->gameObject()->transform().parent(), root);
}

TEST(LevelLoader, AutoTangentsMakeSmoothPointsRound) {
  // "right" is corner - smooth point without tangents - corner: the middle point gets a tangent along
  // the line between its neighbours, so the curve bulges through it.
  Picture picture = ReadGood("two_squares.json");
  const SplinePoint& mid = picture.outlineSplines[1].points[1];
  // The neighbours lie 40 apart in y and level in x. The tangent is a sixth of that distance, 40 /
  // 6 or about 6.67, and the incoming tangent mirrors it.
  EXPECT_EQ(mid.tangentOut, (Vec3{0, 40.0f / 6.0f, 0}));
  EXPECT_EQ(mid.tangentIn, -mid.tangentOut);
  EXPECT_EQ(picture.outlineSplines[1].points[0].tangentOut, (Vec3{}));  // corners keep none
}

TEST(LevelLoader, APrefabBuildsUnderItsParentInWorldSpace) {
  Scene scene;
  // The picture is shared and const: both instances below are built from this one copy, so
  // building must not change it.
  auto picture = std::make_shared<const Picture>(ReadGood("two_squares.json"));
  Prefab prefab = LevelLoader::MakePrefab(picture);
  EXPECT_EQ(prefab.name, "two_squares");
  GameObject* holder = scene.CreateObject("holder");
  holder->transform().localPosition = {100, 0, 0};
  GameObject* a = scene.Instantiate(prefab, holder);
  GameObject* b = scene.Instantiate(prefab);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().parent(), holder);
  const Spline& moved = *a->GetComponent<LevelController>()->outlineSplines[0];
  const Spline& still = *b->GetComponent<LevelController>()->outlineSplines[0];
  // Samples are in world space, so the instance under the holder differs from the one without a
  // parent by exactly the holder's offset of (100, 0, 0).
  EXPECT_EQ(moved.samples().front().position, (still.samples().front().position + Vec3{100, 0, 0}));
  // No sprite lookup was passed to MakePrefab, so the renderer gets a placeholder that carries the
  // name from the picture.
  EXPECT_EQ(a->GetComponent<LevelController>()->decorSpriteRenderers[0]->sprite->name, "star_gold");
}

TEST(LevelLoader, TheTableLeavesOutFaultyPicturesWithOneLogLineEach) {
  Log::Clear();
  std::vector<ContentFault> faults;
  LevelCollection c = LevelLoader::LoadLevelTable(Fixture("table"), {}, &faults);
  // levelTemplates lists good, bad, missing, good, no_outline; the gallery no_outline, bad, good, alike
  // (colours some players cannot tell apart: check-content's fault, but the game plays it).
  ASSERT_EQ(c.levelTemplates.size(), 2u);
  // "good" is listed twice and stays twice: an entry is dropped for its faults, not for being a
  // repeat. Five entries less bad, missing and no_outline leave two.
  EXPECT_EQ(c.levelTemplates[0].name, "good");
  EXPECT_EQ(c.levelTemplates[1].name, "good");
  ASSERT_EQ(c.levelGalleryTemplates.size(), 3u);
  EXPECT_EQ(c.levelGalleryTemplates[0].name, "no_outline");  // a gallery picture needs no outline
  EXPECT_EQ(c.levelGalleryTemplates[1].name, "good");
  EXPECT_EQ(c.levelGalleryTemplates[2].name, "alike");

  std::vector<std::string> lines = Log::Lines();
  // Counts the log lines that mention a file name; the tests below use it to show that a picture
  // is named once however often the table lists it.
  auto count = [&](const std::string& what) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  EXPECT_EQ(count("bad.json"), 1);  // listed twice, named once
  EXPECT_EQ(count("missing.json"), 1);
  EXPECT_EQ(count("no_outline.json"), 1);
  ASSERT_EQ(lines.size(), 3u);
  // In the order the table names them, though the files are read on several threads.
  EXPECT_NE(lines[0].find("bad.json"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("missing.json"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("no_outline.json"), std::string::npos) << lines[2];
  ASSERT_FALSE(faults.empty());
  // The fault list keeps the table's order as well, so its first and last entries belong to the
  // first and last faulty pictures.
  EXPECT_NE(faults.front().ToString().find("bad.json"), std::string::npos) << faults.front().ToString();
  EXPECT_NE(faults.back().ToString().find("no_outline.json"), std::string::npos) << faults.back().ToString();

  // What is left builds and plays.
  Scene scene;
  // Levels are numbered after the faulty entries have gone: level 2 is the entry that stands
  // fourth in the table.
  GameObject* level = scene.Instantiate(*c.GetLevelTemplate(2, false));
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetComponent<LevelController>()->outlineSplines.size(), 1u);
}

TEST(LevelLoader, AMissingOrBrokenTableGivesAnEmptyCollectionAndALogLine) {
  Log::Clear();
  std::vector<ContentFault> faults;
  LevelCollection c = LevelLoader::LoadLevelTable(Fixture("broken"), {}, &faults);  // no levels.json there
  EXPECT_TRUE(c.levelTemplates.empty());
  EXPECT_EQ(c.GetLevelTemplate(1, false), nullptr);
  // A table that can't be read counts as one fault with one log line, and the caller gets a usable
  // empty collection instead of an exception.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(Log::Lines().size(), 1u);
}

TEST(ShippedContent, EveryLevelLoadsAndItsOutlinesSplitIntoStrokes) {
  Log::Clear();
  std::vector<ContentFault> faults;
  LevelCollection c = LevelLoader::LoadLevelTable(SourceDir() / "content", {}, &faults);
  // Each fault becomes a failure of its own, so one run lists everything that is wrong with the
  // content.
  for (const ContentFault& f : faults) ADD_FAILURE() << f.ToString();
  EXPECT_TRUE(Log::Lines().empty());
  // Three is the smallest count that has a level between the first and the last, which
  // GetLevelTemplate draws from past the end of the table.
  ASSERT_GE(c.levelTemplates.size(), 3u);
  Scene scene;
  // Level numbers start at 1, so the loop includes size() itself; starting at 0 would give a null
  // template.
  for (int level = 1; level <= static_cast<int>(c.levelTemplates.size()); ++level) {
    GameObject* root = scene.Instantiate(*c.GetLevelTemplate(level, false));
    auto* lc = root->GetComponent<LevelController>();
    ASSERT_FALSE(lc->outlineSplines.empty());
    ASSERT_FALSE(lc->colorSplines.empty());
    for (const Ref<Spline>& s : lc->outlineSplines) {
      // Brings the samples up to date first, so that the strokes and the sample count below
      // describe the same curve.
      s->RebuildImmediate();
      std::vector<SplineCurve> strokes = GameUtility::ToMultiCurves(*s, OutlineConfig::InverseOf(*s->gameObject()));
      std::size_t total = 0;
      for (const SplineCurve& st : strokes) total += st.points.size();
      // Neighbouring strokes share one joint, so n strokes hold n - 1 points more than there are
      // samples: three strokes from 50 samples hold 52 points. The direction from OutlineConfig
      // doesn't affect the total.
      EXPECT_EQ(total, s->samples().size() + strokes.size() - 1) << root->name() << " " << s->gameObject()->name();
    }
  }
}

}  // namespace
}  // namespace db
