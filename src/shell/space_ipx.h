#pragma once
#include "engine/component.h"
#include "engine/math.h"
#include "engine/sequence.h"

namespace varnel {

// Moves its layout element by a fixed distance, shortly after it starts, on
// devices the template marks as needing it.
class SpaceIPX : public plat::Component {
 public:
  float distance = 10.0f;
  bool wideScreen = false;
  bool tallScreen = false;
  bool deviceIsIphoneX = false;
  bool testInEditor = false;
  float waitTimeSetPosition = 0.1f;  // not used
  plat::Vec2 originPosition{};

  static constexpr double kWait = 0.05;

 protected:
  void start() override;

 private:
  plat::Sequence setPosition();
};

}  // namespace varnel
