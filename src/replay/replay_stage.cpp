/*
 * Passes a replay's start, steps and time to the current GamePlay; without one, begin returns
 * false and the other calls do nothing.
 */
#include "replay/replay_stage.h"

#include "engine/node.h"
#include "gameplay/game_play.h"

namespace varnel::replay_stage {

bool begin(plat::Scene&, const Record& record) {
  GamePlay* gp = GamePlay::instance();
  if (!gp) return false;
  const RecordHeader header{record.app, record.started, record.daily};
  // A record that carries its own start is set up from that; otherwise mode, board and seed make
  // the opening position.
  Game start = record.start ? recordedFrom(setupFor(record.mode, record.board), *record.start, record.seed, header)
                            : newRecordedGame(record.mode, record.board, record.seed, header);
  // No best to beat: a replay shows no "new best".
  start.setup.bestBefore = 0;
  gp->beginGame(std::move(start), false);
  return true;
}

void show(plat::Scene&, const ReplayStep& step) {
  if (GamePlay* gp = GamePlay::instance()) gp->showStep(step.move, step.step);
}

void passTime(double seconds) {
  if (GamePlay* gp = GamePlay::instance()) gp->passShownTime(seconds);
}

}  // namespace varnel::replay_stage
