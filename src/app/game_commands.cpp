#include "app/game_commands.h"

#include <algorithm>
#include <cmath>

#include "app/driver.h"
#include "app/look_commands.h"
#include "app/replay_commands.h"
#include "app/social_commands.h"
#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "persistence/game_data_manager.h"
#include "presentation/theme_manager.h"
#include "rewards/booster_manager.h"
#include "rewards/house_video.h"
#include "rewards/second_chance.h"
#include "rules/record.h"
#include "rules/time_bar.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"
#include "tutorial/classic_help_gameplay.h"

namespace varnel {

namespace {

using nlohmann::json;

// The board as the game state has it, one string a row.
json gridOf(const BlockManager& board, const BoardModel& model) {
  json rows = json::array();
  for (int r = 0; r < board.TotalRows; ++r) {
    std::string line;
    for (int c = 0; c < board.TotalColumns; ++c) {
      if (!model.hasCell(r, c))
        line += ' ';
      else if (!model.isFilled(r, c))
        line += '.';
      else
        line += char('0' + model.gemAt(r, c));
    }
    rows.push_back(line);
  }
  return rows;
}

json trayOf(const BlockTrayManager& tray) {
  json slots = json::array();
  for (plat::Node* slot : tray.slots()) {
    plat::Node* piece = BlockTrayManager::pieceIn(slot);
    Block* b = piece ? piece->getComponent<Block>() : nullptr;
    if (!b) {
      slots.push_back(nullptr);
      continue;
    }
    json cells = json::array();
    for (const auto& d : b->ObjectDetails.objectBlocksids) cells.push_back({d.rowID, d.columnId});
    slots.push_back(
        {{"name", piece->name()}, {"cells", cells}, {"drag", b->CanDrag}, {"gem", b->ObjectDetails.MyGemSprite}});
  }
  return slots;
}

void fillDump(json& j) {
  json stack = json::array();
  bool over = false;
  if (auto* gc = GameController::instance())
    for (const std::string& n : gc->stackNames()) {
      stack.push_back(n);
      over = over || n == "GameOver";
    }
  j["stack"] = stack;
  j["mode"] = modeName(GamePlay::GamePlayMode);
  j["over"] = over;
  GamePlay* gp = GamePlay::instance();
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = BlockTrayManager::instance();
  if (!gp || !board || !tray) {
    j["score"] = nullptr;
    j["best"] = nullptr;
    j["board"] = nullptr;
    j["grid"] = nullptr;
    j["tray"] = nullptr;
    j["paused"] = false;
    return;
  }
  j["score"] = gp->Score;
  j["best"] = gp->BestScore;
  if (board->isHex())
    j["board"] = "hex";
  else
    j["board"] = board->TotalRows;
  j["grid"] = gridOf(*board, board->model());
  j["tray"] = trayOf(*tray);
  j["paused"] = gp->isGamePaused;
}

// Presses on a slot, drags so the piece's anchor ends over a cell's centre
// and, for `place`, releases: the same events a player's hand makes. `drag`
// leaves the piece held there.
Driver::Answer place(Driver& d, const Driver::Args& a, bool release) {
  int slot = 0, row = 0, col = 0;
  if (a.size() != 4 || !parseInt(a[1], slot) || !parseInt(a[2], row) || !parseInt(a[3], col))
    return Driver::Answer::error(std::string("usage: ") + a[0] + " SLOT ROW COL");
  BlockTrayManager* tray = BlockTrayManager::instance();
  BlockManager* board = BlockManager::instance();
  if (!tray || !board) return Driver::Answer::error("no game on screen");
  auto slots = tray->slots();
  if (slot < 0 || slot >= int(slots.size())) return Driver::Answer::error("slot must be 0, 1 or 2");
  plat::Node* piece = BlockTrayManager::pieceIn(slots[slot]);
  if (!piece) return Driver::Answer::error("slot " + std::to_string(slot) + " is empty");
  plat::Engine& e = d.engine();
  // A second press would let go of the held piece wherever it is.
  if (!release && e.input().pointerHeld()) return Driver::Answer::error("a piece is already held; drop it first");
  const plat::Camera& cam = e.camera();

  // The target: the cell's centre, or where it would be for a cell the
  // board lacks (a drop that then misses, as a player's would).
  plat::Vec2 target;
  plat::Node* cell = board->cellNode({row, col});
  if (cell) {
    target = cam.worldToScreen(cell->worldCentre());
  } else {
    plat::Node* origin = board->cellNode({0, 0});
    plat::Node* right = board->cellNode({0, 1});
    plat::Node* down = board->cellNode({1, 0});
    if (!origin || !right || !down)
      return Driver::Answer::error("cannot locate cell " + std::to_string(row) + "," + std::to_string(col));
    plat::Vec2 o = cam.worldToScreen(origin->worldCentre());
    plat::Vec2 dc = cam.worldToScreen(right->worldCentre()) - o;
    plat::Vec2 dr = cam.worldToScreen(down->worldCentre()) - o;
    target = o + dc * float(col) + dr * float(row);
  }

  plat::Vec2 start = d.screenPointOf(*slots[slot]);
  // Frames run below: the piece is held by a reference that sees it go.
  const plat::Ref<plat::Node> held = piece->ref();
  d.pressAt(start);
  // Let the lift finish so the piece's offset from the pointer is settled.
  plat::Vec2 p = start + plat::Vec2{0, -16};
  d.moveTo(p);
  d.frames(30);
  d.moveTo(p);
  d.frames(1);
  Block* b = held ? held->getComponent<Block>() : nullptr;
  plat::Node* anchor = b ? b->ObjectDetails.ColliderObject.get() : nullptr;
  if (!anchor) return Driver::Answer::error("the piece in slot " + std::to_string(slot) + " cannot be picked up");
  plat::Vec2 offset = cam.worldToScreen(anchor->worldCentre()) - p;
  plat::Vec2 goal = target - offset;
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) d.moveTo(p + (goal - p) * (float(i) / steps));
  d.moveTo(goal);
  if (release) {
    d.releaseAt(goal);
  } else {
    // A drag step finds the cell under the piece where the previous frame
    // left it: one more step (the input drops a move to the same spot) lets
    // the hint catch up with the piece.
    d.moveTo(goal + plat::Vec2{0.5f, 0});
    d.moveTo(goal);
  }
  return {};
}

// The hint's cells and the cells whose preview overlay is lit, as
// [row, col] pairs in board order.
void fillHintDump(json& j) {
  GamePlay* gp = GamePlay::instance();
  BlockManager* board = BlockManager::instance();
  if (!gp || !board) {
    j["hint"] = nullptr;
    j["lit"] = nullptr;
    return;
  }
  json hint = json::array();
  json lit = json::array();
  for (const BlockData& d : board->BlockList) {
    const plat::Image* img = d.block.get();
    if (!img) continue;
    for (const auto& h : gp->hintColorBlocks)
      if (h.get() == img) {
        hint.push_back({d.rowId, d.columnId});
        break;
      }
    const plat::Node* first = img->node().child(0);
    const auto* overlay = first ? first->getComponent<plat::Image>() : nullptr;
    if (overlay && overlay->color.a > 0) lit.push_back({d.rowId, d.columnId});
  }
  j["hint"] = hint;
  j["lit"] = lit;
}

// Lets go of a held piece wherever the pointer is.
Driver::Answer dropCommand(Driver& d, const Driver::Args& a) {
  if (a.size() != 1) return Driver::Answer::error("usage: drop");
  const plat::Input& input = d.engine().input();
  if (!input.pointerHeld()) return Driver::Answer::error("the pointer is not pressed");
  d.releaseAt(input.pointerPosition());
  return {};
}

// Per mode, whether a play would resume a stored game.
void fillSavedDump(json& j) {
  json saved = json::object();
  GameDataManager* data = GameDataManager::instance();
  for (GameMode m : {GameMode::classic, GameMode::hexa, GameMode::boom, GameMode::time})
    saved[modeName(m)] = data && data->hasStoredGame(m);
  j["saved"] = saved;
}

// The main screen's board-size label and highlighted mode; null without one.
void fillMainScreenDump(json& j) {
  j["board_size_label"] = nullptr;
  j["play_label"] = nullptr;
  j["selected_mode"] = nullptr;
  auto* gc = GameController::instance();
  if (!gc) return;
  for (auto& w : gc->WindowStack) {
    plat::Node* n = w.get();
    MainScreen* ms = n ? n->getComponent<MainScreen>() : nullptr;
    if (!ms) continue;
    j["board_size_label"] = ms->boardLabelText();
    j["play_label"] = ms->playLabelText();
    if (ButtonSwitchMainScreen* sw = ms->buttonSwitch.get())
      if (auto mode = MainScreen::modeOfButton(sw->currentButton)) j["selected_mode"] = modeName(*mode);
  }
}

// The bombs on the board, oldest first: the cell each sits on and its counter.
void fillBombsDump(json& j) {
  GamePlay* gp = GamePlay::instance();
  if (!gp) {
    j["bombs"] = nullptr;
    return;
  }
  json bombs = json::array();
  if (gp->boomMode && gp->begun())
    for (const Bomb& b : gp->state().bombs)
      bombs.push_back({{"row", b.cell.row}, {"col", b.cell.col}, {"count", b.counter}});
  j["bombs"] = bombs;
}

// The time bar of the open game screen: its fill and the game's timer
// value; null outside time mode.
void fillTimerDump(json& j) {
  j["timer"] = nullptr;
  GamePlay* gp = GamePlay::instance();
  if (!gp || GamePlay::GamePlayMode != GameMode::time) return;
  auto* timer = gp->node().getComponentInChildren<TimerMode>(true);
  if (!timer) return;
  j["timer"] = json{{"fill", std::round(double(timer->fill()) * 1000) / 1000}, {"value", gp->TimerValue}};
}

// The music as heard and the theme shown.
void fillFeelDump(Driver& d, json& j) {
  j["music"] = d.engine().audio().isMusicPlaying();
  j["theme"] = currentThemeIsDark() ? "dark" : "light";
}

// The booster stocks of the open game and the armed one; null without a game.
void fillBoosterDump(json& j) {
  BoosterManager* b = BoosterManager::instance();
  if (!b) {
    j["boosters"] = nullptr;
    return;
  }
  json out = json::object();
  for (int t : {BoosterManager::kBomb, BoosterManager::kClearRow, BoosterManager::kClearColumn, BoosterManager::kUndo})
    out[BoosterManager::typeName(t)] = b->stock(t);
  const int armed = b->BoosterType();
  out["armed"] = armed == BoosterManager::kNone ? json(nullptr) : json(BoosterManager::typeName(armed));
  j["boosters"] = out;
}

// The guided first game: its step, whether the hand shows and the cell it
// points at, and whether the highlight frame shows; null outside it.
void fillHelpDump(json& j) {
  ClassicHelp_Gameplay* help = ClassicHelp_Gameplay::instance();
  if (!help || !help->isActiveAndEnabled()) {
    j["help"] = nullptr;
    return;
  }
  json target = nullptr;
  if (auto cell = help->handTarget()) target = {cell->row, cell->col};
  j["help"] = {
      {"step", help->helpMode}, {"hand", help->handShown()}, {"target", target}, {"frame", help->frameShown()}};
}

// The second-chance offer (open, seconds left on its ring) and whether the
// house video is showing.
void fillRewardDump(json& j) {
  json offer = {{"open", false}, {"left", nullptr}};
  if (SecondChance* sc = SecondChance::open()) {
    offer["open"] = true;
    offer["left"] = std::round(double(std::max(0.0f, sc->elapsedTime)) * 100) / 100;
  }
  j["second_chance"] = offer;
  bool video = false;
  if (auto* gc = GameController::instance())
    for (auto& w : gc->WindowStack)
      if (plat::Node* n = w.get())
        if (auto* v = n->getComponent<HouseVideo>(); v && v->playing()) video = true;
  j["video"] = video;
}

// The game on screen as a record (docs/records.md), one line; null without
// a game.
Driver::Answer recordCommand(Driver&, const Driver::Args& a) {
  if (a.size() != 1) return Driver::Answer::error("usage: record");
  GamePlay* gp = GamePlay::instance();
  if (!gp || !gp->begun()) return Driver::Answer::value("null");
  Record record = gp->game().record;
  record.idleMs = int(std::min<long long>(gp->msSinceLastMove(), kBarMaxIdleMs));
  return Driver::Answer::value(encodeRecord(record));
}

}  // namespace

void addGameCommands(Driver& driver) {
  driver.addCommand("record", recordCommand);
  driver.addDumpField(fillRewardDump);
  driver.addDumpField(fillBoosterDump);
  driver.addDumpField(fillHelpDump);
  driver.addDumpField(fillMainScreenDump);
  driver.addDumpField(fillSavedDump);
  driver.addDumpField(fillDump);
  driver.addDumpField([&driver](json& j) { fillFeelDump(driver, j); });
  driver.addCommand("place", [](Driver& d, const Driver::Args& a) { return place(d, a, true); });
  driver.addDumpField(fillHintDump);
  driver.addDumpField(fillBombsDump);
  driver.addDumpField(fillTimerDump);
  driver.addCommand("drag", [](Driver& d, const Driver::Args& a) { return place(d, a, false); });
  driver.addCommand("drop", dropCommand);
  addSocialDumpFields(driver);
  addLookCommands(driver);
  addReplayCommands(driver);
}

}  // namespace varnel
