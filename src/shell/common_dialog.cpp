/*
 * Turns an accepted button tap into a click sound and a back step on the controller's top window;
 * a tap while input is closed does nothing.
 */
#include "shell/common_dialog.h"

#include "presentation/sfx.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

void playButtonClick(plat::Scene& scene) { playSfx(scene, "SFX_ButtonClick"); }

void CommonDialog::OnOkButtonPressed() {
  if (!InputManager::gate()) return;
  playButtonClick(scene());
  if (auto* gc = GameController::instance()) gc->OnCloseButtonPressed();
  if (auto* im = InputManager::instance()) im->AddButtonTouchEffect();
}

void CommonDialog::OnCloseButtonPressed() { OnOkButtonPressed(); }

}  // namespace varnel
