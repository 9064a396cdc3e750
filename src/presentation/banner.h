#pragma once
#include "engine/component.h"

namespace varnel {

// The life of a multi-line banner once it is shown: the words pop, the glow
// behind them swells, sparks fly, and everything fades before the banner
// goes. `still` (less motion asked for): nothing scales or flies, the
// banner fades in and out where it stands.
class BannerFx : public plat::Component {
 public:
  // Seconds from showing to the start of the fade, and the fade's length.
  float holdTime = 1.0f;
  float fadeTime = 0.4f;
  bool still = false;

 protected:
  void onEnable() override;
};

}  // namespace varnel
