// The application controller's sharing and leaderboard calls.
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "shell/game_controller.h"

namespace varnel {

const char* GameController::leaderboardOfMode(GameMode mode) {
  return mode == GameMode::hexa ? Constants::LeaderboardScoreIDHexa : Constants::LeaderboardScoreIDClassic;
}

plat::ShareResult GameController::AndroidShare(const plat::Label& ShareMsg) {
  plat::Log::debug("Android Social Share");
  plat::Engine* engine = scene().engine();
  if (!engine) return plat::ShareResult::Failed;
  plat::ShareIntent intent;
  intent.text = ShareMsg.str();
  return engine->services().share(intent);
}

plat::Label GameController::shareNotice(plat::ShareResult result) {
  switch (result) {
    case plat::ShareResult::Shown: return {};
    case plat::ShareResult::Copied: return plat::tr("Copied to clipboard");
    // Leaves the switch for the return below, which also answers a value outside the enumeration.
    case plat::ShareResult::Failed: break;
  }
  return plat::tr("Sharing isn't available here");
}

void GameController::AuthenticateToGameCenter(std::function<void(bool)> then) {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  // The answer may come after this controller is destroyed, so the callback holds a Ref and looks
  // it up again. If the controller is gone, nothing is saved or reported and `then` is not called.
  plat::Ref<GameController> self = ref<GameController>();
  engine->services().signIn([self, then = std::move(then)](bool ok) {
    GameController* gc = self.get();
    if (!gc) return;
    if (ok) {
      plat::Log::debug("Authentication successful");
      if (plat::Engine* e = gc->scene().engine()) {
        // start() looks for this key to sign in again on a later run. A failed sign-in leaves an
        // earlier key in place.
        e->prefs().setInt("LoggedInLeaderboard", 1);
        e->prefs().save();
      }
      // Runs before `then`, so a best score made while signed out is submitted as soon as the
      // player signs in.
      gc->ReportScore();
    } else {
      plat::Log::warn("Authentication failed");
    }
    if (then) then(ok);
  });
}

void GameController::ShowLeaderboard(std::function<void(bool)> onSignIn) {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  // When already signed in, `onSignIn` is dropped uncalled, so a caller must not wait for it.
  if (engine->services().isSignedIn()) {
    engine->services().showLeaderboard();
    return;
  }
  // The view is not opened after this sign-in; the next press opens it.
  AuthenticateToGameCenter(std::move(onSignIn));
}

void GameController::ReportScore() {
  plat::Engine* engine = scene().engine();
  if (!engine || !engine->services().isSignedIn()) return;
  const GameMode mode = GamePlay::GamePlayMode;
  // The stored best of the current GamePlayMode is sent, not the score of the last game; other
  // modes' bests stay unsent. A missing key reads as 0 and stops at the check below.
  const std::int64_t score = engine->prefs().getInt("bestscore" + modeName(mode), 0);
  // No game played yet: nothing worth a place on the board.
  if (score <= 0) return;
  // Captures the score by value and nothing of the controller, so the answer can be logged even
  // after the controller is gone.
  engine->services().reportScore(leaderboardOfMode(mode), score, [score](bool ok) {
    if (ok) {
      plat::Log::debug("Reported score successfully");
    } else {
      plat::Log::warn("Failed to report score");
      plat::Log::warn("Failed to report score");
    }
    plat::Log::debug("New Score:" + std::to_string(score));
  });
}

}  // namespace varnel
