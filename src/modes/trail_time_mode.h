#pragma once
#include "engine/component.h"
#include "engine/ref.h"

namespace plat {
class Node;
}

namespace varnel {

// A spark that flies from a cleared line to the time bar and, on arrival,
// gives the bar its gain, unless its move was taken back or its game left
// while it flew.
class TrailTimeMode : public plat::Component {
 public:
  static constexpr double kFlightSeconds = 0.7;
  static constexpr float kArrivedWithin = 0.1f;

  plat::Ref<plat::Node> target;
  // The game round of the move that sent it.
  int round = -1;

  // Starts the flight to `to`, tail pointing back at where it came from.
  void Active(plat::Node* to);

 protected:
  void update() override;

 private:
  bool arrived_ = false;
};

}  // namespace varnel
