#pragma once
#include <string>

#include "engine/component.h"

namespace varnel {

// The pause panel's animation: flag "On" pops the panel's children in,
// clearing it shrinks them away and hides them.
class PausePanel : public plat::Component {
 public:
  void SetBool(const std::string& flag, bool value);
  bool GetBool(const std::string& flag) const { return flag == "On" && on_; }

 protected:
  void awake() override;

 private:
  bool on_ = false;
};

}  // namespace varnel
