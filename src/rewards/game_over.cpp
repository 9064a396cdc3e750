/*
 * Drives the screen that ends a game: it shows the result, announces the finished game, and offers
 * the ways onward. Enabling the screen resets its state, then whoever opened it passes the scores
 * to setScore. The button handlers share one shape: ask canInput, play the click, then act through
 * GameController, GamePlay or the engine's services, each of which may be absent and is checked
 * first. Answers that need no screen of their own appear through showNotice, a line that fades by
 * itself.
 */
#include "rewards/game_over.h"

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/tween.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/sfx.h"
#include "presentation/theme_manager.h"
#include "replay/replay_opening.h"
#include "replay/save_replay.h"
#include "rewards/ad_facade.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

void GameOver::onEnable() {
  // Cleared at each enable, so a screen shown again for another game announces that one too.
  recorded_ = false;
  // The finished game can no longer be resumed.
  if (auto* data = GameDataManager::instance()) data->ResetGameData();
}

void GameOver::start() {
  playSfx(scene(), "SFX_GameOver");
  if (AdFacade* ads = AdFacade::instance()) ads->ShowInterstitial();
}

void GameOver::setScore(int score, int best) {
  // The statistics count each finished game once, whichever path ended it.
  if (!recorded_) {
    // Guards the announcement alone: a second setScore on the same showing still rewrites the
    // texts, asks for the interstitial and reports the score.
    recorded_ = true;
    // The game is finished: who keeps finished games (the statistics, the
    // replays) hears it, with its record.
    if (GamePlay* gp = GamePlay::instance()) gp->announceFinished();
  }
  if (auto* t = txtScore.get()) t->text = plat::Label::number(score);
  if (auto* t = txtBestScore.get()) t->text = plat::Label::number(best);
  const GamePlay* played = GamePlay::instance();
  // Without a GamePlay there is no record to celebrate, and the plain score label is shown.
  showNewBest(played && played->beatBest);
  if (AdFacade* ads = AdFacade::instance()) ads->ShowInterstitial();
  if (auto* gc = GameController::instance()) gc->ReportScore();
}

void GameOver::showNewBest(bool beat) {
  plat::Text* t = txtNewBest.get();
  if (!t) return;
  t->node().setActive(beat);
  // The words and "ScoreLabel" trade places, so one is hidden whenever the other shows. The label
  // is looked up under the text's parent and may be missing.
  if (plat::Node* label = t->node().parent() ? t->node().parent()->findChild("ScoreLabel") : nullptr)
    label->setActive(!beat);
  if (!beat) return;
  plat::Engine* engine = scene().engine();
  // With reduced motion the words are already visible at this point; only the scaling below is
  // left out.
  if (!engine || PlaySettings::on(scene(), PlaySettings::kReduceMotion)) return;
  // The words pop in and the score swells once.
  t->node().setLocalScale({0.3f, 0.3f, 1});
  engine->tweens().scale(&t->node(), {1, 1, 1}, 0.5).setEase(plat::Ease::OutBack);
  if (plat::Text* score = txtScore.get()) {
    // The score is enlarged at once, holds for 0.2 s while the words pop in, then settles back to
    // normal size by 0.8 s.
    score->node().setLocalScale({1.25f, 1.25f, 1});
    engine->tweens().scale(&score->node(), {1, 1, 1}, 0.6).setDelay(0.2).setEase(plat::Ease::OutBack);
  }
}

// Each button handler asks this first and does nothing on a refusal. With no InputManager in place
// every press is let through.
bool GameOver::canInput() {
  InputManager* gate = InputManager::instance();
  return !gate || gate->canInput(0.5f, true);
}

void GameOver::OnRetryButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  if (auto* tray = BlockTrayManager::instance()) tray->ResetGame();
  if (auto* gc = GameController::instance()) gc->RestartGamePlay();
  if (GamePlay* gp = GamePlay::instance()) {
    gp->ResetGame();
    // A panel opened while the game ended goes with it.
    gp->closePause();
  }
}

void GameOver::OnHomeButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  GameController* gc = GameController::instance();
  if (!gc) return;
  // The back action closes this screen and the game beneath it and opens the
  // main screen; that one is then opened afresh.
  gc->OnBackButtonPressed();
  if (plat::Node* top = gc->popTop()) scene().destroy(top);
  if (GamePlay* gp = GamePlay::instance()) gp->ResetGame();
  // RateUs::answer and an unpaid second chance open no game over screen while this flag is set, so
  // leaving it on would swallow the end of the next game.
  gc->isGameOver = false;
  // Each name is searched until nothing is found, so several nodes of one name all go before the
  // fresh main screen is spawned.
  for (const char* name : {"MainScreen", "GamePlayBoom", "GamePlayTime"})
    while (plat::Node* n = scene().find(name)) scene().destroy(n);
  gc->SpawnUIScreen("MainScreen", true);
}

