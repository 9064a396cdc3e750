#include "rewards/game_over.h"

#include "board/block_tray_manager.h"
#include "gameplay/game_play.h"
#include "platform/node.h"
#include "platform/ui_text.h"
#include "presentation/sfx.h"
#include "shell/game_controller.h"

namespace varnel {

void GameOver::setScore(int score, int best) {
  if (auto* t = txtScore.get()) t->text = std::to_string(score);
  if (auto* t = txtBestScore.get()) t->text = std::to_string(best);
}

void GameOver::OnRetryButtonPressed() {
  playSfx(scene(), "SFX_ButtonClick");
  if (auto* gc = GameController::instance()) gc->RestartGamePlay();
  if (GamePlay* gp = GamePlay::instance()) {
    gp->isGamePaused = false;
    gp->ResetGame();
  }
  if (auto* tray = BlockTrayManager::instance()) tray->ResetGame();
}

void GameOver::OnHomeButtonPressed() {
  playSfx(scene(), "SFX_ButtonClick");
  auto* gc = GameController::instance();
  if (!gc) return;
  gc->RestartGamePlay();
  if (GamePlay* gp = GamePlay::instance()) {
    // The finished game is not kept: the tray's reset forgets it.
    if (auto* tray = BlockTrayManager::instance()) tray->ResetGame();
    gp->OnHomeButtonPressed();
  } else {
    gc->SpawnUIScreen("MainScreen", true);
  }
}

}  // namespace varnel
