#pragma once
#include "platform/component.h"

namespace varnel {

// The home screen: pushes itself on the window stack when it starts.
class MainScreen : public plat::Component {
 public:
  // The board-size switch: true for 10x10.
  static bool isboardFill;

  void OnPlayGamePressed();

 protected:
  void start() override;
};

}  // namespace varnel
