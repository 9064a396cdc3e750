#pragma once
#include <string>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/math.h"
#include "engine/sequence.h"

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
  // The streak's own banner, "Streak xN", a little above the points; from
  // the second clearing move in a row, nullptr before.
  static ScorePopup* showStreak(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int streak, bool still);
  static constexpr const char* kStreakName = "StreakBanner";
  // Takes away every popup under `parent` at once, as an undo takes points
  // back (a popup of the move before goes with them: it was fading anyway).
  static void clearAll(plat::Node* parent);

 private:
  static ScorePopup* make(plat::Scene& scene, plat::Node* parent, const char* name, plat::Vec3 at,
                          const plat::Label& words, float size, plat::Color color, bool still);
  plat::Sequence Run();
};

}  // namespace varnel
