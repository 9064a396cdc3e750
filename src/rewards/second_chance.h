#pragma once
#include "engine/component.h"
#include "engine/ref.h"

namespace plat {
class Button;
class Image;
class Text;
}  // namespace plat

namespace varnel {

// The boom mode's second-chance offer: a ring counts `timeSecondChance`
// seconds down; accepting shows a rewarded video, deals a fresh tray and
// clears a nearly full board a little; declining, or letting the ring run
// out, ends the game.
class SecondChance : public plat::Component {
 public:
  // An offer was made in this game; the game reset clears it.
  static bool isSecondChance;

  plat::Ref<plat::Image> timeFill;
  plat::Ref<plat::Text> txtSeconds;
  plat::Ref<plat::Button> btnSecondChance, btnNoThanks;
  float timeSecondChance = 5.0f;
  // Seconds left.
  float elapsedTime = 0;
  // The countdown runs.
  bool updateCountdown = false;

  // The open offer, or nullptr.
  static SecondChance* open();

  void Active();
  void OnButtonSecondChancePressed();
  void OnButtonNoThanksPressed();
  // The back key: a decline, unless the accepted offer waits for its video.
  void OnBackPressed();
  // The video of an accepted offer was skipped, failed or could not be shown.
  void OnVideoNotWatched();
  bool awaitingVideo() const { return awaitingVideo_; }

 protected:
  void awake() override;
  void start() override;
  void update() override;

 private:
  void decline(bool counts);
  void close();
  void showCountdown();
  bool awaitingVideo_ = false;
  bool answered_ = false;
};

}  // namespace varnel
