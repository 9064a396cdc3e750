#pragma once
#include <vector>

namespace plat {

// Whole-pixel rectangle, top left origin; empty when w or h is not positive.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  long area() const { return empty() ? 0 : long(w) * long(h); }
  bool intersects(const PixelRect& o) const {
    return !empty() && !o.empty() && x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool operator==(const PixelRect&) const = default;
};

PixelRect unite(const PixelRect& a, const PixelRect& b);

// The parts of a picture to draw again: a few rectangles within the
// picture's bounds, covering every rectangle added. Rectangles that overlap
// or nearly touch are merged (one larger drawing costs less than two calls
// over the same drawings); past kMaxRects they all become one.
class DirtyRegion {
 public:
  static constexpr int kMaxRects = 8;
  // Gap in pixels under which two rectangles are drawn as one.
  static constexpr int kMergeGap = 16;

  explicit DirtyRegion(int width = 0, int height = 0) : width_(width), height_(height) {}
  void reset(int width, int height);
  void add(PixelRect r);
  const std::vector<PixelRect>& rects() const { return rects_; }
  long area() const;
  bool empty() const { return rects_.empty(); }

 private:
  int width_, height_;
  std::vector<PixelRect> rects_;
};

}  // namespace plat
