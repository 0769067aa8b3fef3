// Gallery thumbnails: drawn from the picture's own splines and preset colours, fitted into the square,
// rendered into textures a picture per frame, and kept across scene reloads.
#include <algorithm>

#include "game/gallery_thumbnails.h"
#include "game/level_collection.h"
#include "game/picture_thumbnail.h"
#include "play_fixture.h"
#include "screens/gallery_popup.h"

namespace db::testing {
namespace {

class GalleryThumbnailsTest : public PlayTest {};

TEST_F(GalleryThumbnailsTest, LineArtIsWhiteAndTheFinishedPictureTakesEachAreasFirstColourUnderTheInk) {
  Start({Strip(1, 1), Strip(0, 3)});
  GameObject* obj = scene().Instantiate(script()->levelCollection->levelGalleryTemplates[1]);
  const auto* level = obj->GetComponent<LevelController>();
  ASSERT_NE(level, nullptr);
  constexpr int kSize = 128;
  const PictureThumbnail::Drawing lineArt = PictureThumbnail::Draw(*level, false, kSize);
  const PictureThumbnail::Drawing finished = PictureThumbnail::Draw(*level, true, kSize);
  scene().DestroyImmediate(obj);

  ASSERT_GT(finished.fills.triangles().size(), 0u);
  for (const Rgba& c : lineArt.fills.colors()) EXPECT_EQ(c, PictureThumbnail::kPaper);
  for (const Rgba& c : finished.fills.colors()) EXPECT_EQ(c, (Rgba{1.0f, 0.0f, 0.0f, 1.0f})) << "colour A of every area";
  EXPECT_EQ(lineArt.ink.vertexCount(), finished.ink.vertexCount()) << "the same lines either way";
  ASSERT_GT(lineArt.ink.vertexCount(), 0);
  for (const Rgba& c : lineArt.ink.colors()) EXPECT_EQ(c, PictureThumbnail::kInk);

  // The picture fills the square up to its margin, centred, in both directions it is widest in.
  Vec4 box = EmptyBounds();
  for (const Vec3& v : finished.ink.vertices()) GrowBounds(box, v.xy());
  const float margin = kSize * PictureThumbnail::kMargin;
  EXPECT_GE(box.x, margin - 3.0f);
  EXPECT_LE(box.z, kSize - margin + 3.0f);
  EXPECT_NEAR((box.x + box.z) * 0.5f, kSize * 0.5f, 1.0f);
  EXPECT_NEAR((box.y + box.w) * 0.5f, kSize * 0.5f, 1.0f);
  EXPECT_NEAR(box.z - box.x, kSize - 2.0f * margin, 6.0f) << "the strip is wider than tall: it spans the width";

  // Rendering clears the target to transparent, draws the fills under the ink, and puts the old target back.
  RecordingRenderDevice device;
  RenderDevice::SetCurrent(&device);
  RenderTexture target(kSize, kSize);
  PictureThumbnail::Render(finished, target);
  RenderDevice::SetCurrent(nullptr);
  Rgba cleared;
  ASSERT_TRUE(device.LastClearColour(&target, cleared));
  EXPECT_EQ(cleared, PictureThumbnail::kClear);
  EXPECT_EQ(device.DrawsSinceClear(&target), 2);
  EXPECT_EQ(device.activeRenderTarget(), nullptr);
  EXPECT_TRUE(target.IsCreated());
}

TEST_F(GalleryThumbnailsTest, APictureIsBakedPerFrameAndTheTexturesOutliveAReload) {
  Start({Strip(1, 1), Strip(0, 2), Strip(0, 2), Strip(0, 2)});
  GalleryThumbnails* thumbnails = scene().FindFirst<GalleryThumbnails>(true);
  ASSERT_NE(thumbnails, nullptr);
  EXPECT_EQ(thumbnails->pictureCount(), 4);
  EXPECT_EQ(thumbnails->bakedCount(), 4) << "done within the first frames, long before the list can open";
  const SpritePtr first = thumbnails->Find(0)->finished;

  ASSERT_TRUE(RunScript(json::array({{{"call", "ReloadLevel"}}})));
  ASSERT_TRUE(RunUntil([this] { return script() && script()->canDraw; }, 5.0f));
  EXPECT_EQ(scene().FindFirst<GalleryThumbnails>(true), thumbnails) << "kept across the reload";
  EXPECT_EQ(thumbnails->Find(0)->finished, first) << "and not rendered again";
  GalleryPopup* popup = script()->galleryPopup.get();
  EXPECT_EQ(popup->galleryItems[0]->completedPicture->GetComponent<Image>()->sprite, first)
      << "the new entries show the kept thumbnails";

  // A table the game has not seen: baked again from the start, one picture a frame.
  thumbnails->levelCollection = std::make_shared<LevelCollection>(*script()->levelCollection);
  EXPECT_EQ(thumbnails->bakedCount(), 0);
  for (int frame = 1; frame <= 4; ++frame) {
    Step();
    EXPECT_EQ(thumbnails->bakedCount(), frame);
  }
}

}  // namespace
}  // namespace db::testing
