// The time-lapse's GIF: frames after the first hold only what changed, transparent where nothing did, and
// decode back to the frames given.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "app/animated_gif.h"

namespace db::testing {
namespace {

// Closes the decoder on scope exit, which matters because a failed ASSERT returns from the test
// early.
struct Decoded {
  GifFileType* gif = nullptr;
  ~Decoded() {
    int err = 0;
    if (gif) DGifCloseFile(gif, &err);
  }
};

// Read callback for giflib: UserData points to the position and the number of bytes left. It
// copies no more than what remains and moves both along, so at the end of the data it returns a
// short count and then 0.
int ReadBytes(GifFileType* gif, GifByteType* out, int size) {
  auto* cursor = static_cast<std::pair<const std::uint8_t*, std::size_t>*>(gif->UserData);
  const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(size), cursor->second));
  std::memcpy(out, cursor->first, static_cast<std::size_t>(n));
  cursor->first += n;
  cursor->second -= static_cast<std::size_t>(n);
  return n;
}

// Opaque RGBA pixels, four bytes each: 40 by 30 gives 4800 bytes.
std::vector<std::uint8_t> Fill(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  return px;
}

TEST(AnimatedGif, LaterFramesHoldOnlyTheChangedRectangleAndStillFramesLengthenTheOneBefore) {
  const int w = 40, h = 30;
  AnimatedGif gif(w, h);
  ASSERT_TRUE(gif.ok()) << gif.error();
  auto paper = Fill(w, h, 250, 245, 235);
  auto painted = paper;
  // Paints columns 5 to 24 of rows 10 to 13, a 20 by 4 block at (5, 10). The second stored frame
  // must have exactly this rectangle.
  for (int y = 10; y < 14; ++y)
    for (int x = 5; x < 25; ++x) {
      // Alpha stays at 255 from the fill, so only the colour differs.
      std::uint8_t* p = &painted[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = 255, p[1] = 200, p[2] = 40;
    }
  gif.AddFrame(paper, 10);
  gif.AddFrame(painted, 10);
  gif.AddFrame(painted, 10);  // nothing moved
  gif.AddFrame(paper, 200);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(gif.Finish(bytes)) << gif.error();
  // Four frames go in but three are stored, because the repeated one is merged. No time is lost:
  // 10 + 10 + 10 + 200 = 230.
  EXPECT_EQ(gif.frameCount(), 3);
  EXPECT_EQ(gif.duration(), 230);
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");

  // Declared before the decoder so that it outlives it; the decoder keeps a pointer to this
  // cursor.
  std::pair<const std::uint8_t*, std::size_t> cursor{bytes.data(), bytes.size()};
  int err = 0;
  Decoded d;
  d.gif = DGifOpen(&cursor, ReadBytes, &err);
  ASSERT_TRUE(d.gif) << GifErrorString(err);
  ASSERT_EQ(DGifSlurp(d.gif), GIF_OK) << GifErrorString(d.gif->Error);
  EXPECT_EQ(d.gif->SWidth, w);
  EXPECT_EQ(d.gif->SHeight, h);
  ASSERT_EQ(d.gif->ImageCount, 3);
  // Index 1 is the first painted frame, the earliest that can be cropped against a predecessor.
  const GifImageDesc& second = d.gif->SavedImages[1].ImageDesc;
  EXPECT_EQ(second.Left, 5);
  EXPECT_EQ(second.Top, 10);
  EXPECT_EQ(second.Width, 20);
  EXPECT_EQ(second.Height, 4);
  GraphicsControlBlock gcb;
  ASSERT_EQ(DGifSavedExtensionToGCB(d.gif, 1, &gcb), GIF_OK);
  // 10 of its own plus 10 from the identical frame after it.
  EXPECT_EQ(gcb.DelayTime, 20) << "the still frame lengthens the one before";
  // The painted strip decodes to its colour within what the palette can hold.
  const SavedImage& img = d.gif->SavedImages[1];
  const ColorMapObject* map = img.ImageDesc.ColorMap;
  ASSERT_TRUE(map);
  // The first raster entry is the top-left pixel of the cropped rectangle, so it lies inside the
  // painted block and not on the paper.
  const GifColorType c = map->Colors[img.RasterBits[0]];
  EXPECT_NEAR(c.Red, 255, 8);
  EXPECT_NEAR(c.Green, 200, 8);
  EXPECT_NEAR(c.Blue, 40, 8);
}

TEST(AnimatedGif, RefusesSizesAGifCannotHold) {
  // Covers a zero width, a negative height and a width one past the limit.
  for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {AnimatedGif::kMaxSide + 1, 10}}) {
    AnimatedGif gif(w, h);
    EXPECT_FALSE(gif.ok()) << w << "x" << h;
  }
  // The size is fine here; finishing must fail because no frame was added.
  AnimatedGif empty(4, 4);
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(empty.Finish(bytes));
}

}  // namespace
}  // namespace db::testing
