#pragma once
#include <filesystem>
#include <string>

#include "engine/component.h"
#include "persistence/game_history.h"
#include "rules/game.h"
#include "rules/record.h"

namespace plat {
class Scene;
}

namespace varnel {

// Ways into the replay viewer. Each opens the game screen of the record's
// mode and board in place of what was open and plays the record on it at
// 1x; back returns to where it came from.

// From the statistics (the list of kept games): back opens the statistics
// of `board` again, over the main screen.
void watchFromStatistics(plat::Scene& scene, const Record& record, const history::Board& board);
// From the game over screen: the finished game plays on its own game
// screen, the game over screen hidden above it; back shows the finished game
// and the game over screen again.
void watchFromGameOver(plat::Scene& scene, const Game& finished);
// A record file (--replay FILE, a file dropped on the window): back goes to
// the main screen. A file that cannot be watched says why in the
// "ReplayProblem" dialog over what is open, which stays.
void watchFile(plat::Scene& scene, const std::filesystem::path& file);
// A record from elsewhere that may not replay; back goes to the main screen.
void watchRecordText(plat::Scene& scene, const std::string& text, const std::string& source);
// The "ReplayProblem" dialog with `why`.
void showReplayProblem(plat::Scene& scene, const std::string& why);

// Opens the files dropped on the window in the viewer (the last one of a
// frame, when several come).
class ReplayDrops : public plat::Component {
 protected:
  void update() override;
};

}  // namespace varnel
