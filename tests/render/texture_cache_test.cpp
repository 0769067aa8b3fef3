// The texture cache's pool of dropped rasters: a raster that comes back from it holds the pixels a fresh
// rasterisation gives, in every lane's copy; the pool keeps to its bound; and neither an SVG file that
// changed nor a cache torn down hands back a raster of what is gone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render.h"
#include "platform/sdl/sdl_draw_lanes.h"
#include "platform/sdl/sdl_geometry.h"
#include "platform/sdl/sdl_texture_cache.h"

namespace db {
namespace {

namespace fs = std::filesystem;

// Anti-aliased edges, a gradient and a see-through part: pixels a fault in the pool would change.
const char* kShapes = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ff8000"/><stop offset="1" stop-color="#2040c0" stop-opacity="0.5"/>
  </linearGradient></defs>
  <circle cx="15.3" cy="16.7" r="11.1" fill="url(#g)"/>
  <rect x="3.5" y="2.25" width="9" height="6.6" fill="#10a050" opacity="0.8"/>
</svg>)svg";
// One colour all over: the pool keeps no pixels of it and makes it again by a fill.
const char* kPlain = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">
  <rect x="0" y="0" width="8" height="8" fill="#C08040"/>
</svg>)svg";

std::string PlainIn(const char* colour) {
  std::string s = kPlain;
  return s.replace(s.find("#C08040"), 7, colour);
}

