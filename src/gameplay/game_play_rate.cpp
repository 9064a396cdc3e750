/*
 * Opens a link through the engine's services on a rate press.
 */
#include "engine/engine.h"
#include "engine/services.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "shell/common_dialog.h"
#include "shell/input_manager.h"

namespace varnel {

// When the gate refuses, not even the click plays.
void GamePlay::OnRateButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (plat::Engine* e = scene().engine()) e->services().openLink(Constants::OneLinkURL);
}

}  // namespace varnel
