/*
 * Collects the areas to redraw as a short list of rectangles. Each added one is clipped to the
 * picture, then absorbs its neighbours before it is stored, so the stored ones never overlap and
 * area() counts no pixel twice.
 */
#include "engine/dirty_region.h"

#include <algorithm>

namespace plat {

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

void DirtyRegion::reset(int width, int height) {
  width_ = width;
  height_ = height;
  rects_.clear();
}

void DirtyRegion::add(PixelRect r) {
  // Within the picture.
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + std::max(r.w, 0), width_), y1 = std::min(r.y + std::max(r.h, 0), height_);
  r = {x0, y0, x1 - x0, y1 - y0};
  // A rectangle wholly outside the picture ends up with no width or height here.
  if (r.empty()) return;
  // A merge can reach further rectangles: merge until none is near.
  for (bool merged = true; merged;) {
    merged = false;
    // With x 0 and w 10 this spans -16 to 26: a neighbour starting at 25 merges, one at 26 stays
    // apart.
    const PixelRect grown{r.x - kMergeGap, r.y - kMergeGap, r.w + 2 * kMergeGap, r.h + 2 * kMergeGap};
    for (size_t i = 0; i < rects_.size(); ++i)
      if (rects_[i].intersects(grown)) {
        r = unite(r, rects_[i]);
        rects_.erase(rects_.begin() + long(i));
        merged = true;
        break;
      }
  }
  rects_.push_back(r);
  if (int(rects_.size()) > kMaxRects) {
    PixelRect all;
    for (const PixelRect& q : rects_) all = unite(all, q);
    rects_.assign(1, all);
  }
}

long DirtyRegion::area() const {
  long a = 0;
  for (const PixelRect& r : rects_) a += r.area();
  return a;
}

}  // namespace plat
