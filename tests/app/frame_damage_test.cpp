// A level played the way --autoplay plays it, each frame drawn the way the game draws it (only what the
// damage tracker says changed, over the pixels the target kept) and then the same state again with
// every pixel redrawn. The two must match in every frame, from the first one to the win card.
#include <gtest/gtest.h>

#include <string>

#include "../render/render_fixture.h"
#include "platform/render/render.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_renderer.h"
#include "scripted_level.h"

namespace db {
namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// Per channel, as the render tests allow for the same picture drawn two ways.
constexpr int kTolerance = 2;

struct Checked {
  int frames = 0, partial = 0, skipped = 0, mismatched = 0, keptColour = 0, keptPartial = 0, compared = 0;
  int uiOnlyRects = 0;  // damaged rectangles where only the UI changed, so the world layer was copied as kept
  long long damaged = 0;
};

// Plays the level, drawing every frame as the game does; every `every`-th frame is then drawn again from
// nothing and compared. Between two comparisons the frames build on each other, as in the game.
Checked PlayAndCompare(sdl::BackendOptions o, int every) {
  o.headless = true;
  o.width = kWidth;
  o.height = kHeight;
  o.audio = false;
  Checked c;
  test::PlayScriptedLevel(o, [&](sdl::SdlBackend& backend, const Scene& scene) {
    sdl::SdlRenderer& renderer = backend.renderer();
    // The win card's camera keeps the last frame's colour and turns: the backdrop under the card hides
    // what was kept, so these frames are partial too and must match as well.
    const Camera* cam = Camera::Main(scene);
    const bool keeps = cam && cam->clearFlags != CameraClearFlags::SolidColor;
    if (keeps) ++c.keptColour;
    // The frame as the game draws it: only what changed, over what the target kept.
    backend.Render(scene);
    const sdl::SdlRenderer::Stats& stats = renderer.lastStats();
    const bool whole = stats.damagedPixels >= static_cast<long long>(kWidth) * kHeight;
    if (!renderer.lastFrameDrew()) ++c.skipped;
    else if (!whole) ++c.partial;
    if (keeps && !whole) ++c.keptPartial;
    c.damaged += stats.damagedPixels;
    c.uiOnlyRects += stats.damageRects - stats.worldRects;
    if (c.frames++ % every != 0) return;
    sdl::Capture tracked = backend.ReadPixels();
    // The same state drawn again from nothing.
    renderer.InvalidateAll();
    backend.Render(scene);
    ++c.compared;
    int worst = 0;
    int n = test::PixelsApart(tracked, backend.ReadPixels(), kTolerance, &worst);
    if (n > 0 && ++c.mismatched <= 5)
      ADD_FAILURE() << "frame " << c.frames - 1 << ": " << n << " pixels differ, by up to " << worst;
  });
  return c;
}

TEST(FrameDamage, EveryFrameOfALevelMatchesAFullRedraw) {
  const Checked c = PlayAndCompare({}, 1);
  EXPECT_EQ(c.mismatched, 0) << "of " << c.frames << " frames";
  // The comparison means something only if most frames really were partial or skipped.
  EXPECT_GT(c.frames, 300);
  EXPECT_GT(c.keptColour, 0) << "the level ends on the win card";
  EXPECT_GT(c.keptPartial, c.keptColour / 2) << "of " << c.keptColour << " win card frames, most drawn only where they changed";
  EXPECT_GT(c.partial + c.skipped, c.frames * 3 / 4) << c.partial << " partial and " << c.skipped << " skipped of " << c.frames;
  EXPECT_LT(c.damaged, static_cast<long long>(c.frames) * kWidth * kHeight / 2);
  EXPECT_GT(c.uiOnlyRects, 50) << "rectangles where only the UI changed";
}

// What the world layer keeps from frame to frame (only what a world item changed is drawn into it again)
// must hold over runs of partial frames too, in every lane's rows: bands of 37 rows on three lanes.
TEST(FrameDamage, AFrameAfterRunsOfPartialFramesMatchesAFullRedraw) {
  sdl::BackendOptions o;
  o.drawLanes = 3;
  o.laneRows = 37;
  const Checked c = PlayAndCompare(o, 9);
  EXPECT_EQ(c.mismatched, 0) << "of " << c.compared << " frames compared";
  EXPECT_GT(c.compared, 100);
  EXPECT_GT(c.uiOnlyRects, 50) << "rectangles where only the UI changed";
}

}  // namespace
}  // namespace db