void GameOver::OnCloseButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  if (auto* gc = GameController::instance()) gc->OnBackButtonPressed();
}

plat::Label GameOver::shareText() const {
  const std::string best = txtBestScore ? txtBestScore->text.str() : "0";
  plat::Label text;
  // One sentence per mode: the mode's name takes its own grammar in it.
  switch (GamePlay::GamePlayMode) {
    case GameMode::classic:
      text = plat::tr("Hey! Can you beat my Highscore %s in Block game in classic mode?\n%s");
      break;
    case GameMode::hexa: text = plat::tr("Hey! Can you beat my Highscore %s in Block game in hexa mode?\n%s"); break;
    case GameMode::boom: text = plat::tr("Hey! Can you beat my Highscore %s in Block game in boom mode?\n%s"); break;
    case GameMode::time: text = plat::tr("Hey! Can you beat my Highscore %s in Block game in time mode?\n%s"); break;
  }
  // The same two arguments go into whichever sentence was chosen, the score first and the link
  // second, so every sentence needs both places.
  return text.arg(best).arg(kStoreLink);
}

void GameOver::OnShareButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  auto* gc = GameController::instance();
  if (!gc) return;
  // An empty notice means there is nothing to tell the player, and the line stays as it was.
  if (const plat::Label notice = GameController::shareNotice(gc->AndroidShare(shareText())); !notice.empty())
    showNotice(notice);
}

void GameOver::OnWatchButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  const GamePlay* gp = GamePlay::instance();
  // A game that has not begun has nothing to watch; the press then only clicks.
  if (gp && gp->begun()) watchFromGameOver(scene(), gp->game());
}

void GameOver::OnSaveReplayButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  plat::Engine* engine = scene().engine();
  const GamePlay* gp = GamePlay::instance();
  if (engine && gp && gp->begun()) showNotice(saveReplay(engine->prefs(), gp->game().record));
}

void GameOver::OnRateButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  showNotice(engine->services().openLink(kStoreLink) ? plat::tr("Thank you!")
                                                     : plat::tr("The store is not available here"));
}

void GameOver::OnLeaderboardButtonPressed() {
  if (!canInput()) return;
  playSfx(scene(), "SFX_ButtonClick");
  auto* gc = GameController::instance();
  if (!gc) return;
  // The board covers this screen: a notice left from the sign-in goes.
  if (plat::Engine* engine = scene().engine(); engine && engine->services().isSignedIn()) hideNotice();
  // Signed out this only signs in; a second press opens the board.
  gc->ShowLeaderboard([self = ref<GameOver>()](bool ok) {
    if (GameOver* g = self.get())
      g->showNotice(ok ? plat::tr("Signed in: tap again for the leaderboard")
                       : plat::tr("The leaderboard is not available here"));
  });
}

void GameOver::hideNotice() {
  plat::Text* t = txtNotice.get();
  plat::Engine* engine = scene().engine();
  if (!t || !engine) return;
  // The fades go first: one still running or waiting would write its own colour over the cleared
  // one.
  engine->tweens().stopAll(&t->node());
  t->color.a = 0;
  t->text = {};
}

void GameOver::showNotice(const plat::Label& line) {
  plat::Text* t = txtNotice.get();
  plat::Engine* engine = scene().engine();
  if (!t || !engine) return;
  t->text = line;
  plat::Node& n = t->node();
  n.setActive(true);
  // Ends the fades of an earlier notice, whose delayed fade-out would otherwise hide this line too
  // soon.
  engine->tweens().stopAll(&n);
  // The tweens outlive this call, so they reach the text through a ref and do nothing once it is
  // destroyed.
  plat::Ref<plat::Text> r = t->ref<plat::Text>();
  auto get = [r] { return r ? r->color : plat::Color::clear(); };
  auto set = [r](plat::Color c) {
    if (r) r->color = c;
  };
  // Read from the theme as it is now: the switches sit on this screen.
  plat::Color c = currentThemeIsDark() ? noticeDark : noticeLight;
  c.a = 0;
  t->color = c;
  c.a = 1;
  engine->tweens().color(&n, get, set, c, 0.2).setEase(plat::Ease::OutQuad);
  c.a = 0;
  // Timed from the call like the fade-in: the line is full at 0.2 s, starts to fade at 1.8 s and
  // is gone at 2.2 s.
  engine->tweens().color(&n, get, set, c, 0.4).setDelay(1.8).setEase(plat::Ease::InQuad);
}

}  // namespace varnel
