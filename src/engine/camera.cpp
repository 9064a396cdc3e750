/*
 * Converts points between screen pixels and world units about the view centre, flipping y, so that
 * either conversion undoes the other.
 */
#include "engine/camera.h"

#include <algorithm>

namespace plat {

void Camera::setScreenSize(int w, int h) {
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
}

Rect Camera::viewRect() const {
  float halfH = orthoSize_, halfW = orthoSize_ * aspect();
  return {position_.x - halfW, position_.y - halfH, 2 * halfW, 2 * halfH};
}

Vec3 Camera::screenToWorld(Vec2 px) const {
  float ppu = pixelsPerUnit();
  // With the default camera, 1280 pixels over 12.8 units give 100 per unit, so pixel (720, 0)
  // becomes (3.6, 6.4).
  return {position_.x + (px.x - width_ * 0.5f) / ppu, position_.y + (height_ * 0.5f - px.y) / ppu, 0};
}

Vec2 Camera::worldToScreen(Vec3 world) const {
  float ppu = pixelsPerUnit();
  return {width_ * 0.5f + (world.x - position_.x) * ppu, height_ * 0.5f - (world.y - position_.y) * ppu};
}

}  // namespace plat
