#include "app/game_commands.h"

#include <cmath>

#include "app/driver.h"
#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "gameplay/game_play.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {

using nlohmann::json;


json gridOf(const BlockManager& board) {
  json rows = json::array();
  for (int r = 0; r < board.TotalRows; ++r) {
    std::string line;
    for (int c = 0; c < board.TotalColumns; ++c) {
      const BlockData* d = board.findBlock(r, c);
      if (!d)
        line += ' ';
      else if (!d->isFilled)
        line += '.';
      else
        line += char('0' + GamePlay::GetIDFromSprite(d->sprite));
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
    slots.push_back({{"name", piece->name()}, {"cells", cells}, {"drag", b->CanDrag}});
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
  j["grid"] = gridOf(*board);
  j["tray"] = trayOf(*tray);
  j["paused"] = gp->isGamePaused;
}

// Presses on a slot, drags so the piece's anchor ends over a cell's centre
// and releases: the same events a player's hand makes.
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
  const plat::Camera& cam = e.camera();

  // The target: the cell's centre, or where it would be for a cell the
  // board lacks (a drop that then misses, as a player's would).
  plat::Vec2 target;
  plat::Node* cell = board->node().findChild("Block_" + std::to_string(row) + "_" + std::to_string(col));
  if (cell) {
    target = cam.worldToScreen(cell->worldCentre());
  } else {
    plat::Node* origin = board->node().findChild("Block_0_0");
    plat::Node* right = board->node().findChild("Block_0_1");
    plat::Node* down = board->node().findChild("Block_1_0");
    if (!origin || !right || !down) return Driver::Answer::error("cannot locate cell " + std::to_string(row) + "," + std::to_string(col));
    plat::Vec2 o = cam.worldToScreen(origin->worldCentre());
    plat::Vec2 dc = cam.worldToScreen(right->worldCentre()) - o;
    plat::Vec2 dr = cam.worldToScreen(down->worldCentre()) - o;
    target = o + dc * float(col) + dr * float(row);
  }

  plat::Vec2 start = d.screenPointOf(*slots[slot]);
  d.pressAt(start);
  Block* b = piece->getComponent<Block>();
  // Let the lift finish so the piece's offset from the pointer is settled.
  plat::Vec2 p = start + plat::Vec2{0, -16};
  d.moveTo(p);
  d.frames(30);
  d.moveTo(p);
  d.frames(1);
  plat::Node* anchor = (b && !piece->isDestroyed()) ? b->ObjectDetails.ColliderObject.get() : nullptr;
  if (!anchor) return Driver::Answer::error("the piece in slot " + std::to_string(slot) + " cannot be picked up");
  plat::Vec2 offset = cam.worldToScreen(anchor->worldCentre()) - p;
  plat::Vec2 goal = target - offset;
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) d.moveTo(p + (goal - p) * (float(i) / steps));
  d.moveTo(goal);
  if (release) d.releaseAt(goal);
  return {};
}

}  // namespace

void addGameCommands(Driver& driver) {
  driver.addDumpField(fillDump);
  driver.addCommand("place", [](Driver& d, const Driver::Args& a) { return place(d, a, true); });
}

}  // namespace varnel
