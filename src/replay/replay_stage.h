#pragma once
#include "replay/replay_pacer.h"
#include "rules/record.h"

namespace plat {
class Scene;
}

namespace varnel::replay_stage {

// The game screen a replay shows on. `begin` makes it show the record's
// start as a game of its own, which takes no input and is never stored;
// false without a game screen.
bool begin(plat::Scene& scene, const Record& record);
// One step of the replay, shown as a played move's showing.
void show(plat::Scene& scene, const ReplayStep& step);
// Game time passes on the screen's game (its time bar drains by it).
void passTime(double seconds);

}  // namespace varnel::replay_stage
