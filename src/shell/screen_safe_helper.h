#pragma once
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace varnel {

// Moves its layout element, once when it starts, for the safe area the
// platform reports: a tall one down by the safe area's top inset, a wide one
// by the difference between the screen's width and the safe area's.
class ScreenSafeHelper : public plat::Component {
 public:
  bool tallScreen = false;
  bool wideScreen = false;
  float ratio = 1.0f;
  float addDistanceAndroid = 0.0f;
  bool testInEditor = false;
  float valueDistanceTest = 100.0f;  // not used
  float addDistanceIOS = 0.0f;       // not used
  plat::Vec2 originPosition{};
  // A tall element that the shift would bring within keepGap layout units
  // of this one's pictures (below it, where they share columns) is made
  // smaller from its top edge instead, down to kLeastScale.
  plat::Ref<plat::Node> keepAbove;
  float keepGap = 0.0f;
  static constexpr float kLeastScale = 0.6f;

  // The shifted anchored positions (they also clear testInEditor).
  plat::Vec2 GetTallScreenSafe(float topInset);
  plat::Vec2 GetWideScreenSafe(float screenWidth, float safeWidth);
  // ratio - addDistanceAndroid, or 1 when that is not above 0.
  float divisor() const;
  // Screen pixels per unit of a canvas of the default reference size: as a
  // ratio it turns the pixel shift into layout units.
  static float pixelsPerCanvasUnit(int screenWidth, int screenHeight);
  // World bounds of the pictures an active subtree draws (w 0 when none).
  static plat::Rect drawnBounds(const plat::Node& node);

 protected:
  void start() override;

 private:
  void keepClear();
};

}  // namespace varnel
