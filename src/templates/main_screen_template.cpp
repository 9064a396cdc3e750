#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "presentation/theme_manager.h"
#include "rules/game_setup.h"
#include "shell/main_screen.h"
#include "shell/screen_safe_helper.h"
#include "shell/space_ipx.h"
#include "templates/piece_templates.h"
#include "templates/replay_screens.h"
#include "templates/screen_templates.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

struct ModeCard {
  const char* name;
  plat::Msg label;
  const char* icon;
  plat::Color tint;
  plat::Vec2 pos;
  const char* screen;  // the gameplay screen the mode opens
};

// Button order 0 classic, 1 boom, 2 time, 3 hexa; classic and hexa on top.
const ModeCard kCards[MainScreen::kModeButtons] = {
    {"ClassicButton",
     plat::trc("mode", "Classic"),
     "icon_mode_classic",
     {0.24f, 0.50f, 0.96f, 1},
     {-118, 55},
     "GamePlay"},
    {"BoomButton", plat::trc("mode", "Boom"), "icon_mode_boom", {0.92f, 0.32f, 0.36f, 1}, {-118, -165}, "GamePlayBoom"},
    {"TimeButton", plat::trc("mode", "Time"), "icon_mode_time", {0.97f, 0.60f, 0.18f, 1}, {118, -165}, "GamePlayTime"},
    {"HexaButton", plat::trc("mode", "Hexa"), "icon_mode_hexa", {0.60f, 0.36f, 0.92f, 1}, {118, 55}, "GamePlay_hex"},
};

