#include "gameplay/game_play.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "shell/main_screen.h"
#include "templates/catalogues.h"
#include "templates/piece_templates.h"
#include "templates/screen_templates.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

plat::Node* buildMain(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::stretch(s, parent, "MainScreen");
  root->setActive(false);
  ui::image(root, "background_dark", plat::Color::white(), true);
  auto* main = root->addComponent<MainScreen>();
  plat::Ref<MainScreen> r = main->ref<MainScreen>();
  plat::Node* title = ui::box(s, root, "Title", {520, 260}, {0, 380});
  ui::image(title, "title_gems");
  plat::Node* logo = ui::box(s, root, "TitleLogo", {560, 150}, {0, 190});
  ui::image(logo, "title_logo")->preserveAspect = true;
  auto play = [r](GameMode mode, bool large) {
    return [r, mode, large] {
      if (!r) return;
      GamePlay::GamePlayMode = mode;
      MainScreen::isboardFill = large;
      r->OnPlayGamePressed();
    };
  };
  ui::button(s, root, "ClassicButton", "button_pill_blue", {460, 110}, {0, 10}, "Classic 8x8",
             play(GameMode::classic, false));
  ui::button(s, root, "Classic10Button", "button_pill_green", {460, 110}, {0, -130}, "Classic 10x10",
             play(GameMode::classic, true));
  ui::button(s, root, "HexaButton", "button_pill_orange", {460, 110}, {0, -270}, "Hexa", play(GameMode::hexa, false));
  return root;
}

// A banner that grows in when several lines clear at once.
plat::Node* banner(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& words) {
  plat::Node* root = ui::box(s, parent, name, {640, 160}, {0, 60});
  root->setActive(false);
  ui::image(root, "badge", plat::Color{0.10f, 0.12f, 0.26f, 0.85f});
  ui::text(s, root, "Text", words, 80, {620, 150}, {}, ui::palette().accent);
  return root;
}

}  // namespace

void registerMainScreen(plat::Resources& resources) { resources.registerTemplate("UIScreens/MainScreen", buildMain); }

void registerEffects(plat::Resources& resources) {
  resources.registerTemplate("Effects/TwoLines",
                             [](plat::Scene& s, plat::Node* p) { return banner(s, p, "TwoLines", "Double!"); });
  resources.registerTemplate("Effects/ThreeLines",
                             [](plat::Scene& s, plat::Node* p) { return banner(s, p, "ThreeLines", "Triple!"); });
  resources.registerTemplate("Effects/FourLines",
                             [](plat::Scene& s, plat::Node* p) { return banner(s, p, "FourLines", "Amazing!"); });
}

void registerAllTemplates(plat::Engine& engine) {
  const Catalogues& c = loadCatalogues(engine.assets());
  registerPieceTemplates(engine.resources(), c.square, "Pieces/square/", false);
  registerPieceTemplates(engine.resources(), c.hex, "Pieces/hex/", true);
  registerGameplayScreens(engine.resources());
  registerDialogScreens(engine.resources());
  registerMainScreen(engine.resources());
  registerEffects(engine.resources());
}

}  // namespace varnel
