/*
 * Decides when declined second chances lead to a rating prompt and handles its answer. The count
 * is static and shared by every prompt, while the choice to rate is kept in the preferences. When
 * CountDeclinedSecondChance opens the prompt, the game over screen waits for answer, which removes
 * the prompt and then opens it.
 */
#include "rewards/rate_us.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "presentation/sfx.h"
#include "rewards/game_over.h"
#include "shell/common_dialog.h"
#include "shell/extention_methods.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

int RateUs::countRateUs = 0;

bool declinePromptDue(int& declines, bool playerRated) {
  ++declines;
  // With a limit of 6, the sixth decline returns true and leaves the count at 0. For a player who
  // has rated, the count just keeps growing.
  if (declines < RateUs::maxStepShowRateUs || playerRated) return false;
  declines = 0;
  return true;
}

bool RateUs::CountDeclinedSecondChance() {
  GameController* gc = GameController::instance();
  plat::Engine* engine = gc ? gc->scene().engine() : nullptr;
  // Without an engine the stored choice can't be read, so the decline counts but no prompt opens.
  if (!engine) {
    countRateUs += 1;
    return false;
  }
  if (!declinePromptDue(countRateUs, engine->prefs().getInt("RateUs", 0) != 0)) return false;
  // If the screen fails to open, the count has already restarted, and false sends the caller on to
  // the game over screen.
  return gc->SpawnUIScreen("RateUs", true) != nullptr;
}

void RateUs::OnButtonRateUs(bool rate) {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  answer(rate);
}

void RateUs::answer(bool rate) {
  // Held from the start because the prompt may already be destroyed when the sound is played at
  // the end.
  plat::Scene& sc = scene();
  plat::Engine* engine = sc.engine();
  GameController* gc = GameController::instance();
  if (!engine || !gc) return;
  if (rate) {
    engine->prefs().setInt("RateUs", 1);
    engine->services().openLink(Constants::OneLinkURL);
  } else {
    countRateUs = 0;
  }
  // The answered prompt goes: left under the game over screen it would be
  // uncovered by a retry, and the game over screen's back would take it for
  // the finished game.
  if (gc->PeekWindow() == &node()) gc->popTop();
  if (!ExtentionMethods::OnWindowRemove(&node())) sc.destroy(&node());
  // The game over screen is already up, so a second one must not be opened.
  if (gc->isGameOver) return;
  gc->isGameOver = true;
  if (plat::Node* screen = gc->SpawnUIScreen("GameOver", true)) {
    GamePlay* gp = GamePlay::instance();
    if (auto* over = screen->getComponent<GameOver>()) over->setScore(gp ? gp->Score : 0, gp ? gp->BestScore : 0);
  }
  playSfx(sc, "SFX_GameOver");
}

void ReviewDailogue::OnYesButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (plat::Engine* engine = scene().engine()) {
    engine->services().openLink(Constants::OneLinkURL);
    engine->prefs().setInt("HasReviewedApp", 1);
    engine->prefs().save();
  }
  if (auto* gc = GameController::instance()) gc->OnBackButtonPressed();
}

void ReviewDailogue::OnNextTimeButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (auto* gc = GameController::instance()) gc->OnBackButtonPressed();
}

}  // namespace varnel
