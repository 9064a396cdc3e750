#include "platform/button.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "rewards/game_over.h"
#include "shell/game_controller.h"
#include "templates/screen_templates.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

plat::Node* dialogRoot(plat::Scene& s, plat::Node* parent, const std::string& name, plat::Vec2 panelSize,
                       plat::Node*& panel) {
  plat::Node* root = ui::stretch(s, parent, name);
  root->setActive(false);
  // The backdrop keeps presses away from the screen beneath.
  ui::image(root, "", ui::palette().dim, true);
  panel = ui::box(s, root, "Panel", panelSize, {0, 30});
  ui::image(panel, "panel", plat::Color{0.16f, 0.19f, 0.36f, 1}, true);
  return root;
}

plat::Node* confirm(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& title,
                    const std::string& message, const std::string& yes, const std::string& no,
                    void (GameController::*onYes)()) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogRoot(s, parent, name, {600, 460}, panel);
  ui::text(s, panel, "Title", title, 56, {540, 80}, {0, 150});
  ui::text(s, panel, "Message", message, 34, {520, 110}, {0, 50}, ui::palette().muted, plat::HAlign::Center, false);
  ui::button(s, panel, "YesButton", "button_pill_orange", {240, 100}, {-135, -120}, yes, [onYes] {
    if (auto* gc = GameController::instance()) (gc->*onYes)();
  });
  ui::button(s, panel, "NoButton", "button_pill_green", {240, 100}, {135, -120}, no, [] {
    if (auto* gc = GameController::instance()) gc->OnCloseButtonPressed();
  });
  return root;
}

plat::Node* gameOver(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogRoot(s, parent, "GameOver", {600, 700}, panel);
  root->setTag("GameOver");
  auto* over = root->addComponent<GameOver>();
  ui::text(s, panel, "Title", "Game Over", 70, {560, 100}, {0, 260});
  ui::text(s, panel, "ScoreLabel", "Score", 34, {400, 50}, {0, 170}, ui::palette().muted);
  over->txtScore = ui::text(s, panel, "txtScore", "0", 110, {500, 130}, {0, 90})->ref<plat::Text>();
  plat::Node* best = ui::box(s, panel, "Best", {300, 70}, {0, -20});
  ui::image(best, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  plat::Node* crown = ui::box(s, best, "Crown", {44, 44}, {-100, 0});
  ui::image(crown, "icon_crown", ui::palette().accent);
  over->txtBestScore = ui::text(s, best, "txtBestScore", "0", 38, {200, 60}, {20, 0}, ui::palette().accent)
                           ->ref<plat::Text>();
  plat::Ref<GameOver> r = over->ref<GameOver>();
  ui::button(s, panel, "RetryButton", "button_pill_green", {420, 104}, {0, -140}, "Play again", [r] {
    if (r) r->OnRetryButtonPressed();
  });
  ui::button(s, panel, "HomeButton", "button_pill_blue", {420, 104}, {0, -260}, "Home", [r] {
    if (r) r->OnHomeButtonPressed();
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
  resources.registerTemplate("UIScreens/GameOver", gameOver);
}

}  // namespace varnel
