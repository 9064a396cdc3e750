#include "platform/button.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"
#include "shell/window_transition.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

plat::Node* dialogFrame(plat::Scene& s, plat::Node* parent, const std::string& name, plat::Vec2 panelSize,
                        plat::Node*& panel) {
  plat::Node* root = ui::stretch(s, parent, name);
  root->setActive(false);
  // The backdrop keeps presses away from the screen beneath.
  plat::Image* backdrop = ui::image(root, "", ui::palette().dim, true);
  panel = ui::box(s, root, "Panel", panelSize, {0, 30});
  ui::image(panel, "panel", plat::Color{0.16f, 0.19f, 0.36f, 1}, true);
  themed::panel(panel);
  WindowTransition::attach(root, backdrop, panel);
  return root;
}

namespace {

plat::Node* confirm(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& title,
                    const std::string& message, const std::string& yes, const std::string& no,
                    void (GameController::*onYes)()) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, name, {600, 460}, panel);
  themed::title(&ui::text(s, panel, "Title", title, 56, {540, 80}, {0, 150})->node());
  plat::Text* text =
      ui::text(s, panel, "Message", message, 34, {520, 110}, {0, 50}, ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&text->node());
  auto* dialog = root->addComponent<CommonDialog>();
  dialog->MessageText = text->ref<plat::Text>();
  plat::Ref<CommonDialog> d = dialog->ref<CommonDialog>();
  // Yes does the dialog's own action; no closes it.
  ui::button(s, panel, "YesButton", "button_pill_orange", {240, 100}, {-135, -120}, yes, [onYes, d] {
    if (!d || !InputManager::gate()) return;
    playButtonClick(d->scene());
    if (auto* gc = GameController::instance()) (gc->*onYes)();
  });
  ui::button(s, panel, "NoButton", "button_pill_green", {240, 100}, {135, -120}, no, [d] {
    if (d) d->OnCloseButtonPressed();
  });
  return root;
}

}  // namespace

void registerDialogScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/Quit-Confirm-Game", [](plat::Scene& s, plat::Node* parent) {
    return confirm(s, parent, "Quit-Confirm-Game", "Quit Varnel?", "Your best scores are kept.", "Quit", "Stay",
                   &GameController::OnQuitGameConfirmed);
  });
  resources.registerTemplate("UIScreens/Quit-Confirm-Play", [](plat::Scene& s, plat::Node* parent) {
    return confirm(s, parent, "Quit-Confirm-Play", "Leave the game?", "You go back to the main screen.", "Leave",
                   "Play on", &GameController::OnQuitPlayConfirmed);
  });
}

}  // namespace varnel
