/*
 * Adds the statistics and the replay viewer's state to the driver's dump, and a command that feeds
 * a file path to the game's input. The dump fields read the live viewer and controller each time
 * they run and keep nothing between dumps. A missing viewer or problem dialog comes out as null,
 * so a dump can be taken whatever screen is open.
 */
#include "app/replay_commands.h"

#include "app/driver.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "persistence/game_history.h"
#include "replay/replay_viewer.h"
#include "shell/common_dialog.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {

using nlohmann::json;

void fillStatsDump(Driver& d, json& j) {
  json stats = json::object();
  for (const history::Board& b : history::everyBoard()) {
    const StatTotals t = history::totals(d.engine().prefs(), b, false);
    stats[history::boardName(b)] = {{"games", t.games},
                                    {"best", t.best},
                                    {"average", t.average()},
                                    {"lines", t.lines},
                                    {"longest_streak", t.longestStreak},
                                    {"recent", t.recent}};
  }
  j["stats"] = stats;
}

// The notice is written only while its text shows, so j keeps a notice that another field put
// there; the viewer's own, when showing, replaces it.
void fillReplayDump(json& j) {
  const ReplayViewer* v = ReplayViewer::instance();
  const ReplayPacer* p = v ? v->pacer() : nullptr;
  if (!p) {
    j["replay"] = nullptr;
  } else {
    j["replay"] = {{"move", p->at()},
                   {"of", p->size()},
                   {"playing", p->playing()},
                   {"speed", p->speed()},
                   {"error", p->error().empty() ? json(nullptr) : json(p->error())}};
  }
  // The viewer's notice (where a saved replay went) is the screen's notice.
  if (const plat::Text* t = v ? v->txtNotice.get() : nullptr; t && t->node().activeInHierarchy())
    j["notice"] = t->text.str();
  // The reason a record could not be watched, while its dialog is open.
  json problem = nullptr;
  // Only the top window is asked: a problem dialog under another window gives null.
  if (GameController* gc = GameController::instance())
    if (plat::Node* top = gc->PeekWindow(); top && top->name() == "ReplayProblem")
      if (auto* dialog = top->getComponent<CommonDialog>())
        if (plat::Text* t = dialog->MessageText.get()) problem = t->text.str();
  j["replay_problem"] = problem;
}

}  // namespace

void addReplayCommands(Driver& driver) {
  driver.addDumpField([&driver](json& j) { fillStatsDump(driver, j); });
  driver.addDumpField(fillReplayDump);
  driver.addCommand("dropfile", [](Driver& d, const Driver::Args& a) {
    // a[0] is the command's own name, so one path makes two entries.
    if (a.size() != 2) return Driver::Answer::error("usage: dropfile PATH");
    // As a file dropped on the window.
    d.engine().input().pushDroppedFile(a[1]);
    d.frames(1);
    return Driver::Answer{};
  });
}

}  // namespace varnel
