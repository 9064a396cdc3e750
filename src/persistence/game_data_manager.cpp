#include "persistence/game_data_manager.h"

#include <algorithm>

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "gameplay/game_play.h"
#include "persistence/constants.h"
#include "persistence/game_doc.h"
#include "persistence/mode_state.h"
#include "persistence/resume.h"
#include "rules/xml_input.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"

namespace varnel {

namespace {
plat::Ref<GameDataManager> g_instance;

const char* const kSaveScreens[] = {
    "GamePlay", "GamePlayTime", "GamePlayBoom", "GamePlay_hex", "Settings-Screen-GamePlay", "Quit-Confirm-Play"};

// The board size of the game in progress: the live board, else the main
// screen's switch.
bool largeBoard() {
  if (BlockManager* b = BlockManager::instance(); b && !b->isHex()) return b->TotalRows == 10;
  return MainScreen::isboardFill;
}

std::string screenFor(GameMode mode) {
  switch (mode) {
    case GameMode::hexa: return "GamePlay_hex";
    case GameMode::boom: return "GamePlayBoom";
    case GameMode::time: return "GamePlayTime";
    case GameMode::classic: break;
  }
  return "GamePlay";
}

}  // namespace

GameDataManager* GameDataManager::instance() { return g_instance.get(); }

void GameDataManager::awake() {
  if (g_instance) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<GameDataManager>();
  GameDoc = gamedoc::fresh();
  if (plat::Engine* engine = scene().engine()) {
    plat::Ref<GameDataManager> self = ref<GameDataManager>();
    focusListener_ = engine->addFocusListener([self](bool hasFocus) {
      if (GameDataManager* d = self.get(); d && !hasFocus) d->SaveData();
    });
  }
}

void GameDataManager::onDestroy() {
  if (plat::Engine* engine = scene().engine(); engine && focusListener_) engine->removeFocusListener(focusListener_);
  focusListener_ = 0;
  if (g_instance.get() == this) g_instance.reset();
}

void GameDataManager::newDocument() { GameDoc = gamedoc::fresh(); }

void GameDataManager::createBlockElement(int row, int col, int id) { gamedoc::writeCell(GameDoc, row, col, id); }

void GameDataManager::createBombElement(int row, int col, int number) { gamedoc::writeBomb(GameDoc, row, col, number); }

void GameDataManager::removeBombNode(int row, int col) { gamedoc::removeBomb(GameDoc, row, col); }

std::string GameDataManager::gameDataKey(GameMode mode) { return storedGameKey(mode); }

bool GameDataManager::saveAllowedOn(std::string_view topScreen) {
  return std::any_of(std::begin(kSaveScreens), std::end(kSaveScreens), [&](const char* n) { return topScreen == n; });
}

bool GameDataManager::hasStoredGame(GameMode mode) const {
  plat::Engine* engine = scene().engine();
  if (!engine) return false;
  const std::string text = engine->prefs().getString(gameDataKey(mode), "");
  if (text.empty()) return false;
  auto parsed = plat::XmlDocument::parse(text);
  return parsed.ok && isGameDocument(parsed.document) && resumable(parsed.document);
}

std::optional<bool> GameDataManager::storedBoardOf(GameMode mode) const {
  plat::Engine* engine = scene().engine();
  if (!engine || mode == GameMode::hexa) return std::nullopt;
  auto parsed = plat::XmlDocument::parse(engine->prefs().getString(gameDataKey(mode), ""));
  if (!parsed.ok || !isGameDocument(parsed.document) || !resumable(parsed.document)) return std::nullopt;
  return storedBoardIsLarge(parsed.document).value_or(false);
}

// ---- Saving ------------------------------------------------------------------

bool GameDataManager::SaveData() { return store(true); }

bool GameDataManager::SaveAfterMove(bool flush) { return store(false, flush); }

plat::XmlDocument GameDataManager::documentOf(const GameState& state, const GameSetup& setup) {
  return storedDocument(state, setup, GamePlay::GamePlayMode);
}

void GameDataManager::writeState(const GameState& state, const GameSetup& setup) {
  GameDoc = documentOf(state, setup);
  currentMoveData = GameDoc.toText();
  lastMoveData = state.undo ? documentOf(*state.undo, setup).toText() : std::string();
}

std::optional<GameState> GameDataManager::stateFromSnapshot(const std::string& text, const GameSetup& setup,
                                                            const GameState& current) const {
  SnapshotRead read = varnel::stateFromSnapshot(text, setup, current, int(GamePlay::GamePlayMode));
  for (const std::string& line : read.errors) plat::Log::error(line);
  return std::move(read.state);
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

  const GameMode mode = GamePlay::GamePlayMode;
  const bool large = largeBoard();
  gamedoc::fixed(GameDoc, "totalScore").setAttribute("score", std::to_string(gp->BestScore));
  // The score and the tray as they are now, which the last record may not
  // have (a resume, a second chance's fresh tray).
  gamedoc::fixed(GameDoc, "currentScore").setAttribute("score", std::to_string(gp->Score));
  // The document has no other record of the board size it was played on.
  stampGame();
  gamedoc::fixed(GameDoc, "timerValue").setAttribute("time", std::to_string(gp->TimerValue));
  plat::PrefStore& prefs = engine->prefs();
  if (mode == GameMode::boom) {
    if (auto* boom = gp->node().getComponentInChildren<BoomStateHolder>(true))
      prefs.setString(companionKey(Constants::boomModeKey, large), formatBoomState(boom->boomState()));
  } else if (mode == GameMode::time) {
    if (auto* timer = gp->node().getComponentInChildren<TimeFillHolder>(true))
      prefs.setString(companionKey(Constants::timeModeKey, large), formatNumber(timer->timeFill()));
  }

  const std::string text = GameDoc.toText();
  // The move's document is the one stored, scores and timer included.
  currentMoveData = text;
  if (logDocument) plat::Log::debug(text);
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
  engine->prefs().deleteKey(kLastMoveKey);
  // A finished or abandoned game must not come back after a crash.
  engine->prefs().save();
}

void GameDataManager::DropStoredGame() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->prefs().deleteKey(gameDataKey(GamePlay::GamePlayMode));
  engine->prefs().save();
}

