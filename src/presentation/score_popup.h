#pragma once
#include <string>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/sequence.h"

namespace plat {
class Node;
class Scene;
}  // namespace plat

namespace varnel {

// The "+N" over the cells a scoring drop landed on: it rises a little and
// fades, then goes. Feedback only; the points are already counted.
class ScorePopup : public plat::Component {
 public:
  static constexpr const char* kName = "ScorePopup";
  // Seconds shown, and canvas units risen over that time.
  float lifeTime = 0.9f;
  float rise = 60.0f;
  // Kept in place (only the fade) for a player who asked for less motion.
  bool still = false;

  // A popup of `points` centred on the world position, under `parent`;
  // nullptr when there is nothing to show.
  static ScorePopup* show(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int points, bool still);

 private:
  plat::Sequence Run();
};

}  // namespace varnel
