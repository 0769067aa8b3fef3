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

TEST(FrameDamage, EveryFrameOfALevelMatchesAFullRedraw) {
  sdl::BackendOptions o;
  o.headless = true;
  o.width = kWidth;
  o.height = kHeight;
  o.audio = false;
  int frames = 0, partial = 0, skipped = 0, mismatched = 0, keptColour = 0, keptPartial = 0;
  long long damaged = 0;
  test::PlayScriptedLevel(o, [&](sdl::SdlBackend& backend, const Scene& scene) {
    sdl::SdlRenderer& renderer = backend.renderer();
    // The win card's camera keeps the last frame's colour and turns: the backdrop under the card hides
    // what was kept, so these frames are partial too and must match as well.
    const Camera* cam = Camera::Main(scene);
    const bool keeps = cam && cam->clearFlags != CameraClearFlags::SolidColor;
    if (keeps) ++keptColour;
    // The frame as the game draws it: only what changed, over what the target kept.
    backend.Render(scene);
    sdl::Capture tracked = backend.ReadPixels();
    const bool whole = renderer.lastStats().damagedPixels >= static_cast<long long>(kWidth) * kHeight;
    if (!renderer.lastFrameDrew()) ++skipped;
    else if (!whole) ++partial;
    if (keeps && !whole) ++keptPartial;
    damaged += renderer.lastStats().damagedPixels;
    // The same state drawn again from nothing.
    renderer.InvalidateAll();
    backend.Render(scene);
    int worst = 0;
    int n = test::PixelsApart(tracked, backend.ReadPixels(), kTolerance, &worst);
    if (n > 0 && ++mismatched <= 5) ADD_FAILURE() << "frame " << frames << ": " << n << " pixels differ, by up to " << worst;
    ++frames;
  });
  EXPECT_EQ(mismatched, 0) << "of " << frames << " frames";
  // The comparison means something only if most frames really were partial or skipped.
  EXPECT_GT(frames, 300);
  EXPECT_GT(keptColour, 0) << "the level ends on the win card";
  EXPECT_GT(keptPartial, keptColour / 2) << "of " << keptColour << " win card frames, most drawn only where they changed";
  EXPECT_GT(partial + skipped, frames * 3 / 4) << partial << " partial and " << skipped << " skipped of " << frames;
  EXPECT_LT(damaged, static_cast<long long>(frames) * kWidth * kHeight / 2);
}

}  // namespace
}  // namespace db
