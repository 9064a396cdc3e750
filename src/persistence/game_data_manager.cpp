#include "persistence/game_data_manager.h"

#include <algorithm>

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "persistence/game_doc.h"
#include "persistence/mode_state.h"
#include "persistence/resume.h"
#include "rules/record.h"
#include "rules/time_bar.h"
#include "rules/xml_input.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"

namespace varnel {

namespace {
plat::Ref<GameDataManager> g_instance;

const char* const kSaveScreens[] = {
    "GamePlay", "GamePlayTime", "GamePlayBoom", "GamePlay_hex", "Settings-Screen-GamePlay", "Quit-Confirm-Play"};

std::string screenFor(GameMode mode) {
  switch (mode) {
    case GameMode::hexa: return "GamePlay_hex";
    case GameMode::boom: return "GamePlayBoom";
    case GameMode::time: return "GamePlayTime";
    // Classic shares the return below, which also serves a mode value outside the enum.
    case GameMode::classic: break;
  }
  return "GamePlay";
}

}  // namespace

GameDataManager* GameDataManager::instance() { return g_instance.get(); }

void GameDataManager::awake() {
  // A second instance takes its whole node with it. Its onDestroy leaves g_instance alone, because
  // that clears the pointer only for the registered object.
  if (g_instance) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<GameDataManager>();
  GameDoc = gamedoc::fresh();
  if (plat::Engine* engine = scene().engine()) {
    plat::Ref<GameDataManager> self = ref<GameDataManager>();
    // Acts only when focus is lost. The reference is checked on each call, so a call that finds no
    // manager does nothing.
    focusListener_ = engine->addFocusListener([self](bool hasFocus) {
      if (GameDataManager* d = self.get(); d && !hasFocus) d->SaveData();
    });
  }
}

void GameDataManager::onDestroy() {
  // An id of 0 means no listener was registered, as happens when awake found no engine or stopped
  // at a duplicate.
  if (plat::Engine* engine = scene().engine(); engine && focusListener_) engine->removeFocusListener(focusListener_);
  focusListener_ = 0;
  if (g_instance.get() == this) g_instance.reset();
}

void GameDataManager::newDocument() { GameDoc = gamedoc::fresh(); }

std::string GameDataManager::gameDataKey(GameMode mode) { return storedGameKey(mode); }

bool GameDataManager::saveAllowedOn(std::string_view topScreen) {
  // Names are compared whole, so a screen whose name merely starts with "GamePlay" does not
  // qualify.
  return std::any_of(std::begin(kSaveScreens), std::end(kSaveScreens), [&](const char* n) { return topScreen == n; });
}

ResumedGame GameDataManager::readStored(GameMode mode, std::uint64_t seed, const RecordHeader& header) const {
  plat::Engine* engine = scene().engine();
  if (!engine) return {};
  const plat::PrefStore& prefs = engine->prefs();
  return resumeGame(
      mode, [&prefs](const std::string& key) -> std::optional<StoredValue> { return prefs.value(key); }, seed, header);
}

bool GameDataManager::hasStoredGame(GameMode mode) const { return readStored(mode, 1).game.has_value(); }

std::optional<bool> GameDataManager::storedBoardOf(GameMode mode) const {
  if (mode == GameMode::hexa) return std::nullopt;
  const ResumedGame r = readStored(mode, 1);
  if (!r.game) return std::nullopt;
  return r.large;
}

// ---- Saving ------------------------------------------------------------------

bool GameDataManager::SaveData() { return store(true); }

bool GameDataManager::SaveAfterMove(bool flush) { return store(false, flush); }

plat::XmlDocument GameDataManager::documentOf(const GameState& state, const GameSetup& setup) {
  return storedDocument(state, setup, setup.mode);
}

void GameDataManager::writeState(const Game& game) {
  GameDoc = documentOf(game.state, game.setup);
  currentMoveData = GameDoc.toText();
  lastMoveData = game.state.undo ? documentOf(*game.state.undo, game.setup).toText() : std::string();
}

bool GameDataManager::store(bool logDocument, bool flush) {
  plat::Engine* engine = scene().engine();
  GameController* gc = GameController::instance();
  GamePlay* gp = GamePlay::instance();
  if (!engine || !gc || !gp || gc->WindowStack.empty()) return false;
  plat::Node* top = gc->WindowStack.back().get();
  // The offers over a game (the second chance, the video) leave the game
  // under them whole: a second chance taken is stored while its video plays.
  if (!top || !(saveAllowedOn(top->name()) || top->name() == "SecondChance" || top->name() == "HouseVideo"))
    return false;
  // A dialog over the guided game is no reason to store the guided game.
  if (!saveAllowedOn(gp->node().name())) return false;
  // A game whose end is under way is over unless a second chance revives it.
  if (gp->ending()) return false;
  // The document is the state's, whole after every step; it is never half a move.
  if (gp->state().over) return false;
  plat::XmlElement root = GameDoc.root();
  if (!root) return false;

  const GameMode mode = gp->setup().mode;
  const bool large = gp->setup().board == BoardKind::square10;
  gamedoc::fixed(GameDoc, "totalScore").setAttribute("score", std::to_string(gp->BestScore));
  gamedoc::fixed(GameDoc, "timerValue").setAttribute("time", std::to_string(gp->TimerValue));
  const GameState& st = gp->state();
  // The game time since the last move goes with the record, and the bar as
  // it is now with the document.
  const long long idle = gp->msSinceLastMove();
  plat::PrefStore& prefs = engine->prefs();
  if (gp->setup().boom)
    prefs.setString(companionKey(Constants::boomModeKey, large), formatBoomState(boomStateOf(st)));
  else if (gp->setup().timed)
    prefs.setString(companionKey(Constants::timeModeKey, large), formatNumber(barFraction(barNow(st, idle))));

  const std::string text = GameDoc.toText();
  // The move's document is the one stored, scores and timer included.
  currentMoveData = text;
  if (logDocument) plat::Log::debug(text);
  Record record = gp->game().record;
  record.idleMs = int(std::min<long long>(idle, kBarMaxIdleMs));
  prefs.setString(storedRecordKey(mode), encodeRecord(record));
  prefs.setString(gameDataKey(mode), text);
  prefs.setString(kLastMoveKey, lastMoveData);
  if (flush) prefs.save();
  return true;
}

void GameDataManager::ResetGameData() {
  GameDoc = gamedoc::fresh();
  lastMoveData.clear();
  currentMoveData.clear();
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->prefs().deleteKey(gameDataKey(GamePlay::GamePlayMode));
  engine->prefs().deleteKey(storedRecordKey(GamePlay::GamePlayMode));
  engine->prefs().deleteKey(kLastMoveKey);
  // A finished or abandoned game must not come back after a crash.
  engine->prefs().save();
}

void GameDataManager::DropStoredGame() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->prefs().deleteKey(gameDataKey(GamePlay::GamePlayMode));
  engine->prefs().deleteKey(storedRecordKey(GamePlay::GamePlayMode));
  engine->prefs().save();
}

