#include "persistence/game_data_manager.h"

#include "persistence/game_doc.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace varnel {

namespace {
plat::Ref<GameDataManager> g_instance;
}

GameDataManager* GameDataManager::instance() { return g_instance.get(); }

void GameDataManager::awake() {
  if (g_instance) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<GameDataManager>();
  GameDoc = gamedoc::fresh();
}

void GameDataManager::onDestroy() {
  if (g_instance.get() == this) g_instance.reset();
}

void GameDataManager::newDocument() { GameDoc = gamedoc::fresh(); }

void GameDataManager::createBlockElement(int row, int col, int id) { gamedoc::writeCell(GameDoc, row, col, id); }

void GameDataManager::createBombElement(int row, int col, int number) { gamedoc::writeBomb(GameDoc, row, col, number); }

void GameDataManager::removeBombNode(int row, int col) { gamedoc::removeBomb(GameDoc, row, col); }

}  // namespace varnel
