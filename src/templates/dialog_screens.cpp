#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "presentation/theme_manager.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"
#include "shell/window_transition.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"
#include "tutorial/classic_help_gameplay.h"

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
  fitPanelInLandscape(panel, panelSize.y);
  return root;
}

void fitPanelInLandscape(plat::Node* panel, float height) {
  // The landscape canvas is 720 high: a taller panel is drawn smaller.
  constexpr float kRoom = 620;
  if (height > kRoom) plat::scaleInLandscape(panel, kRoom / height);
}

namespace {

plat::Node* confirm(plat::Scene& s, plat::Node* parent, const std::string& name, plat::Msg title, plat::Msg message,
                    plat::Msg yes, plat::Msg no, void (GameController::*onYes)()) {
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

// Between the guided game and the real one: a card that closes itself.
plat::Node* helpIntro(plat::Scene& s, plat::Node* parent) {
  plat::Node* panel = nullptr;
  plat::Node* root = dialogFrame(s, parent, "Classic_HelpIntro_3", {600, 520}, panel);
  // Nothing lies beneath the card: it stands on the game's own background,
  // which fades to reveal the new game as the card leaves.
  if (auto* back = root->getComponent<plat::Image>()) {
    back->sprite = "background_dark";
    back->color = plat::Color::white();
  }
  themeImage(root, plat::Color::white(), plat::Color::white(), "background_dark", "background_light");
  // Opaque from its first frame: after the guided hexa game the main screen
  // lies beneath, and must not show through.
  if (auto* t = root->getComponent<WindowTransition>()) t->doFadeInBackLayOnLoad = false;
  const char* gems[] = {"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};
  for (int i = 0; i < 6; ++i) {
    // A gentle arc of the six gems over the title.
    const float x = (float(i) - 2.5f) * 76.0f;
    const float y = 196.0f - 0.0012f * x * x;
    ui::image(ui::box(s, panel, std::string("Gem") + std::to_string(i), {64, 64}, {x, y}), gems[i]);
  }
  themed::title(&ui::text(s, panel, "Title", plat::tr("Well done!"), 72, {540, 100}, {0, 60})->node());
  plat::Text* text = ui::text(s, panel, "Message", plat::tr("You have the hang of it.\nNow let's play!"), 36,
                              {520, 120}, {0, -60}, ui::palette().muted, plat::HAlign::Center, false);
  themed::muted(&text->node());
  // Plain words, not a pill: the card closes by itself and takes no tap.
  plat::Node* ready = ui::box(s, panel, "Ready", {260, 64}, {0, -190});
  themed::title(&ui::text(s, ready, "Text", plat::tr("Get ready..."), 34, {240, 56}, {0, 2})->node());
  root->addComponent<IntroAndHelpScreen>();
  return root;
}

}  // namespace

void registerDialogScreens(plat::Resources& resources) {
  resources.registerTemplate("UIScreens/Classic_HelpIntro_3", helpIntro);
  resources.registerTemplate("UIScreens/Quit-Confirm-Game", [](plat::Scene& s, plat::Node* parent) {
    return confirm(s, parent, "Quit-Confirm-Game", plat::tr("Quit Varnel?"), plat::tr("Your best scores are kept."),
                   plat::tr("Quit"), plat::tr("Stay"), &GameController::OnQuitGameConfirmed);
  });
  resources.registerTemplate("UIScreens/Quit-Confirm-Play", [](plat::Scene& s, plat::Node* parent) {
    return confirm(s, parent, "Quit-Confirm-Play", plat::tr("Leave the game?"),
                   plat::tr("You go back to the main screen."), plat::tr("Leave"), plat::tr("Play on"),
                   &GameController::OnQuitPlayConfirmed);
  });
  // The board-size switch asks before it drops a stored game; the main
  // screen writes the sizes into the message.
  resources.registerTemplate("UIScreens/Board-Confirm", [](plat::Scene& s, plat::Node* parent) {
    return confirm(s, parent, "Board-Confirm", plat::tr("New board?"),
                   plat::tr("Switching ends your game in progress."), plat::tr("Switch"), plat::tr("Keep"),
                   &GameController::OnBoardSwitchConfirmed);
  });
}

}  // namespace varnel
