#include "shell/main_screen.h"

#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "platform/node.h"
#include "presentation/sfx.h"
#include "shell/game_controller.h"

namespace varnel {

bool MainScreen::isboardFill = false;

void MainScreen::start() {
  if (auto* gc = GameController::instance()) gc->PushWindow(&node());
}

void MainScreen::OnPlayGamePressed() {
  playSfx(scene(), "SFX_ButtonClick");
  auto* gc = GameController::instance();
  if (!gc) return;
  if (auto* data = GameDataManager::instance()) data->newDocument();
  gc->SpawnUIScreen(GamePlay::GamePlayMode == GameMode::hexa ? "GamePlay_hex" : "GamePlay", true);
}

}  // namespace varnel
