#pragma once
#include "engine/math.h"

namespace plat {

// Orthographic 2D camera looking at the z = 0 plane. Screen pixels have their
// origin at the top left with y down; world units have y up.
class Camera {
 public:
  static constexpr float kDefaultOrthoSize = 6.4f;

  // Half of the visible height in world units.
  float orthoSize() const { return orthoSize_; }
  void setOrthoSize(float s) { orthoSize_ = s > 0 ? s : kDefaultOrthoSize; }

  // World position of the view centre.
  Vec2 position() const { return position_; }
  void setPosition(Vec2 p) { position_ = p; }

  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  // Sizes below one pixel are clamped so the conversions never divide by zero.
  void setScreenSize(int w, int h);

  float aspect() const { return float(width_) / float(height_); }
  float pixelsPerUnit() const { return float(height_) / (2 * orthoSize_); }
  // The visible part of the world (lower left corner, y up).
  Rect viewRect() const;

  // The returned point lies on the z = 0 plane.
  Vec3 screenToWorld(Vec2 px) const;
  // z is ignored: the projection is orthographic.
  Vec2 worldToScreen(Vec3 world) const;

 private:
  float orthoSize_ = kDefaultOrthoSize;
  Vec2 position_{};
  int width_ = 720;
  int height_ = 1280;
};

}  // namespace plat
