#pragma once
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "rewards/video_ads.h"

namespace plat {
class Image;
class Node;
class Text;
}  // namespace plat

namespace varnel {

// The desktop's rewarded video: a full-screen card of our own that shows
// the game's modes one after another while a ring counts `duration` down.
// Reaching the end reports finished; closing it earlier (its close button,
// the back key) reports skipped. Either way the card closes itself.
class HouseVideo : public plat::Component {
 public:
  float duration = 5.0f;
  // Filled in by the screen template.
  plat::Ref<plat::Image> ring;
  plat::Ref<plat::Text> txtSeconds;
  // The showcase: one card per mode, shown in turn.
  std::vector<plat::Ref<plat::Node>> slides;

  void play(std::function<void(ShowResult)> done);
  void OnCloseButtonPressed();
  float secondsLeft() const;
  bool playing() const { return static_cast<bool>(done_); }

 protected:
  void update() override;
  void onDestroy() override;

 private:
  void finish(ShowResult result);
  void showSlide(int index);
  std::function<void(ShowResult)> done_;
  float elapsed_ = 0;
  int slide_ = -1;
};

}  // namespace varnel