// ---- Resuming ----------------------------------------------------------------

bool GameDataManager::CheckForLastStatus() {
  ActivingLastSession = false;
  plat::Engine* engine = scene().engine();
  if (!engine) return false;
  plat::PrefStore& prefs = engine->prefs();
  const std::string key = gameDataKey(GamePlay::GamePlayMode);
  const std::string text = prefs.getString(key, "");
  if (text.empty()) return false;

  auto parsed = plat::XmlDocument::parse(text);
  if (!parsed.ok || !isGameDocument(parsed.document)) {
    plat::Log::error("Stored game " + key + " cannot be read (" +
                     (parsed.ok ? std::string("no resources root") : parsed.error) + "); a fresh game starts");
    ResetGameData();
    return false;
  }
  GameDoc = std::move(parsed.document);
  GameDoc.setDeclaration(plat::XmlDeclaration{"1.0", "UTF-16", "no"});

  for (const std::string& line : storedScoreErrors(GameDoc, key)) plat::Log::error(line);
  if (!resumable(GameDoc)) {
    ResetGameData();
    return false;
  }

  // What the stored game may change, put back if it cannot be opened.
  const GameMode chosenMode = GamePlay::GamePlayMode;
  const bool chosenBoard = MainScreen::isboardFill;
  PlayFromLastStatus = true;
  // Each mode's game is stored under its own key: a document naming
  // another mode is read as the key's, never opened in the other's game.
  const ModeClaim claim = claimForMode(GameDoc, int(GamePlay::GamePlayMode), key, modeName(GamePlay::GamePlayMode));
  for (const std::string& line : claim.errors) plat::Log::error(line);
  if (claim.rewritten) {
    prefs.setString(key, GameDoc.toText());
    prefs.save();
  }
  const GameMode mode = GamePlay::GamePlayMode;
  // Resume on the board the game was played on, whatever the switch says now.
  if (mode != GameMode::hexa)
    if (auto large = storedBoardIsLarge(GameDoc); large && *large != MainScreen::isboardFill) {
      plat::Log::info(std::string("The stored game was played on the ") + (*large ? "10x10" : "8x8") + " board");
      MainScreen::isboardFill = *large;
    }

  GameController* gc = GameController::instance();
  const std::string screenName = screenFor(mode);
  plat::Node* screen = gc ? gc->SpawnUIScreen(screenName, true) : nullptr;
  if (!screen) {
    // Keep the stored game for a build that has the screen.
    plat::Log::error("No screen " + screenName + " to resume the stored game on");
    PlayFromLastStatus = false;
    GameDoc = gamedoc::fresh();
    GamePlay::GamePlayMode = chosenMode;
    MainScreen::isboardFill = chosenBoard;
    return false;
  }
  if (mode == GameMode::hexa) screen->setName("GamePlay");
  screen->setActive(true);

  lastMoveData = prefs.getString(kLastMoveKey, "");
  if (!lastMoveData.empty() && !plat::XmlDocument::parse(lastMoveData).ok) {
    plat::Log::error("Stored lastMoveData cannot be read; there is no move to undo");
    lastMoveData.clear();
    prefs.deleteKey(kLastMoveKey);
    prefs.save();
  }
  currentMoveData = GameDoc.toText();
  ActivingLastSession = true;
  return true;
}

