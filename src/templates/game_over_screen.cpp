/*
 * Builds the game over screen as a tree of nodes and registers its builder as a template. The root
 * carries the backdrop, the transition and a GameOver component; the buttons call that component's
 * methods, and the texts it works with are handed to it as refs. Children are first placed for a
 * tall window, then a second pass finds them by name and gives them their landscape places, so it
 * has to come after they are made.
 */
#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "rewards/game_over.h"
#include "shell/window_transition.h"
#include "templates/dialog_frame.h"
#include "templates/screen_templates.h"
#include "templates/switch_buttons.h"
#include "templates/themed.h"
#include "templates/ui_builder.h"

namespace varnel {

namespace {

plat::Node* gameOver(plat::Scene& s, plat::Node* parent) {
  plat::Node* root = ui::stretch(s, parent, "GameOver");
  root->setActive(false);
  root->setTag("GameOver");
  // The backdrop keeps presses away from the finished game beneath.
  plat::Image* backdrop = ui::image(root, "", ui::palette().dim, true);
  // Tall enough below the switches for a notice of two lines.
  plat::Node* panel = ui::box(s, root, "Panel", {620, 1020}, {0, -20});
  ui::image(panel, "panel", plat::Color{0.16f, 0.19f, 0.36f, 1}, true);
  themed::panel(panel);
  WindowTransition::attach(root, backdrop, panel);
  auto* over = root->addComponent<GameOver>();
  plat::Ref<GameOver> r = over->ref<GameOver>();
  // Turns a GameOver method into a button's action. The ref and the method pointer are copied into
  // the inner lambda, so it can outlive this function; the ref is resolved at each press, and a
  // press after the component is gone does nothing.
  auto call = [r](void (GameOver::*fn)()) {
    return [r, fn] {
      if (GameOver* g = r.get()) (g->*fn)();
    };
  };

  themed::title(&ui::text(s, panel, "Title", plat::tr("Game Over"), 64, {420, 100}, {-10, 380})->node());
  ui::iconButton(s, panel, "CloseButton", "icon_close", 88, {250, 410}, call(&GameOver::OnCloseButtonPressed),
                 plat::Color{0.78f, 0.26f, 0.32f, 1});
  themed::muted(
      &ui::text(s, panel, "ScoreLabel", plat::tr("Score"), 34, {400, 50}, {0, 290}, ui::palette().muted)->node());
  // In the label's place when the game beat the best; hidden until then.
  plat::Text* newBest = ui::text(s, panel, "NewBest", plat::tr("New best!"), 46, {420, 60}, {0, 290},
                                 ui::palette().accent, plat::HAlign::Center);
  // Amber on the light theme's paper white, where the gold would not read.
  themed::badgeText(&newBest->node());
  // The node itself is switched off, unlike the notice below, which stays active and is only
  // transparent. Code that shows either one has to undo the matching step.
  newBest->node().setActive(false);
  over->txtNewBest = newBest->ref<plat::Text>();
  over->txtScore = ui::text(s, panel, "txtScore", plat::Label::number(0), 120, {520, 140}, {0, 210})->ref<plat::Text>();
  themed::title(&over->txtScore->node());
  plat::Node* best = ui::box(s, panel, "Best", {300, 72}, {0, 100});
  ui::image(best, "badge", plat::Color{0.08f, 0.10f, 0.24f, 0.75f});
  themed::badge(best);
  plat::Node* crown = ui::box(s, best, "Crown", {44, 44}, {-100, 0});
  ui::image(crown, "icon_crown", ui::palette().accent);
  over->txtBestScore =
      ui::text(s, best, "txtBestScore", plat::Label::number(0), 38, {200, 60}, {20, 0}, ui::palette().accent)
          ->ref<plat::Text>();
  themed::badgeText(&over->txtBestScore->node());

  ui::button(s, panel, "RetryButton", "button_pill_green", {420, 110}, {0, -20}, plat::tr("Play again"),
             call(&GameOver::OnRetryButtonPressed));
  ui::button(s, panel, "HomeButton", "button_pill_blue", {420, 110}, {0, -145}, plat::tr("Home"),
             call(&GameOver::OnHomeButtonPressed));
  // The finished game to watch again or keep in a file, then what to tell others.
  ui::iconButton(s, panel, "WatchButton", "icon_watch", 96, {-232, -270}, call(&GameOver::OnWatchButtonPressed),
                 plat::Color{0.22f, 0.50f, 0.80f, 1});
  // The five buttons of this row are 96 wide and stand 116 apart, from -232 to 232, which leaves
  // 20 between neighbours.
  ui::iconButton(s, panel, "SaveReplayButton", "icon_save", 96, {-116, -270},
                 call(&GameOver::OnSaveReplayButtonPressed), plat::Color{0.30f, 0.36f, 0.62f, 1});
  ui::iconButton(s, panel, "ShareButton", "icon_share", 96, {0, -270}, call(&GameOver::OnShareButtonPressed),
                 plat::Color{0.20f, 0.62f, 0.55f, 1});
  ui::iconButton(s, panel, "RateButton", "icon_rate", 96, {116, -270}, call(&GameOver::OnRateButtonPressed),
                 plat::Color{0.90f, 0.58f, 0.16f, 1});
  ui::iconButton(s, panel, "LeaderboardButton", "icon_leaderboard", 96, {232, -270},
                 call(&GameOver::OnLeaderboardButtonPressed), plat::Color{0.52f, 0.34f, 0.80f, 1});
  switchButtons(s, panel, {0, -385});
  // Centred at -462 and 80 high, the notice reaches down to -502, just inside the panel's lower
  // edge at -510.
  plat::Text* notice =
      ui::text(s, panel, "Notice", {}, 28, {560, 80}, {0, -462}, ui::palette().muted, plat::HAlign::Center, false);
  // The colour is saved before its alpha is cleared, so noticeDark keeps the visible colour while
  // the notice starts unseen. In the other order the saved colour would be transparent as well.
  over->noticeDark = notice->color;
  notice->color.a = 0;
  over->txtNotice = notice->ref<plat::Text>();

  // A wide window: a wide panel, the score on its left, what to do next on its right.
  plat::placeInLandscape(panel, {0, 0}, plat::Vec2{1040, 620});
  // Names must match those the children were given, or they keep their tall places. The columns
  // centre on x -250 and 250 in a panel reaching 520 to each side and 310 up and down: the close
  // button, 88 wide at (470, 260), ends at 514 and 304, just inside the corner. NewBest shares
  // ScoreLabel's place here too, since it stands in for it.
  const struct {
    const char* path;
    plat::Vec2 pos;
  } wide[] = {{"Title", {-250, 215}},
              {"CloseButton", {470, 260}},
              {"ScoreLabel", {-250, 110}},
              {"NewBest", {-250, 110}},
              {"txtScore", {-250, 25}},
              {"Best", {-250, -100}},
              {"RetryButton", {250, 190}},
              {"HomeButton", {250, 65}},
              {"ShareButton", {122, -60}},
              {"RateButton", {250, -60}},
              {"LeaderboardButton", {378, -60}},
              {"Switches", {250, -170}},
              // The finished game's own buttons under its score.
              {"WatchButton", {-310, -195}},
              {"SaveReplayButton", {-190, -195}}};
  for (const auto& w : wide)
    if (plat::Node* n = panel->findChild(w.path)) plat::placeInLandscape(n, w.pos);
  // Kept out of the table because it changes size as well: 460 wide around x 250, it runs from 20
  // to 480 and stays in the right half, where its tall width of 560 would cross the middle.
  if (plat::Node* n = panel->findChild("Notice")) plat::placeInLandscape(n, {250, -250}, plat::Vec2{460, 80});
  return root;
}

}  // namespace

// Only the function is handed over here; nodes are made when it is called with a scene and a
// parent.
void registerGameOverScreen(plat::Resources& resources) { resources.registerTemplate("UIScreens/GameOver", gameOver); }

}  // namespace varnel
