/*
 * Adds the record of each announced finished game to the history in the preferences, from awake
 * until destruction.
 */
#include "persistence/finished_game_keeper.h"

#include "engine/engine.h"
#include "engine/ref.h"
#include "gameplay/game_play.h"
#include "persistence/game_history.h"

namespace varnel {

void FinishedGameKeeper::awake() {
  plat::Ref<FinishedGameKeeper> self = ref<FinishedGameKeeper>();
  listener_ = GamePlay::addGameFinishedListener([self](const Game& game) {
    // The listener holds a Ref instead of `this`, so a call after the keeper has gone does
    // nothing.
    FinishedGameKeeper* keeper = self.get();
    plat::Engine* engine = keeper ? keeper->scene().engine() : nullptr;
    if (engine) history::addFinishedGame(engine->prefs(), game.record);
  });
}

void FinishedGameKeeper::onDestroy() {
  if (listener_ >= 0) GamePlay::removeGameFinishedListener(listener_);
  listener_ = -1;
}

}  // namespace varnel
