// The offscreen target drawn in bands on several lanes at once must give the very pixels of one lane
// drawing it all, in every frame of a level: bands whose edges cut through triangles, masks, composites,
// text and blits, in frames drawn whole and frames drawn only where they changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_draw_lanes.h"
#include "platform/sdl/sdl_renderer.h"
#include "scripted_level.h"

namespace db {
namespace {

struct Played {
  std::vector<std::uint64_t> frames;  // a hash of each frame's pixels
  int lanes = 0;
  int drawn = 0;
  int partial = 0;
  int masked = 0;
};

Played Play(int lanes, int laneRows) {
  sdl::BackendOptions o;
  o.headless = true;
  o.width = 270;
  o.height = 480;
  o.audio = false;
  o.drawLanes = lanes;
  o.laneRows = laneRows;
  Played p;
  test::PlayScriptedLevel(o, [&](sdl::SdlBackend& backend, const Scene& scene) {
    p.lanes = backend.drawLanes().count();
    backend.Render(scene);
    const sdl::SdlRenderer::Stats& s = backend.renderer().lastStats();
    if (backend.renderer().lastFrameDrew()) ++p.drawn;
    if (s.damagedPixels > 0 && s.damagedPixels < 270 * 480) ++p.partial;
    if (s.maskedPixels > 0) ++p.masked;
    const sdl::Capture c = backend.ReadPixels();
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t byte : c.rgba) h = (h ^ byte) * 1099511628211ull;
    p.frames.push_back(h);
  });
  return p;
}

TEST(DrawLanes, EveryFrameOfALevelMatchesOneLanePixelForPixel) {
  // Bands of 37 rows dealt round three lanes: no band edge falls where the frame's halves or thirds do.
  const Played lanes = Play(3, 37);
  const Played one = Play(1, 0);
  ASSERT_EQ(lanes.lanes, 3);
  ASSERT_EQ(one.lanes, 1);
  ASSERT_EQ(lanes.frames.size(), one.frames.size()) << "both runs play the same frames";
  std::string differing;
  int n = 0;
  for (std::size_t i = 0; i < one.frames.size(); ++i) {
    if (lanes.frames[i] == one.frames[i]) continue;
    if (++n <= 10) differing += " " + std::to_string(i);
  }
  EXPECT_EQ(n, 0) << "of " << one.frames.size() << " frames differ, first:" << differing;
  // The comparison means something only with frames drawn whole, in part and through masks.
  EXPECT_GT(lanes.drawn, 300);
  EXPECT_GT(lanes.partial, 100);
  EXPECT_GT(lanes.masked, 20);
}

TEST(DrawLanes, BandsCoverEveryRowOnce) {
  struct Case {
    int lanes, rows, height;
  };
  for (const Case c : {Case{3, 0, 480}, Case{3, 157, 480}, Case{8, 0, 7}, Case{4, 0, 1921}, Case{2, 500, 480}}) {
    SCOPED_TRACE(std::to_string(c.lanes) + " lanes, bands of " + std::to_string(c.rows) + " rows over " +
                 std::to_string(c.height));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, c.height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(s);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    ASSERT_TRUE(r);
    {
      sdl::DrawLanes lanes(r, s, c.lanes);
      lanes.SetBandHeight(c.rows);
      ASSERT_EQ(lanes.count(), c.lanes);
      std::vector<int> drawn(static_cast<std::size_t>(c.height), 0);
      std::vector<sdl::PixelBox> bands;
      for (int i = 0; i < lanes.count(); ++i) {
        lanes.Bands(i, 16, c.height, bands);
        for (const sdl::PixelBox& b : bands) {
          EXPECT_EQ(b.x0, 0);
          EXPECT_EQ(b.x1, 16);
          for (int y = b.y0; y < b.y1; ++y) ++drawn[static_cast<std::size_t>(y)];
        }
      }
      EXPECT_EQ(drawn, std::vector<int>(static_cast<std::size_t>(c.height), 1));
      // Every lane runs, each once.
      std::vector<int> ran(static_cast<std::size_t>(lanes.count()), 0);
      lanes.Run([&](int lane) { ++ran[static_cast<std::size_t>(lane)]; });
      EXPECT_EQ(ran, std::vector<int>(static_cast<std::size_t>(lanes.count()), 1));
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace db
