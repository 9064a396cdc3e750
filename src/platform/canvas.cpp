/*
 * Sizes a canvas to the camera's screen, places it over the camera's view, and converts points
 * between screen pixels and canvas units. The conversions use the screen size and scale stored by
 * the last layout.
 */
#include "platform/canvas.h"

#include <algorithm>

#include "platform/camera.h"
#include "platform/node.h"

namespace plat {

void Canvas::setReferenceResolution(Vec2 r) {
  if (r.x > 0 && r.y > 0) reference_ = r;
}

void Canvas::awake() {
  // Until the first layout the canvas is the reference size at world scale 1.
  applyRect();
}

void Canvas::applyRect() {
  RectLayout& r = node().rect();
  r.anchorMin = {0, 0};
  r.anchorMax = {0, 0};
  r.pivot = {0.5f, 0.5f};
  r.sizeDelta = size_;
}

void Canvas::layout(const Camera& camera) {
  screen_ = {float(camera.screenWidth()), float(camera.screenHeight())};
  // The smaller ratio keeps the whole reference visible. A 1440x1280 screen with a 720x1280
  // reference gives min(2, 1) = 1, so the canvas becomes 1440x1280, with the extra room in width.
  scaleFactor_ = std::min(screen_.x / reference_.x, screen_.y / reference_.y);
  if (!(scaleFactor_ > 0)) scaleFactor_ = 1;
  size_ = {screen_.x / scaleFactor_, screen_.y / scaleFactor_};
  applyRect();

  float s = 2 * camera.orthoSize() / size_.y;
  Node& n = node();
  n.setLocalScale({s, s, 1});
  n.setLocalRotationZ(0);
  Vec3 p = n.localPosition();
  n.setLocalPosition({camera.position().x, camera.position().y, p.z});
}

Vec2 Canvas::screenToCanvas(Vec2 px) const {
  return {(px.x - screen_.x * 0.5f) / scaleFactor_, (screen_.y * 0.5f - px.y) / scaleFactor_};
}

Vec2 Canvas::canvasToScreen(Vec2 p) const {
  return {screen_.x * 0.5f + p.x * scaleFactor_, screen_.y * 0.5f - p.y * scaleFactor_};
}

}  // namespace plat
