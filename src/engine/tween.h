#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/ease.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace plat {

class Node;

// One running animation. Returned by the Tweens factory for configuration
// right after creation; do not keep the reference across frames.
class Tween {
 public:
  Tween& setDelay(double seconds) {
    delay_ = seconds;
    return *this;
  }
  Tween& setEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& onComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  int id() const { return id_; }

 private:
  friend class Tweens;
  int id_ = 0;
  Ref<Node> target_;
  bool hasTarget_ = false;
  double delay_ = 0;
  double duration_ = 0;
  double elapsed_ = 0;
  bool begun_ = false;
  bool dead_ = false;
  Ease ease_ = Ease::OutExpo;
  std::function<void()> begin_;       // captures start values when the delay is over
  std::function<void(float)> apply_;  // eased progress
  std::function<void()> onComplete_;
};

// Tween facility: moves, scales, values and colours over a duration with an
// ease curve (exponential ease-out unless set), a delay and a completion call.
// Tweens advance in update() with the game's frame time, so tests step them exactly.
class Tweens {
 public:
  Tween& move(Node* n, Vec3 worldTo, double duration);
  Tween& moveLocal(Node* n, Vec3 localTo, double duration);
  Tween& moveLocalX(Node* n, float x, double duration);
  Tween& moveAnchored(Node* n, Vec2 to, double duration);
  Tween& scale(Node* n, Vec3 to, double duration);
  Tween& rotateZ(Node* n, float degrees, double duration);
  // owner may be null; with an owner the tween ends with it and stopAll reaches it.
  Tween& value(Node* owner, float from, float to, double duration, std::function<void(float)> onUpdate);
  Tween& color(Node* owner, std::function<Color()> get, std::function<void(Color)> set, Color to, double duration);

  // Stops without completion calls.
  void stopAll(Node* n, bool includeChildren = true);
  void stop(int id);
  bool isTweening(const Node* n) const;
  size_t activeCount() const;

  void update(double dt);
  void clear() { tweens_.clear(); }

 private:
  Tween& add(Node* target, double duration);
  std::vector<std::unique_ptr<Tween>> tweens_;
  int nextId_ = 1;
};

}  // namespace plat