void GameDataManager::restoreModeState(const BlockManager& board) {
  plat::Engine* engine = scene().engine();
  GamePlay* gp = GamePlay::instance();
  if (!engine || !gp) return;
  plat::PrefStore& prefs = engine->prefs();
  const bool large = !board.isHex() && board.TotalRows == 10;

  if (GamePlay::GamePlayMode == GameMode::boom) {
    const std::string key = companionKey(Constants::boomModeKey, large);
    StoredBoom read = readStoredBoom(prefs.getString(key, ""), key, board.model());
    for (const std::string& line : read.errors) plat::Log::error(line);
    if (read.rewrite) {
      prefs.setString(key, *read.rewrite);
      prefs.save();
    }
    if (auto* boom = gp->node().getComponentInChildren<BoomStateHolder>(true)) boom->restoreBoomState(read.state);
    return;
  }
  if (auto* timer = gp->node().getComponentInChildren<TimeFillHolder>(true)) {
    const std::string key = companionKey(Constants::timeModeKey, large);
    const StoredTimeFill read = readStoredTimeFill(prefs.getString(key, ""), key);
    for (const std::string& line : read.errors) plat::Log::error(line);
    if (read.fill) timer->restoreTimeFill(*read.fill);
    if (read.clear) {
      prefs.setString(key, "");
      prefs.save();
    }
  }
}

void GameDataManager::stampGame() {
  plat::XmlElement modeElement = gamedoc::fixed(GameDoc, "currentMode");
  if (!modeElement) return;
  const GameMode mode = GamePlay::GamePlayMode;
  modeElement.setAttribute("modeId", std::to_string(int(mode)));
  if (mode == GameMode::hexa)
    modeElement.removeAttribute("board");
  else
    modeElement.setAttribute("board", largeBoard() ? "10" : "8");
  // The bombs belong to the move as much as the cells do: an undo puts them
  // back with the cells they sit on.
  BoomStateHolder* boom = nullptr;
  if (mode == GameMode::boom)
    if (GamePlay* gp = GamePlay::instance()) boom = gp->node().getComponentInChildren<BoomStateHolder>(true);
  if (boom)
    modeElement.setAttribute("boom", formatBoomState(boom->boomState()));
  else
    modeElement.removeAttribute("boom");
}

void GameDataManager::restoreSnapshotModeState(const plat::XmlDocument& snapshot, const BlockManager& board) {
  GamePlay* gp = GamePlay::instance();
  if (GamePlay::GamePlayMode != GameMode::boom || !gp) return;
  auto* boom = gp->node().getComponentInChildren<BoomStateHolder>(true);
  if (!boom) return;
  plat::XmlElement modeElement = gamedoc::fixed(snapshot, "currentMode");
  BoomState state;
  if (modeElement.hasAttribute("boom")) {
    BoomStateRead read = readBoomState(modeElement.attribute("boom"));
    for (const std::string& p : read.problems) plat::Log::error("Undo snapshot bombs: " + p + "; left out");
    state = std::move(read.state);
  } else {
    state = boom->boomState();
  }
  std::erase_if(state.bombs, [&](const BombRecord& b) {
    auto cell = parseCellName(b.name);
    const BlockData* d = cell ? board.findBlock(cell->row, cell->col) : nullptr;
    return !d || !d->isFilled;
  });
  boom->replaceBoomState(state);
}

bool GameDataManager::snapshotFits(const plat::XmlDocument& snapshot, const BlockManager& board) const {
  return varnel::snapshotFits(snapshot, board.model(), int(GamePlay::GamePlayMode));
}

void GameDataManager::storeRepaired() {
  currentMoveData = GameDoc.toText();
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->prefs().setString(gameDataKey(GamePlay::GamePlayMode), currentMoveData);
  engine->prefs().save();
}

}  // namespace varnel