plat::Node* buildMain(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::stretch(s, parent, "MainScreen");
  root->setActive(false);
  ui::image(root, "background_dark", plat::Color::white(), true);
  themeImage(root, plat::Color::white(), plat::Color::white(), "background_dark", "background_light");
  auto* main = root->addComponent<MainScreen>();
  auto* modes = root->addComponent<ButtonSwitchMainScreen>();
  plat::Ref<MainScreen> r = main->ref<MainScreen>();
  const plat::Resources* res = s.engine() ? &s.engine()->resources() : nullptr;

  // The title keeps to the top edge, clear of a notch; on taller screens
  // the room that gives goes between it and the mode cards.
  plat::Node* top = ui::box(s, root, "Top", {720, 420});
  ui::anchorTop(top, 240);
  auto* safe = top->addComponent<ScreenSafeHelper>();
  safe->tallScreen = true;
  if (plat::Engine* e = s.engine())
    safe->ratio = ScreenSafeHelper::pixelsPerCanvasUnit(e->screen().width(), e->screen().height());
  plat::Node* gems = ui::box(s, top, "Title", {440, 176}, {0, 100});
  ui::image(gems, "title_gems")->preserveAspect = true;
  plat::Node* logo = ui::box(s, top, "TitleLogo", {570, 190}, {0, -45});
  ui::image(logo, "title_logo")->preserveAspect = true;
  plat::Node* best = ui::box(s, top, "Best", {300, 84}, {0, -175});
  ui::image(best, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  plat::Node* crown = ui::box(s, best, "Crown", {48, 48}, {-96, 2});
  ui::image(crown, "icon_crown", ui::palette().accent);
  main->txtBestScore =
      ui::text(s, best, "txtBestScore", plat::Label::number(0), 44, {200, 70}, {28, 0}, ui::palette().accent)
          ->ref<plat::Text>();
  // Settings in the screen's top right corner, away from the play buttons,
  // below a notch; in a wide window the top left corner, however wide.
  plat::Button* settings = ui::iconButton(s, root, "SettingsButton", "icon_settings", 84, {}, [r] {
    if (r) r->OnSettingsButtonPressed();
  });
  {
    plat::RectLayout& cog = settings->node().rect();
    cog.anchorMin = cog.anchorMax = {1, 1};
    cog.anchoredPosition = {-60, -70};
    auto* cogSafe = settings->node().addComponent<ScreenSafeHelper>();
    cogSafe->tallScreen = true;
    cogSafe->ratio = safe->ratio;
    plat::RectLayout wide = cog;
    wide.anchorMin = wide.anchorMax = {0, 1};
    wide.anchoredPosition = {70, -70};
    settings->node().addComponent<plat::OrientationLayout>()->landscape.rect = wide;
  }

  // The four mode cards, each with its highlight frame.
  plat::Node* grid = ui::box(s, root, "Modes", {480, 420});
  safe->keepAbove = grid->ref();
  for (int i = 0; i < MainScreen::kModeButtons; ++i) {
    const ModeCard& m = kCards[i];
    plat::Node* card = ui::box(s, grid, m.name, {200, 200}, m.pos);
    ui::image(card, "mode_card", m.tint, true);
    auto* b = card->addComponent<plat::Button>();
    b->addOnClick([r, i] {
      if (r) r->SelectGameMode(i);
    });
    plat::Node* icon = ui::box(s, card, "Icon", {104, 104}, {0, 22});
    ui::image(icon, m.icon);
    ui::text(s, card, "Label", m.label, 34, {190, 50}, {0, -62});
    if (res && !res->has(std::string("UIScreens/") + m.screen)) {
      plat::Node* soon = ui::box(s, card, "Soon", {92, 38}, {58, 86});
      ui::image(soon, "badge", plat::Color{0.05f, 0.06f, 0.15f, 0.8f});
      ui::text(s, soon, "Label", plat::tr("Soon"), 22, {90, 36}, {}, ui::palette().accent);
    }
    plat::Node* frame = ui::box(s, card, "Highlight", {240, 240});
    ui::image(frame, "mode_highlight", ui::palette().accent);
    frame->setActive(i == 0);
    modes->HighLight.push_back(frame->ref());
    modes->button.push_back(card->ref());
  }

  // Board size: the label says which board the square modes use.
  plat::Button* size = ui::button(
      s, root, "BoardSizeButton", "button_pill", {400, 96}, {0, -335}, {},
      [r] {
        if (r) r->OnNextButton();
      },
      plat::Color{0.20f, 0.24f, 0.46f, 1});
  main->_text = ui::text(s, &size->node(), "txtBoardSize", MainScreen::boardLabel(false, true), 40, {380, 90}, {0, 2})
                    ->ref<plat::Text>();
  main->_text->wrap = false;
  main->sizeButton = size->node().ref();

  plat::Button* play =
      ui::button(s, root, "PlayButton", "button_pill_green", {440, 124}, {0, -455}, plat::tr("Play"), [r] {
        if (r) r->OnPlayGamePressed();
      });
  if (plat::Node* label = play->node().findChild("Label"))
    main->txtPlay = label->getComponent<plat::Text>()->ref<plat::Text>();

  plat::Node* bottom = ui::box(s, root, "Bottom", {520, 110});
  ui::anchorBottom(bottom, 65);
  bottom->addComponent<SpaceIPX>()->tallScreen = true;
  ui::iconButton(s, bottom, "ShareButton", "icon_share", 96, {-150, 0}, [r] {
    if (r) r->OnShareButtonPressed();
  });
  ui::iconButton(s, bottom, "LeaderboardButton", "icon_leaderboard", 96, {0, 0}, [r] {
    if (r) r->OnLeaderboardButtonPressed();
  });
  ui::iconButton(s, bottom, "RateButton", "icon_rate", 96, {150, 0}, [r] {
    if (r) r->OnRateButtonPressed();
  });

  // Hidden until a message comes. It lies over the title logo, which takes
  // no taps, so every button stays free while it shows.
  plat::Node* notice = ui::box(s, top, "Notice", {640, 96}, {0, -45});
  ui::image(notice, "badge", plat::Color{0.05f, 0.06f, 0.15f, 0.92f});
  main->txtNotice =
      ui::text(s, notice, "txtNotice", {}, 30, {620, 90}, {}, ui::palette().text, plat::HAlign::Center, false)
          ->ref<plat::Text>();
  main->Notice = notice->ref();
  notice->setActive(false);

  // A wide window: the title, the best score and the service buttons on the
  // left, the modes, the board size and play on the right.
  plat::placeInLandscape(top, {-300, 80});
  plat::placeInLandscape(bottom, {-300, -250});
  plat::placeInLandscape(grid, {300, 170});
  plat::placeInLandscape(&size->node(), {300, -165});
  plat::placeInLandscape(&play->node(), {300, -285});
  return root;
}

}  // namespace

void registerMainScreen(plat::Resources& resources) { resources.registerTemplate("UIScreens/MainScreen", buildMain); }

void registerAllTemplates(plat::Engine& engine) {
  // The pieces are the rule core's: the catalogues compiled into the game.
  registerPieceTemplates(engine.resources(), builtinCatalogue(BoardKind::square8), "Pieces/square/", false);
  registerPieceTemplates(engine.resources(), builtinCatalogue(BoardKind::hex), "Pieces/hex/", true);
  registerGameplayScreens(engine.resources());
  registerDialogScreens(engine.resources());
  registerSettingsScreens(engine.resources());
  registerMainScreen(engine.resources());
  registerEffects(engine.resources());
  registerGameOverScreen(engine.resources());
  registerSocialScreens(engine.resources());
  registerRewardScreens(engine.resources());
  registerReplayScreens(engine.resources());
}

}  // namespace varnel
