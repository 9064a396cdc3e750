#pragma once
#include "engine/component.h"

namespace varnel {

enum class PositionMove { right = 0, left = 1, up = 2, down = 3 };

// A streak of the row and column clear: slides along its parent's axes and
// fades out as it goes.
class ClearRow : public plat::Component {
 public:
  PositionMove positionMove = PositionMove::right;
  float speed = 900;      // canvas units per second
  float fadeTime = 0.8f;  // seconds to fully transparent; 0 keeps it

 protected:
  void update() override;

 private:
  float age_ = 0;
  float startAlpha_ = -1;
  int still_ = -1;  // -1 not read yet
};

}  // namespace varnel