// ---- Resuming ----------------------------------------------------------------

std::string GameDataManager::keepAside(GameMode mode) {
  plat::PrefStore& prefs = scene().engine()->prefs();
  std::string where;
  for (const std::string& key : {gameDataKey(mode), storedRecordKey(mode)}) {
    std::optional<plat::PrefStore::Value> value = prefs.value(key);
    if (!value) continue;
    // A key of its own: an earlier one kept aside stays as it is.
    std::string aside = "Unreadable" + key;
    for (int n = 2; prefs.hasKey(aside) && n < 100; ++n) aside = "Unreadable" + key + "_" + std::to_string(n);
    // Kept as text: a number stored where a game belongs is kept as its digits.
    if (const std::string* text = std::get_if<std::string>(&*value))
      prefs.setString(aside, *text);
    else
      prefs.setString(aside, std::to_string(std::get<std::int32_t>(*value)));
    prefs.deleteKey(key);
    if (!where.empty()) where += " and ";
    where += aside;
  }
  prefs.save();
  return where;
}

std::optional<ResumedGame> GameDataManager::takeResumedGame() {
  std::optional<ResumedGame> r = std::move(resumed_);
  resumed_.reset();
  return r;
}

bool GameDataManager::CheckForLastStatus() {
  resumed_.reset();
  plat::Engine* engine = scene().engine();
  if (!engine) return false;
  plat::PrefStore& prefs = engine->prefs();
  const GameMode mode = GamePlay::GamePlayMode;
  const std::string key = gameDataKey(mode);
  const auto hi = static_cast<std::uint64_t>(plat::Random::range(0, 1 << 30));
  ResumedGame read = readStored(mode, (hi << 30) ^ std::uint64_t(plat::Random::range(0, 1 << 30)) ^ 0x2545f491ULL,
                                GamePlay::recordHeader());
  for (const std::string& line : read.errors) plat::Log::error(line);
  if (!read.unreadable.empty()) {
    const std::string where = keepAside(mode);
    plat::Log::error("Stored game " + key + " cannot be read (" + read.unreadable + "); kept aside as " + where +
                     ", a fresh game starts");
    GameDoc = gamedoc::fresh();
    lastMoveData.clear();
    currentMoveData.clear();
    return false;
  }
  if (read.discarded) {
    ResetGameData();
    return false;
  }
  if (!read.game) return false;
  // What could not be read is put right in the stored texts now, so it is
  // not read again; the rest stays until the next save replaces it.
  if (!read.rewrites.empty()) {
    for (const auto& [k, text] : read.rewrites) prefs.setString(k, text);
    prefs.save();
  }

  // What the stored game may change, put back if it cannot be opened.
  const bool chosenBoard = MainScreen::isboardFill;
  // Resume on the board the game was played on, whatever the switch says now.
  if (mode != GameMode::hexa && read.large != MainScreen::isboardFill) {
    plat::Log::info(std::string("The stored game was played on the ") + (read.large ? "10x10" : "8x8") + " board");
    MainScreen::isboardFill = read.large;
  }
  GameDoc = read.document.root() ? std::move(read.document) : gamedoc::fresh();
  resumed_ = std::move(read);

  GameController* gc = GameController::instance();
  const std::string screenName = screenFor(mode);
  plat::Node* screen = gc ? gc->SpawnUIScreen(screenName, true) : nullptr;
  if (!screen) {
    // Keep the stored game for a build that has the screen.
    plat::Log::error("No screen " + screenName + " to resume the stored game on");
    resumed_.reset();
    GameDoc = gamedoc::fresh();
    MainScreen::isboardFill = chosenBoard;
    return false;
  }
  if (mode == GameMode::hexa) screen->setName("GamePlay");
  screen->setActive(true);
  lastMoveData = prefs.getString(kLastMoveKey, "");
  currentMoveData = GameDoc.toText();
  return true;
}

}  // namespace varnel
