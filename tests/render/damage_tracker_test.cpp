// How the damage tracker turns a frame's damaged boxes into the rectangles drawn again: overlapping
// boxes are joined only where one rectangle costs no more pixels than the two, at most kMaxRects stay,
// and every damaged pixel of the screen is covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/sdl/sdl_damage_tracker.h"

namespace db::sdl {
namespace {

constexpr int kSide = 200;

std::vector<PixelBox> Sorted(std::vector<PixelBox> v) {
  std::sort(v.begin(), v.end(), [](const PixelBox& a, const PixelBox& b) {
    return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
  });
  return v;
}

TEST(DamageTracker, JoinsOverlappingBoxesOnlyWhereOneRectangleCostsNoMorePixels) {
  struct Case {
    const char* name;
    std::vector<PixelBox> boxes;
    std::vector<PixelBox> want;  // empty: only the count limit and the cover are checked
  };
  std::vector<PixelBox> scattered;
  for (int i = 0; i < 12; ++i) scattered.push_back({i * 15, (i * 37) % 180, i * 15 + 6, (i * 37) % 180 + 6});
  const Case cases[] = {
      {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
      {"two bars crossing at a corner", {{0, 0, 100, 10}, {90, 0, 100, 100}}, {{0, 0, 100, 10}, {90, 0, 100, 100}}},
      {"mostly over each other", {{0, 0, 10, 10}, {2, 2, 12, 12}}, {{0, 0, 12, 12}}},
      {"one inside the other", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
      {"a third joining the joined", {{0, 0, 10, 10}, {2, 2, 12, 12}, {4, 4, 14, 14}}, {{0, 0, 14, 14}}},
      {"cut to the screen", {{-10, -10, 5, 5}, {190, 190, 260, 260}}, {{0, 0, 5, 5}, {190, 190, 200, 200}}},
      {"more than the limit", scattered, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DamageTracker tracker;
    tracker.Begin();
    tracker.Finish(kSide, kSide, false);  // the first frame is damaged whole
    tracker.Begin();
    for (const PixelBox& b : c.boxes) tracker.AddDamage(b);
    std::vector<PixelBox> got = tracker.Finish(kSide, kSide, false);
    EXPECT_LE(got.size(), static_cast<std::size_t>(DamageTracker::kMaxRects));
    if (!c.want.empty()) {
      EXPECT_EQ(Sorted(got), Sorted(c.want));
    }
    for (const PixelBox& b : c.boxes)
      for (int y = std::max(0, b.y0); y < std::min(kSide, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(kSide, b.x1); ++x)
          ASSERT_TRUE(std::any_of(got.begin(), got.end(), [&](const PixelBox& r) { return r.Intersects({x, y, x + 1, y + 1}); }))
              << "pixel " << x << ", " << y << " is not drawn again";
  }
}

}  // namespace
}  // namespace db::sdl