// Lanes (two unless asked otherwise) over a 128 × 128 target, so every raster has a copy to check too.
class Lanes {
 public:
  explicit Lanes(int count = 2) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    lanes_ = std::make_unique<sdl::DrawLanes>(renderer_, surface_, count);
  }
  ~Lanes() {
    lanes_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  sdl::DrawLanes& operator*() { return *lanes_; }

  // The texels of `texture`'s copy in `lane`, copied unblended onto the target and read back.
  std::vector<Uint32> Pixels(SDL_Texture* texture, int lane) {
    SDL_Texture* t = lanes_->Copy(texture, lane);
    SDL_Renderer* r = lanes_->renderer(lane);
    int w = 0, h = 0;
    if (!t || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0) return {};
    SDL_SetRenderDrawColor(r, 1, 2, 3, 4);
    SDL_RenderClear(r);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(t, &blend);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_Rect whole{0, 0, w, h};
    SDL_RenderCopy(r, t, nullptr, &whole);
    SDL_SetTextureBlendMode(t, blend);
    std::vector<Uint32> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    if (SDL_RenderReadPixels(r, &whole, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) != 0) return {};
    return out;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<sdl::DrawLanes> lanes_;
};

// SVG files in a folder of their own, and image textures of them.
class Files {
 public:
  Files() {
    dir_ = fs::temp_directory_path() / ("texture-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  ~Files() { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& svg) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << svg;
    return p.string();
  }
  static std::shared_ptr<Texture> Image(const std::string& path, int size) {
    auto t = std::make_shared<Texture>(Texture::Kind::Image, "image", size, size);
    t->path = path;
    return t;
  }

 private:
  fs::path dir_;
};

// Frames go by until nothing of `texture` is drawn any more (its rasters age out into the pool).
void AgeOut(sdl::TextureCache& cache) {
  for (int i = 0; i < 240; ++i) cache.EndFrame();
}

// Frames go by that draw nothing, long enough for a new size not to count as animating.
void Settle(sdl::TextureCache& cache) {
  for (int i = 0; i < 12; ++i) cache.EndFrame();
}

TEST(TextureCachePool, ARasterThatComesBackHoldsTheFreshPixelsInEveryLane) {
  Lanes lanes;
  Files files;
  struct Way {
    const char* name;
    std::function<void(sdl::TextureCache&, std::shared_ptr<Texture>&)> drop;
  };
  const Way ways[] = {
      {"not drawn for a while", [](sdl::TextureCache& c, std::shared_ptr<Texture>&) { AgeOut(c); }},
      {"pushed out by newer sizes",
       [](sdl::TextureCache& c, std::shared_ptr<Texture>& t) {
         for (int size = 50; size < 56; ++size) {
           Settle(c);
           ASSERT_NE(c.ForDrawing(*t, static_cast<float>(size), static_cast<float>(size)), nullptr);
         }
         Settle(c);
       }},
      {"its image gone", [](sdl::TextureCache&, std::shared_ptr<Texture>& t) { t = Files::Image(t->path, 32); }},
  };
  const std::string images[] = {files.Write("shapes.svg", kShapes), files.Write("plain.svg", kPlain)};
  for (const std::string& path : images) {
    for (const Way& way : ways) {
      SCOPED_TRACE(path + ", " + way.name);
      // What a cache that never dropped anything makes of it.
      sdl::TextureCache fresh(*lanes);
      auto first = Files::Image(path, 32);
      SDL_Texture* want = fresh.ForDrawing(*first, 45.0f, 45.0f);
      ASSERT_NE(want, nullptr);

      sdl::TextureCache cache(*lanes);
      auto image = Files::Image(path, 32);
      ASSERT_NE(cache.ForDrawing(*image, 45.0f, 45.0f), nullptr);
      way.drop(cache, image);
      ASSERT_GE(cache.pooledCount(), 1u);
      const std::uint64_t made = cache.rastersMade(), rasterised = cache.rasterisations();
      std::optional<SDL_Color> uniform;
      SDL_Texture* back = cache.ForDrawing(*image, 45.0f, 45.0f, &uniform);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(cache.rastersMade(), made + 1);
      EXPECT_EQ(cache.rasterisations(), rasterised) << "rasterised again instead of taken from the pool";
      EXPECT_EQ(uniform.has_value(), path == images[1]);
      for (int lane = 0; lane < 2; ++lane) {
        const std::vector<Uint32> a = lanes.Pixels(want, lane), b = lanes.Pixels(back, lane);
        ASSERT_EQ(a.size(), 45u * 45u) << "lane " << lane;
        EXPECT_TRUE(a == b) << "lane " << lane << ": the raster from the pool has other pixels";
      }
    }
  }
}

TEST(TextureCachePool, KeepsToItsBoundDroppingTheOldestFirst) {
  Lanes lanes;
  Files files;
  const std::string shapes = files.Write("shapes.svg", kShapes);
  // 40 KB a lane: two 60 × 60 rasters (14 400 bytes a lane each) fit, a third pushes out the first.
  constexpr std::size_t kBound = 40 << 10;
  sdl::TextureCache cache(*lanes, kBound);
  std::vector<std::shared_ptr<Texture>> images;
  for (int i = 0; i < 4; ++i) {
    // An image of its own for each, each gone after its one size (its raster goes to the pool).
    auto image = Files::Image(shapes, 32);
    ASSERT_NE(cache.ForDrawing(*image, 60.0f + static_cast<float>(i), 60.0f + static_cast<float>(i)), nullptr);
    image.reset();
    EXPECT_LE(cache.pooledBytes(), 2 * kBound);
  }
  EXPECT_EQ(cache.pooledCount(), 2u);
  EXPECT_EQ(cache.pooledBytes(), 2u * 4u * (62u * 62u + 63u * 63u));
  auto image = Files::Image(shapes, 32);
  const std::uint64_t rasterised = cache.rasterisations();
  ASSERT_NE(cache.ForDrawing(*image, 63.0f, 63.0f), nullptr);
  EXPECT_EQ(cache.rasterisations(), rasterised) << "the last one dropped is kept";
  Settle(cache);
  ASSERT_NE(cache.ForDrawing(*image, 60.0f, 60.0f), nullptr);
  EXPECT_EQ(cache.rasterisations(), rasterised + 1) << "the first one dropped went";

  // Larger than the pool: not kept. One colour all over, however large: kept without its pixels.
  auto large = Files::Image(shapes, 32);
  ASSERT_NE(cache.ForDrawing(*large, 120.0f, 120.0f), nullptr);
  auto plain = Files::Image(files.Write("plain.svg", kPlain), 8);
  ASSERT_NE(cache.ForDrawing(*plain, 1000.0f, 1000.0f), nullptr);
  const std::size_t before = cache.pooledCount(), bytes = cache.pooledBytes();
  large.reset();
  plain.reset();
  EXPECT_EQ(cache.pooledCount(), before + 1);
  EXPECT_EQ(cache.pooledBytes(), bytes);
}

TEST(TextureCachePool, AChangedFileOrANewCacheIsRasterisedAfresh) {
  Lanes lanes;
  Files files;
  const std::string path = files.Write("swatch.svg", PlainIn("#ff0000"));
  auto red = std::make_unique<sdl::TextureCache>(*lanes);
  auto image = Files::Image(path, 8);
  ASSERT_NE(red->ForDrawing(*image, 40.0f, 40.0f), nullptr);
  image = Files::Image(path, 8);  // the first image's raster goes to the pool
  ASSERT_EQ(red->pooledCount(), 1u);

  // The same file with other contents: a new image of it does not get the old raster.
  files.Write("swatch.svg", PlainIn("#0000ff"));
  std::optional<SDL_Color> colour;
  SDL_Texture* blue = red->ForDrawing(*image, 40.0f, 40.0f, &colour);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(red->rasterisations(), 2u);
  ASSERT_TRUE(colour.has_value());
  EXPECT_EQ(colour->r, 0);
  EXPECT_EQ(colour->b, 255);
  EXPECT_EQ(lanes.Pixels(blue, 1).front(), 0xff0000ffu);

  // A cache torn down takes its pool with it: a new one rasterises, and an image that outlives the
  // old cache neither reaches into it nor keeps a texture of it.
  image = Files::Image(path, 8);
  ASSERT_EQ(red->pooledCount(), 2u);
  auto survivor = Files::Image(path, 8);
  ASSERT_NE(red->ForDrawing(*survivor, 30.0f, 30.0f), nullptr);
  red.reset();
  sdl::TextureCache next(*lanes);
  SDL_Texture* again = next.ForDrawing(*image, 40.0f, 40.0f);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(next.rasterisations(), 1u);
  EXPECT_EQ(lanes.Pixels(again, 0).front(), 0xff0000ffu);
  ASSERT_NE(next.ForDrawing(*survivor, 30.0f, 30.0f), nullptr);
  EXPECT_EQ(next.rasterisations(), 2u);
  survivor.reset();
  EXPECT_EQ(next.pooledCount(), 1u);
}

// A batch of one blit of all of `texture` onto the square at (x, y), `size` pixels a side.
std::vector<sdl::Batch> BlitOf(SDL_Texture* texture, float x, float y, float size) {
  auto at = [](float px, float py, float u, float v) {
    sdl::Vtx p;
    p.x = px;
    p.y = py;
    p.u = u;
    p.v = v;
    p.c = Rgba{1.0f, 1.0f, 1.0f, 1.0f};
    return p;
  };
  const sdl::Vtx quad[4] = {at(x, y + size, 0, 0), at(x + size, y + size, 1, 0), at(x + size, y, 1, 1), at(x, y, 0, 1)};
  std::vector<sdl::Batch> batches(1);
  batches[0].texture = texture;
  batches[0].AddPolygon(quad, 4);
  return batches;
}

// A stretched blit is drawn from a copy at its exact size. On one lane the copy is made once a size is
// drawn two frames in a row; on several, at once for the frame (each lane would otherwise stretch all of
// a blit its band cuts), and a copy made so goes with the first frame that does not draw it: an image
// animating through a new size every frame holds one copy, not one per size.
TEST(TextureCacheScaledCopies, OnSeveralLanesACopyIsMadeAtOnceAndLivesOnlyWhileDrawn) {
  Files files;
  auto image = Files::Image(files.Write("shapes.svg", kShapes), 32);
  for (int count : {1, 2}) {
    SCOPED_TRACE(testing::Message() << count << " lanes");
    Lanes lanes(count);
    sdl::TextureCache cache(*lanes);
    SDL_Texture* source = cache.ForDrawing(*image, 32.0f, 32.0f);
    ASSERT_NE(source, nullptr);
    auto copyFor = [&](float size) {
      std::vector<sdl::Batch> batches = BlitOf(source, 10.0f, 10.0f, size);
      cache.UseScaledCopies(batches);
      return batches.back().texture;
    };

    // A size drawn for one frame only.
    SDL_Texture* once = copyFor(45.0f);
    if (count == 1) {
      EXPECT_EQ(once, source) << "one lane: drawn stretched until the size holds";
    } else {
      ASSERT_NE(once, source) << "several lanes: a copy at once";
      ASSERT_NE((*lanes).Copy(once, 1), nullptr) << "with its lane copy";
    }
    cache.EndFrame();

    // An animation: a new size every frame; only the frame's own copy lives.
    int made = 0;
    for (int frame = 0; frame < 20; ++frame) {
      if (copyFor(50.0f + static_cast<float>(frame)) != source) ++made;
      cache.EndFrame();
      EXPECT_EQ(cache.scaledCopyCount(), count == 1 ? 0u : 1u) << "frame " << frame;
    }
    EXPECT_EQ(made, count == 1 ? 0 : 20);
    cache.EndFrame();
    EXPECT_EQ(cache.scaledCopyCount(), 0u) << "a frame that draws none of them";

    // A size that holds keeps its copy on any number of lanes, also through frames that draw nothing.
    copyFor(80.0f);
    cache.EndFrame();
    SDL_Texture* held = copyFor(80.0f);
    ASSERT_NE(held, source);
    cache.EndFrame();
    cache.EndFrame();
    EXPECT_TRUE(cache.TouchCopy(held));
  }
}

}  // namespace
}  // namespace db
