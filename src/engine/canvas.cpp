/*
 * Fits a canvas to the screen and switches objects between two placements as its orientation
 * changes. A layout chooses the reference, derives the scale and then the size from it, and stores
 * what the point conversions and landscape() read later. OrientationLayout polls that stored flag,
 * so a new orientation reaches it only after a layout has run.
 */
#include "engine/canvas.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/node.h"

namespace plat {

void Canvas::setReferenceResolution(Vec2 r) {
  if (r.x > 0 && r.y > 0) reference_ = r;
}

void Canvas::setLandscapeReference(Vec2 r) {
  if (r.x > 0 && r.y > 0) landscapeReference_ = r;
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

float Canvas::scaleFor(Vec2 screenPx) const {
  const bool wide = landscapeReference_.x > 0 && screenPx.x > screenPx.y;
  const Vec2 ref = wide ? landscapeReference_ : reference_;
  // The smaller ratio keeps the whole reference visible: 1080x2400 against 720x1280 gives min(1.5,
  // 1.875) = 1.5, so the canvas becomes 720x1600.
  const float k = std::min(screenPx.x / ref.x, screenPx.y / ref.y);
  // A screen with a zero side would give 0 here, and sizeFor divides by the result.
  return k > 0 ? k : 1;
}

Vec2 Canvas::sizeFor(Vec2 screenPx) const {
  const float k = scaleFor(screenPx);
  return {screenPx.x / k, screenPx.y / k};
}

void Canvas::layout(const Camera& camera) {
  screen_ = {float(camera.screenWidth()), float(camera.screenHeight())};
  // Must stay the same test as in scaleFor, or the flag and the chosen reference would disagree.
  landscape_ = landscapeReference_.x > 0 && screen_.x > screen_.y;
  scaleFactor_ = scaleFor(screen_);
  size_ = sizeFor(screen_);
  applyRect();

  // The view is twice orthoSize high, so 12.8 world units over 1280 canvas units give a scale of
  // 0.01.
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

void OrientationLayout::awake() {
  Node& n = node();
  if (landscape.rect) portrait_.rect = n.rect();
  portrait_.scale = n.localScale().x;
}

void OrientationLayout::apply() {
  const Canvas* canvas = node().getComponentInParent<Canvas>();
  const int want = canvas && canvas->landscape() ? 1 : 0;
  if (want == applied_) return;
  // Leaving portrait: what the object has now is its portrait placement
  // (something may have moved it since it woke).
  Node& n = node();
  // On the first run applied_ is -1, so the placement taken in awake stands.
  if (applied_ == 0) {
    if (landscape.rect) portrait_.rect = n.rect();
    portrait_.scale = n.localScale().x;
  }
  applied_ = want;
  const Placement& p = placementFor(want == 1);
  if (p.rect) n.rect() = *p.rect;
  // Only x and y take the placement's scale; z keeps its own.
  const Vec3 sc = n.localScale();
  n.setLocalScale({p.scale, p.scale, sc.z});
}

OrientationLayout* placeInLandscape(Node* node, Vec2 pos, std::optional<Vec2> size, float scale) {
  auto* o = node->getComponent<OrientationLayout>();
  if (!o) o = node->addComponent<OrientationLayout>();
  RectLayout r;
  r.anchoredPosition = pos;
  r.sizeDelta = size.value_or(node->rect().sizeDelta);
  o->landscape.rect = r;
  o->landscape.scale = scale;
  return o;
}

OrientationLayout* scaleInLandscape(Node* node, float scale) {
  auto* o = node->getComponent<OrientationLayout>();
  if (!o) o = node->addComponent<OrientationLayout>();
  o->landscape.scale = scale;
  return o;
}

}  // namespace plat
