#pragma once
#include "engine/component.h"
#include "engine/ref.h"

namespace plat {
class Scene;
class Text;
}  // namespace plat

namespace varnel {

// A simple dialog: both of its buttons close it through the back rule.
class CommonDialog : public plat::Component {
 public:
  plat::Ref<plat::Text> MessageText;  // filled in by the template

  void OnOkButtonPressed();
  void OnCloseButtonPressed();
};

// The button click sound of gated buttons.
void playButtonClick(plat::Scene& scene);

}  // namespace varnel
