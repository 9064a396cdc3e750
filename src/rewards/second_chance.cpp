#include "rewards/second_chance.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/block_tray_manager.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"
#include "presentation/sfx.h"
#include "rewards/ad_facade.h"
#include "rewards/game_over.h"
#include "rewards/rate_us.h"
#include "shell/extention_methods.h"
#include "shell/game_controller.h"

namespace varnel {

bool SecondChance::isSecondChance = false;

SecondChance* SecondChance::open() {
  GameController* gc = GameController::instance();
  if (!gc) return nullptr;
  for (auto& w : gc->WindowStack)
    if (plat::Node* n = w.get(); n && n->name() == "SecondChance")
      if (auto* sc = n->getComponent<SecondChance>()) return sc;
  return nullptr;
}

// Full from the first frame it shows; the countdown itself starts with start().
void SecondChance::awake() { Active(); }

void SecondChance::start() { Active(); }

void SecondChance::Active() {
  updateCountdown = true;
  elapsedTime = timeSecondChance;
  answered_ = false;
  awaitingVideo_ = false;
  showCountdown();
}

void SecondChance::showCountdown() {
  if (plat::Image* ring = timeFill.get())
    ring->setFillAmount(timeSecondChance > 0 ? std::max(0.0f, elapsedTime) / timeSecondChance : 0);
  if (plat::Text* t = txtSeconds.get()) t->text = plat::Label::number(int(std::ceil(std::max(0.0f, elapsedTime))));
}

void SecondChance::update() {
  if (!updateCountdown) return;
  elapsedTime -= float(scene().deltaTime());
  showCountdown();
  if (elapsedTime <= 0) decline(true);
}

void SecondChance::OnButtonSecondChancePressed() {
  if (answered_) return;
  answered_ = true;
  GamePlay* gp = GamePlay::instance();
  if (gp) {
    gp->ResumeAfterSecondChance();
    // Play goes on: a panel opened while the game ended goes too.
    gp->closePause();
    gp->isGamePaused = false;
  }
  isSecondChance = true;
  // The fresh tray and the clearing come with the press, stored at once; the video pays.
  if (gp) gp->takeSecondChance();
  updateCountdown = false;
  for (plat::Button* b : {btnSecondChance.get(), btnNoThanks.get()})
    if (b) b->setInteractable(false);
  awaitingVideo_ = true;
  AdFacade* ads = AdFacade::instance();
  if (ads && ads->CheckRewardBasedVideo()) {
    ads->ShowRewardBasedVideo();
  } else if (!gp || !gp->ShowRewardedAd()) {
    OnVideoNotWatched();
  }
}

void SecondChance::OnButtonNoThanksPressed() {
  if (answered_) return;
  decline(true);
}

void SecondChance::OnBackPressed() {
  if (answered_) return;
  decline(true);
}

void SecondChance::OnVideoNotWatched() {
  if (!awaitingVideo_) return;
  awaitingVideo_ = false;
  // No video, no second chance: the game ends as after a decline.
  decline(false);
}

void SecondChance::close() {
  GameController* gc = GameController::instance();
  if (gc) gc->RemoveWindow(&node());
  if (!ExtentionMethods::OnWindowRemove(&node())) scene().destroy(&node());
}

void SecondChance::decline(bool counts) {
  answered_ = true;
  updateCountdown = false;
  elapsedTime = std::max(0.0f, elapsedTime);
  if (plat::Image* ring = timeFill.get()) ring->setFillAmount(0);
  GameController* gc = GameController::instance();
  plat::Engine* engine = scene().engine();
  // The offer leaves the stack first, so what opens next sits on the game.
  close();
  if (!gc || !engine) return;
  // The new tray may already have failed the fit test under the video.
  if (!counts && gc->isGameOver) return;
  // Enough declines in a row ask for a rating first; the prompt opens the
  // game over screen when it is answered.
  if (counts && RateUs::CountDeclinedSecondChance()) return;
  gc->isGameOver = true;
  plat::Node* screen = gc->SpawnUIScreen("GameOver", true);
  if (GamePlay* gp = GamePlay::instance(); screen && gp)
    if (auto* over = screen->getComponent<GameOver>()) over->setScore(gp->Score, gp->BestScore);
  playSfx(scene(), "SFX_GameOver");
}

}  // namespace varnel
