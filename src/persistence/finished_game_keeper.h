#pragma once
#include "engine/component.h"

namespace varnel {

// Keeps every finished game of the player (game_history.h): its record
// counts in the statistics and is kept to watch again. Listens while it
// lives (the run's managers carry it); a guided game or a replay is no
// player's game and is never announced.
class FinishedGameKeeper : public plat::Component {
 protected:
  void awake() override;
  void onDestroy() override;

 private:
  int listener_ = -1;
};

}  // namespace varnel
