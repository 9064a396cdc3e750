/*
 * Clamps the window size to at least 1 by 1 and derives the safe area.
 */
#include "engine/screen.h"

#include <algorithm>

namespace plat {

void Screen::setSize(int w, int h) {
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
}

Rect Screen::safeArea() const {
  if (safeOverride_) return *safeOverride_;
  return {0, 0, float(width_), float(height_)};
}

}  // namespace plat
