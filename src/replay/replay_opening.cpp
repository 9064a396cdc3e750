/*
 * Swaps the open screens for a game screen with replay controls, and puts things back when the
 * viewer closes. Records given as text or files are checked first, so a bad one brings up a dialog
 * and closes nothing. The usual path saves the player's mode and board choice, closes all screens,
 * spawns the record's screen and hands the viewer a callback for the way back. From game over, the
 * replay borrows the game screen already there, so no choice is saved and no screen is closed.
 */
#include "replay/replay_opening.h"

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "replay/record_files.h"
#include "replay/replay_list.h"
#include "replay/replay_viewer.h"
#include "shell/common_dialog.h"
#include "shell/extention_methods.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"
#include "shell/settings_screens.h"
#include "templates/replay_screens.h"

namespace varnel {

namespace {

// Classic leaves the switch and shares the final return, which also covers a value outside the
// enum.
const char* screenOf(GameMode mode) {
  switch (mode) {
    case GameMode::hexa: return "GamePlay_hex";
    case GameMode::boom: return "GamePlayBoom";
    case GameMode::time: return "GamePlayTime";
    case GameMode::classic: break;
  }
  return "GamePlay";
}

// Every open screen goes; a game in play was stored with its last move.
void closeEverything(GameController& gc, plat::Scene& scene) {
  while (plat::Node* top = gc.popTop()) scene.destroy(top);
  // Main and game screens are looked up by name as well, in case they were not on the controller's
  // stack. Each inner loop ends only because a destroyed node is no longer found.
  for (const char* name : {"MainScreen", "GamePlay", "GamePlay_hex", "GamePlayBoom", "GamePlayTime"})
    while (plat::Node* n = scene.find(name)) scene.destroy(n);
}

// What the main screen had chosen, given back when the viewer closes.
struct Choice {
  // The initialisers read the globals when a Choice is made, so Choice{} is a snapshot of that
  // moment.
  GameMode mode = GamePlay::GamePlayMode;
  bool large = MainScreen::isboardFill;
  void restore() const {
    GamePlay::GamePlayMode = mode;
    MainScreen::isboardFill = large;
  }
};

// The player's choice while a viewer is open (one viewer may replace another).
std::optional<Choice> g_choice;

// The viewer on the game screen of the record's mode and board; `back`
// runs once the viewer and its screen are gone.
void openViewer(plat::Scene& scene, const Record& record, std::function<void(plat::Scene&)> back) {
  GameController* gc = GameController::instance();
  if (!gc) return;
  // When one viewer replaces another, the globals already hold the first record's mode and board,
  // so the earlier snapshot is kept.
  if (!ReplayViewer::instance()) g_choice = Choice{};
  // A copy for the callback, which then does not depend on g_choice still being set.
  const Choice choice = g_choice.value_or(Choice{});
  closeEverything(*gc, scene);
  // Set before the spawn, so the new screen finds the record's mode and board in place.
  GamePlay::GamePlayMode = record.mode;
  MainScreen::isboardFill = record.board == BoardKind::square10;
  plat::Node* screen = gc->SpawnUIScreen(screenOf(record.mode), true);
  plat::Node* content = screen ? screen->find("GamePlay-Content") : nullptr;
  // The old screens are gone by now, so failing means restoring the choice and opening the main
  // screen.
  if (!content) {
    plat::Log::error("No game screen for the replay of " + leaderboardName(record.mode, record.board));
    choice.restore();
    g_choice.reset();
    gc->SpawnUIScreen("MainScreen", true);
    return;
  }
  ReplayViewer* viewer = buildReplayControls(scene, content);
  // The viewer is the window on top: the back key and the focus ring are its.
  gc->PushWindow(&viewer->node());
  // The callback runs long after this call returns, so it holds the scene by pointer; the scene
  // must outlive the viewer.
  plat::Scene* at = &scene;
  viewer->watch(record, [at, choice, back] {
    GameController* c = GameController::instance();
    if (!c) return;
    closeEverything(*c, *at);
    // Restored before `back` runs, since that spawns the main screen, which should find the
    // player's own choice.
    choice.restore();
    g_choice.reset();
    back(*at);
  });
}

void toMainScreen(plat::Scene&) {
  if (GameController* gc = GameController::instance()) gc->SpawnUIScreen("MainScreen", true);
}

}  // namespace

void showReplayProblem(plat::Scene& scene, const std::string& why) {
  // Logged first, so the reason is kept even when no dialog can be spawned.
  plat::Log::warn("The replay cannot be watched: " + why);
  GameController* gc = GameController::instance();
  plat::Node* dialog = gc ? gc->SpawnUIScreen("ReplayProblem", true) : nullptr;
  auto* d = dialog ? dialog->getComponent<CommonDialog>() : nullptr;
  if (plat::Text* t = d ? d->MessageText.get() : nullptr) t->text = plat::Label::verbatim(why);
  (void)scene;
}

void watchRecordText(plat::Scene& scene, const std::string& text, const std::string& source) {
  const WatchableRecord w = watchableRecord(text);
  if (!w.record) {
    showReplayProblem(scene, source + ": " + w.error);
    return;
  }
  openViewer(scene, *w.record, toMainScreen);
}

void watchFile(plat::Scene& scene, const std::filesystem::path& file) {
  const WatchableRecord w = openRecordFile(file);
  if (!w.record) {
    showReplayProblem(scene, file.filename().string() + ": " + w.error);
    return;
  }
  plat::Log::info("Watching the replay " + file.string());
  openViewer(scene, *w.record, toMainScreen);
}

void watchFromStatistics(plat::Scene& scene, const Record& record, const history::Board& board) {
  // The board is captured by value, as the list that passed it in goes away with its screen.
  openViewer(scene, record, [board](plat::Scene&) {
    GameController* gc = GameController::instance();
    if (!gc) return;
    gc->SpawnUIScreen("MainScreen", true);
    if (plat::Node* stats = gc->SpawnUIScreen("Statistics", true))
      if (auto* s = stats->getComponent<StatisticsScreen>()) s->showBoard(board);
  });
}

void watchFromGameOver(plat::Scene& scene, const Game& finished) {
  GameController* gc = GameController::instance();
  GamePlay* gp = GamePlay::instance();
  plat::Node* over = gc ? gc->PeekWindow() : nullptr;
  plat::Node* content = gp ? gp->node().find("GamePlay-Content") : nullptr;
  if (!over || !content) return;
  // Hidden, not destroyed, so that the way back can show the same screen.
  over->setActive(false);
  ReplayViewer* viewer = buildReplayControls(scene, content);
  gc->PushWindow(&viewer->node());
  // The callback checks this Ref, in case the game over screen is destroyed while the replay runs.
  plat::Ref<plat::Node> overRef = over->ref();
  plat::Scene* at = &scene;
  // `finished` is copied into the callback because the replay begins its own game on the same
  // GamePlay.
  viewer->watch(finished.record, [at, finished, overRef] {
    GameController* c = GameController::instance();
    if (ReplayViewer* v = ReplayViewer::instance()) {
      // Taken off the window stack before it is destroyed, so the controller is not left with a
      // dead window.
      if (c) c->RemoveWindow(&v->node());
      at->destroy(&v->node());
    }
    // The finished game as it ended, the player's again: play again starts
    // the next one from here.
    if (GamePlay* g = GamePlay::instance()) g->beginGame(finished, true);
    if (plat::Node* o = overRef.get()) o->setActive(true);
  });
}

void ReplayDrops::update() {
  plat::Engine* engine = scene().engine();
  if (!engine || engine->input().droppedFiles().empty()) return;
  watchFile(scene(), engine->input().droppedFiles().back());
}

}  // namespace varnel
