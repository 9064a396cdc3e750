#include "shell/boot.h"

#include "board/game_block_colors.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "platform/canvas.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"
#include "templates/screen_templates.h"

namespace varnel {

void bootGame(plat::Engine& engine, const BootOptions& options) {
  registerAllTemplates(engine);
  plat::Scene& scene = engine.scene();

  plat::Node* canvasNode = scene.createNode("Canvas");
  canvasNode->addComponent<plat::Canvas>();

  plat::Node* main = scene.createNode("GameManagers");
  auto* controller = main->addComponent<GameController>();
  controller->UICanvas = canvasNode->ref();
  main->addComponent<GameDataManager>();
  main->addComponent<GameBlockColors>();
  engine.resize(engine.screen().width(), engine.screen().height());

  if (options.play) {
    GamePlay::GamePlayMode = modeFromName(*options.play).value_or(GameMode::classic);
    MainScreen::isboardFill = options.board.value_or(8) == 10;
    controller->SpawnUIScreen(GamePlay::GamePlayMode == GameMode::hexa ? "GamePlay_hex" : "GamePlay", true);
  } else {
    controller->SpawnUIScreen("MainScreen", true);
  }
}

}  // namespace varnel
