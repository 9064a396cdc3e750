#include "shell/screen_safe_helper.h"

#include <algorithm>
#include <string>

#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"

namespace varnel {

namespace {
std::string num(float v) {
  // Whole pixel counts print without decimals.
  if (v == float(long(v))) return std::to_string(long(v));
  return std::to_string(v);
}
}  // namespace

float ScreenSafeHelper::pixelsPerCanvasUnit(int screenWidth, int screenHeight) {
  const plat::Vec2 ref = plat::Canvas::kDefaultReference;
  const float k = std::min(float(screenWidth) / ref.x, float(screenHeight) / ref.y);
  return k > 0 ? k : 1.0f;
}

float ScreenSafeHelper::divisor() const {
  const float d = ratio - addDistanceAndroid;
  return d > 0 ? d : 1.0f;
}

plat::Vec2 ScreenSafeHelper::GetTallScreenSafe(float topInset) {
  testInEditor = false;
  return {originPosition.x, originPosition.y - topInset / divisor()};
}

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
}

}  // namespace varnel
