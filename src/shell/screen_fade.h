#pragma once
#include "engine/component.h"

namespace plat {
class Node;
class Scene;
}

namespace varnel {

// The change between the main screen and a game: the new screen comes up
// out of the theme's background, a full-screen picture of it over every
// screen that fades away. The screens switch at once underneath; the veil
// takes no touches, so nothing waits for it. A switch during the fade
// starts it again from opaque.
class ScreenFade : public plat::Component {
 public:
  static constexpr const char* kName = "ScreenFade";
  static constexpr float kSeconds = 0.35f;
  // With "ReduceMotion": a plain, shorter fade.
  static constexpr float kReducedSeconds = 0.12f;

  // Starts the fade over the effects canvas; the veil is made the first time.
  static void play(plat::Scene& scene);
  // A game's content comes up into place as the veil fades: a little low
  // and small, rising and growing to rest in the fade's time. Nothing with
  // "ReduceMotion".
  static void enter(plat::Node* content);
  // How opaque the veil is now (0 once it has gone).
  float opacity() const;

 protected:
  void update() override;

 private:
  void restart(float seconds, bool dark);
  float elapsed_ = 0;
  float seconds_ = kSeconds;
};

}  // namespace varnel
