/*
 * Keeps a layout element out of the screen's cut-off areas, and shrinks it if the move brings it
 * too close to a neighbour. start records the template position in originPosition, from which both
 * shift methods measure, so it has to be set before they are called. Once the element is moved,
 * keepClear compares the drawn bounds of the two subtrees in world units and scales this one about
 * its top edge.
 */
#include "shell/screen_safe_helper.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui_image.h"

namespace varnel {

namespace {
std::string num(float v) {
  // Whole pixel counts print without decimals.
  if (v == float(long(v))) return std::to_string(long(v));
  return std::to_string(v);
}
}  // namespace

// The smaller of the two ratios is used: a screen twice the reference width and three times its
// height gives 2. A size of 0 gives 1, so the result can be divided by.
float ScreenSafeHelper::pixelsPerCanvasUnit(int screenWidth, int screenHeight) {
  const plat::Vec2 ref = plat::Canvas::kDefaultReference;
  const float k = std::min(float(screenWidth) / ref.x, float(screenHeight) / ref.y);
  return k > 0 ? k : 1.0f;
}

float ScreenSafeHelper::divisor() const {
  const float d = ratio - addDistanceAndroid;
  return d > 0 ? d : 1.0f;
}

// Y grows upwards, so the inset is subtracted. With an origin of -100, an inset of 90 pixels and a
// divisor of 1.5, the element goes to -160.
plat::Vec2 ScreenSafeHelper::GetTallScreenSafe(float topInset) {
  testInEditor = false;
  return {originPosition.x, originPosition.y - topInset / divisor()};
}

// A safe area narrower than the screen gives a negative shift, to the left: 2300 of 2400 pixels
// with a divisor of 2 moves it by -50.
plat::Vec2 ScreenSafeHelper::GetWideScreenSafe(float screenWidth, float safeWidth) {
  testInEditor = false;
  return {originPosition.x + (safeWidth - screenWidth) / divisor(), originPosition.y};
}

void ScreenSafeHelper::start() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  originPosition = node().anchoredPosition();
  const float w = float(e->screen().width()), h = float(e->screen().height());
  const plat::Rect safe = e->screen().safeArea();
  plat::Log::debug("Width : " + num(w) + " - Height: " + num(h));
  plat::Log::debug("Safe Area Width : " + num(safe.w) + " - Height: " + num(safe.h));
  // Both shifts start from the template's place: the wide one wins.
  // A top element clears what is cut from the top only: a home bar at the
  // bottom would push it down onto what lies below.
  if (tallScreen) node().setAnchoredPosition(GetTallScreenSafe(safe.y));
  if (wideScreen) node().setAnchoredPosition(GetWideScreenSafe(w, safe.w));
  // Runs after the shift because it measures where the element is now.
  if (tallScreen && safe.y > 0) keepClear();
}

namespace {
// Grows the box held in the four references. An inactive node drops its whole subtree, while an
// active one without a visible picture still passes on to its children.
void addDrawn(const plat::Node& n, const plat::Node::Frame& parent, float& x0, float& y0, float& x1, float& y1) {
  if (!n.activeSelf() || n.isDestroyed()) return;
  const plat::Node::Frame frame = n.frameIn(parent);
  const plat::Image* img = n.getComponent<plat::Image>();
  if (img && img->enabled() && img->drawColor().a > 0 && !img->shownSprite().empty()) {
    const plat::Rect r = frame.localRect();
    // Taking the minimum and maximum over both corners keeps the box right when a negative scale
    // swaps them.
    for (plat::Vec2 c : {plat::Vec2{r.x, r.y}, plat::Vec2{r.x + r.w, r.y + r.h}}) {
      const plat::Vec3 p = frame.world.apply({c.x, c.y, 0});
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  }
  for (size_t i = 0; i < n.childCount(); ++i) addDrawn(*n.child(i), frame, x0, y0, x1, y1);
}
}  // namespace

plat::Rect ScreenSafeHelper::drawnBounds(const plat::Node& node) {
  // The box starts inside out, so x0 is still above x1 afterwards if nothing was drawn.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  const plat::Node::Frame parent = node.parent() ? node.parent()->frame() : plat::Node::Frame{};
  addDrawn(node, parent, x0, y0, x1, y1);
  if (x0 > x1) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

void ScreenSafeHelper::keepClear() {
  plat::Node* below = keepAbove.get();
  if (!below || !below->activeInHierarchy()) return;
  const plat::Rect mine = drawnBounds(node()), theirs = drawnBounds(*below);
  if (mine.w <= 0 || theirs.w <= 0) return;
  // Side by side (a wide layout) there is nothing to keep clear of.
  if (mine.x >= theirs.x + theirs.w || theirs.x >= mine.x + mine.w) return;
  // Turns keepGap from layout units into the world units the bounds are in.
  const float unit = node().parent() ? std::fabs(node().parent()->worldScale().y) : 1.0f;
  const float top = mine.y + mine.h, bottom = mine.y;
  const float limit = theirs.y + theirs.h + keepGap * unit;
  // Either the element already clears the limit, or its top edge isn't above it and shrinking
  // towards that edge can't help.
  if (bottom >= limit || top <= limit) return;
  // With top 300, bottom 100 and limit 150, f is 150 / 200 = 0.75, which puts the bottom at 150. A
  // limit of 250 would give 0.25 and is held at kLeastScale.
  const float f = std::max(kLeastScale, (top - limit) / (top - bottom));
  // Smaller about its own position, then moved up so its top edge stays.
  const plat::Vec3 at = node().worldPosition();
  const plat::Vec3 s = node().localScale();
  node().setLocalScale({s.x * f, s.y * f, s.z});
  // Scaling about a position of 200 by 0.75 lowers a top edge of 300 to 275; adding 0.25 * 100
  // puts it back at 300.
  node().setWorldPosition({at.x, at.y + (1 - f) * (top - at.y), at.z});
  plat::Log::debug("Safe area: " + node().name() + " made " + num(f) + " of its size to keep clear of " +
                   below->name());
}

}  // namespace varnel
