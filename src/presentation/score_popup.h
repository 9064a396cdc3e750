#pragma once
#include <string>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "presentation/popup.h"

namespace plat {
class Node;
class Scene;
}  // namespace plat

namespace varnel {

// The "+N" of a scoring drop, the "Streak xN" above it and "New best!":
// words on a dark pill, so they read over any gem and on either theme. It
// rises a little (unless `still`), holds, fades, then goes. Feedback only;
// the points are already counted. Where they show is showMovePopups'.
class ScorePopup : public plat::Component {
 public:
  static constexpr const char* kName = "ScorePopup";
  static constexpr const char* kStreakName = "StreakBanner";
  static constexpr const char* kBestName = "NewBestPopup";
  // Seconds shown, and canvas units risen over that time.
  float lifeTime = 0.9f;
  float rise = 60.0f;
  // Kept in place (only the fade) for a player who asked for less motion.
  bool still = false;

  // A popup centred on the world position, under `parent`; nullptr when
  // there is nothing to show (no points, a streak below 2).
  static ScorePopup* show(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int points, bool still);
  static ScorePopup* showStreak(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, int streak, bool still);
  static ScorePopup* showBest(plat::Scene& scene, plat::Node* parent, plat::Vec3 at, bool still);
  // Takes away every popup under `parent` at once, as an undo takes points
  // back (a popup of the move before goes with them: it was fading anyway).
  static void clearAll(plat::Node* parent);
  // Only those of the given kind.
  static void clearKind(plat::Node* parent, PopupKind kind);

  // The canvas units a popup of each kind takes, and how far it rises.
  static plat::Vec2 sizeOf(PopupKind kind);
  static constexpr float kRise = 60.0f;
  static constexpr double kRiseSeconds = 0.9;

 private:
  static ScorePopup* make(plat::Scene& scene, plat::Node* parent, PopupKind kind, plat::Vec3 at,
                          const plat::Label& words, float size, plat::Color color, plat::Color pill, bool still);
  plat::Sequence Run();
};

}  // namespace varnel
