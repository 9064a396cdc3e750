#include "replay/replay_stage.h"

#include "engine/node.h"
#include "gameplay/game_play.h"

namespace varnel::replay_stage {

bool begin(plat::Scene&, const Record&) { return GamePlay::instance() != nullptr; }

void show(plat::Scene&, const ReplayStep&) {}

}  // namespace varnel::replay_stage
