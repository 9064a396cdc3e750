#pragma once
#include "platform/component.h"
#include "platform/ref.h"

namespace plat {
class Text;
}

namespace varnel {

// The game over screen: score, best score, retry and home.
class GameOver : public plat::Component {
 public:
  plat::Ref<plat::Text> txtScore, txtBestScore;

  void setScore(int score, int best);
  void OnRetryButtonPressed();
  void OnHomeButtonPressed();
};

}  // namespace varnel
