/*
 * Checks the region that collects changed rectangles of a picture: it must cover whatever was
 * added, stay within the picture, and keep its list short by merging. Coverage is tested pixel by
 * pixel, independently of how the region chose to merge, and both tests use a picture of 100 by
 * 100.
 */
#include "engine/dirty_region.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

// Every pixel of every rectangle added (within the picture) is covered.
bool covers(const DirtyRegion& region, const PixelRect& r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      // Pixels off the picture need no cover, so a rectangle wholly outside passes; an empty one
      // passes because the loops never run.
      if (x < 0 || y < 0 || x >= 100 || y >= 100) continue;
      bool in = false;
      for (const PixelRect& q : region.rects()) in = in || (x >= q.x && x < q.x + q.w && y >= q.y && y < q.y + q.h);
      if (!in) return false;
    }
  return true;
}

TEST(DirtyRegion, CoversWhatIsAddedWithinThePicture) {
  struct Case {
    const char* what;
    std::vector<PixelRect> added;
    size_t rects;
  };
  // In the case of the third rectangle, the first two lie 50 pixels apart and stay separate until
  // one spanning x 5 to 65 overlaps both; merging must then go on until a single rectangle is
  // left.
  const Case cases[] = {
      {"nothing", {}, 0},
      {"empty ones", {{5, 5, 0, 10}, {5, 5, 10, -1}}, 0},
      {"outside", {{-20, 5, 10, 10}, {100, 100, 5, 5}}, 0},
      {"one", {{10, 10, 5, 5}}, 1},
      {"far apart", {{0, 0, 5, 5}, {60, 60, 5, 5}}, 2},
      {"overlapping", {{0, 0, 20, 20}, {10, 10, 20, 20}}, 1},
      {"nearly touching", {{0, 0, 10, 10}, {10 + DirtyRegion::kMergeGap - 1, 0, 10, 10}}, 1},
      {"a merge that reaches a third", {{0, 0, 10, 10}, {60, 0, 10, 10}, {5, 0, 60, 5}}, 1},
      {"hanging over the edge", {{90, 90, 30, 30}, {-5, -5, 10, 10}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirtyRegion region(100, 100);
    for (const PixelRect& r : c.added) region.add(r);
    EXPECT_EQ(region.rects().size(), c.rects);
    for (const PixelRect& r : c.added) EXPECT_TRUE(covers(region, r));
    for (const PixelRect& q : region.rects()) {
      EXPECT_GE(q.x, 0);
      EXPECT_GE(q.y, 0);
      EXPECT_LE(q.x + q.w, 100);
      EXPECT_LE(q.y + q.h, 100);
    }
  }
}

TEST(DirtyRegion, ManyScatteredRectanglesBecomeOne) {
  DirtyRegion region(100, 100);
  std::vector<PixelRect> added;
  // The loop includes kMaxRects itself, so one rectangle more than that number is added, which
  // makes the list collapse into one.
  for (int i = 0; i <= DirtyRegion::kMaxRects; ++i) added.push_back({(i % 3) * 40, (i / 3) * 30, 3, 3});
  for (const PixelRect& r : added) region.add(r);
  ASSERT_EQ(region.rects().size(), 1u);
  for (const PixelRect& r : added) EXPECT_TRUE(covers(region, r));
  region.reset(100, 100);
  EXPECT_TRUE(region.empty());
  EXPECT_EQ(region.area(), 0);
}

}  // namespace
}  // namespace plat
