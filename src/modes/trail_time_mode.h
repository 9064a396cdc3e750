#pragma once
#include "engine/component.h"
#include "engine/ref.h"

namespace plat {
class Node;
}

namespace varnel {

// A spark that flies from a cleared line to the time bar: a picture of the
// gain the move already made, which ends where it lands.
class TrailTimeMode : public plat::Component {
 public:
  static constexpr double kFlightSeconds = 0.7;
  static constexpr float kArrivedWithin = 0.1f;

  plat::Ref<plat::Node> target;

  // Starts the flight to `to`, tail pointing back at where it came from.
  void Active(plat::Node* to);

 protected:
  void update() override;

 private:
  bool arrived_ = false;
};

}  // namespace varnel
