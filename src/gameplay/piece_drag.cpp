// The gameplay controller's pointer: a press on a tray piece picks it up, the
// piece follows the pointer above the finger with the hint and the line
// preview showing where a release puts it, and the release drops it there or
// sends it back. Anything that takes the press away sends it back too.
#include <cmath>

#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "gameplay/pause_panel.h"
#include "persistence/game_data_manager.h"
#include "presentation/play_settings.h"
#include "presentation/sfx.h"
#include "rewards/booster_manager.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"
#include "tutorial/classic_help_gameplay.h"

namespace varnel {

namespace {

bool nameHas(const plat::Node* n, const char* text) { return n && n->name().find(text) != std::string::npos; }

Block* blockOf(plat::Node* piece) { return piece ? piece->getComponent<Block>() : nullptr; }

// The board cell an object is, or none.
std::optional<Cell> cellOf(const plat::Node* n) {
  BlockManager* board = BlockManager::instance();
  return board ? board->cellOf(n) : std::nullopt;
}

// A finger's width below the held piece's lowest cell, in board cells.
constexpr float kFingerClearance = 0.75f;

}  // namespace

std::optional<Cell> GamePlay::targetCell(plat::Node* piece) const {
  Block* b = blockOf(piece);
  plat::Engine* engine = scene().engine();
  if (!b || !engine) return std::nullopt;
  plat::Node* anchor = b->ObjectDetails.ColliderObject.get();
  if (!anchor) return std::nullopt;
  plat::Collider2D* hit = engine->physics().overlapPoint(scene(), anchor->worldCentre().xy());
  return hit ? cellOf(&hit->node()) : std::nullopt;
}

void GamePlay::onPointerDown(plat::PointerEvent& e) {
  // The pointer takes over from the keys.
  if (holding() && held_.byKeys) letGoOfPiece();
  aimByKeys_ = false;
  if (holding()) return;
  // The end's pause is not the pause panel's: a press must not lift it.
  if (ending()) return;
  if (isGamePaused) {
    closePause();
    return;
  }
  if (!e.hitObject) return;
  plat::Node* pressed = e.hitObject;
  for (plat::Node* n = e.hitObject; n; n = n->parent()) {
    if (n->getComponent<plat::Collider2D>()) {
      pressed = n;
      break;
    }
  }
  // The cells and the tray's slots take no presses themselves: a press
  // that reaches the screen's own background (nothing over the board or the
  // tray took it) finds the cell or the slot by its hit area.
  if (pressed == &node())
    if (plat::Engine* engine = scene().engine())
      if (plat::Collider2D* hit = engine->physics().overlapPoint(scene(), e.worldPosition.xy())) pressed = &hit->node();
  clickedObject = pressed->ref();
  if (!nameHas(pressed, "objcontainer")) {
    // An armed booster goes off on the touched cell.
    if (!BoosterManager::instance()) return;
    if (std::optional<Cell> cell = cellOf(pressed)) fireArmedBooster(*cell);
    return;
  }
  plat::Node* piece = BlockTrayManager::pieceIn(pressed);
  Block* b = blockOf(piece);
  if (!b || !b->CanDrag) return;
  const int slot = slotOf(piece);
  if (slot < 0) return;
  pickUp(slot, piece, e.worldPosition);
}

void GamePlay::fireArmedBooster(Cell cell) {
  BoosterManager* boosters = BoosterManager::instance();
  if (!boosters) return;
  const int armed = boosters->BoosterType();
  if (armed != BoosterManager::kBomb && armed != BoosterManager::kClearRow && armed != BoosterManager::kClearColumn)
    return;
  boosters->OnResetBooster();
  // An empty stock (the video offer was open) buys nothing.
  if (boosters->stock(armed) <= 0) return;
  if (armed == BoosterManager::kBomb) useCellBooster(CellBooster::Bomb, cell.row, cell.col);
  if (armed == BoosterManager::kClearRow) useCellBooster(CellBooster::Row, cell.row, cell.col);
  if (armed == BoosterManager::kClearColumn) useCellBooster(CellBooster::Column, cell.row, cell.col);
}

void GamePlay::pickUp(int slot, plat::Node* piece, plat::Vec3 pointer) {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  // A piece still sliding in or flying back is taken from where it is.
  engine->tweens().stopAll(piece, false);
  held_ = Held{slot, piece->ref(), pointer, false};
  hintAnchor_.reset();
  hintRevision_ = -1;
  SelectedObject = piece->ref();
  LastCheckedBlock.reset();
  blockSelected = true;
  IsDragging = false;
  const bool hexa = GamePlayMode == GameMode::hexa;
  const float s = GameController::instance() ? GameController::instance()->scaleBlock : 1.0f;
  const float k = (hexa ? 0.93f : 0.96f) * s;
  // With less motion asked for the piece is lifted and sized at once.
  const bool still = PlaySettings::on(scene(), PlaySettings::kReduceMotion);
  const double grow = still ? 0 : 0.1;
  if (plat::Node* container = piece->findChild("blocksContainer")) engine->tweens().scale(container, {1, 1, 1}, grow);
  engine->tweens().scale(piece, {k, k, k}, still ? 0 : hexa ? 0.4 : 0.1);
  engine->tweens().move(piece, {pointer.x, pointer.y + liftFor(*piece), piece->worldPosition().z}, grow);
}

void GamePlay::onDrag(plat::PointerEvent& e) {
  // Only the press that picked a piece up drags it: a swipe that began on a
  // button moves nothing.
  if (!holding()) return;
  if (ending()) {
    letGoOfPiece();
    return;
  }
  held_.pointer = e.worldPosition;
  if (!held_.dragged)
    // From the first drag step the piece follows the pointer itself; the
    // lift's tween would pull it back.
    if (plat::Engine* engine = scene().engine()) {
      plat::Node* piece = held_.piece.get();
      const plat::Vec3 scale = piece ? piece->localScale() : plat::Vec3{};
      if (piece) engine->tweens().stopAll(piece, false);
      const bool hexa = GamePlayMode == GameMode::hexa;
      const float s = GameController::instance() ? GameController::instance()->scaleBlock : 1.0f;
      const float k = (hexa ? 0.93f : 0.96f) * s;
      if (piece && scale.x != k) {
        piece->setLocalScale(scale);
        engine->tweens().scale(piece, {k, k, k}, hexa ? 0.4 : 0.1);
      }
    }
  held_.dragged = true;
  IsDragging = true;
  Pos = e.worldPosition;
  if (auto* data = GameDataManager::instance(); data && data->isHelpRunning == 1)
    if (auto* help = node().getComponent<ClassicHelp_Gameplay>()) help->StophandAnimation();
}

void GamePlay::onPointerUp(plat::PointerEvent& e) {
  if (!holding()) return;
  held_.pointer = e.worldPosition;
  // Held while the game ended: it goes back to its slot.
  if (ending()) {
    letGoOfPiece();
    return;
  }
  // Where the piece is drawn after this last move decides, as the hint showed.
  plat::Node* piece = held_.piece.get();
  if (held_.dragged && piece) {
    if (plat::Engine* engine = scene().engine()) engine->tweens().stopAll(piece, false);
    piece->setWorldPosition({held_.pointer.x, held_.pointer.y + liftFor(*piece), piece->worldPosition().z});
  }
  const std::optional<Cell> at = held_.dragged ? landingAnchor() : std::nullopt;
  if (at && dropPiece(held_.slot, at->row, at->col)) return;
  letGoOfPiece();
}

void GamePlay::ResetSelectedObject() {
  plat::Node* piece = SelectedObject.get();
  if (piece) {
    if (plat::Engine* engine = scene().engine()) engine->tweens().stopAll(piece, true);
    if (Block* b = blockOf(piece)) {
      b->ResetScaling();
      b->setGhost(Block::Ghost::None);
    }
    piece->setLocalScale({0.5f, 0.5f, 1});
    piece->setAnchoredPosition({0, -50});
  }
  SelectedObject.reset();
  ResetBlockColor();
  playSfx(scene(), "SFX_MissPlace");
}

void GamePlay::letGoOfPiece() {
  if (!holding()) {
    held_ = {};
    return;
  }
  SelectedObject = held_.piece;
  held_ = {};
  hintAnchor_.reset();
  blockSelected = false;
  IsDragging = false;
  LastCheckedBlock.reset();
  ResetSelectedObject();
  // Nothing is held: nothing is lit.
  if (BlockManager* board = BlockManager::instance()) board->clearPreview();
}

float GamePlay::liftFor(const plat::Node& piece) const {
  // The lowest edge of the piece's cells, measured from its root as drawn.
  float lowest = 0;
  float cellHeight = 0;
  bool any = false;
  if (Block* b = blockOf(const_cast<plat::Node*>(&piece)))
    for (const auto& r : b->MyBlocks)
      if (const plat::Image* img = r.get()) {
        const plat::Node& cell = img->node();
        const float h = cell.rectSize().y * std::fabs(cell.worldScale().y);
        const float bottom = cell.worldCentre().y - h / 2 - piece.worldPosition().y;
        lowest = any ? std::min(lowest, bottom) : bottom;
        cellHeight = std::max(cellHeight, h);
        any = true;
      }
  if (!any) return dstBlock;
  // Sized by the board's cells, so a finger's width is the same on every board.
  if (BlockManager* board = BlockManager::instance(); board && !board->BlockList.empty())
    if (const plat::Image* img = board->BlockList.front().block.get())
      cellHeight = img->node().rectSize().y * std::fabs(img->node().worldScale().y);
  return std::max(dstBlock, -lowest + kFingerClearance * cellHeight);
}

std::optional<Cell> GamePlay::landingAnchor() const {
  plat::Node* piece = held_.piece.get();
  Block* b = blockOf(piece);
  const Shape* shape = shapeIn(setup(), state(), held_.slot);
  BlockManager* board = BlockManager::instance();
  if (!b || !shape || !board || !begun_) return std::nullopt;
  plat::Node* anchor = b->ObjectDetails.ColliderObject.get();
  if (!anchor) return std::nullopt;
  const plat::Vec3 p = anchor->worldCentre();
  if (auto under = targetCell(piece); under && canPlace(state().board, *shape, under->row, under->col)) return under;
  // Forgiving: the nearest fitting anchor whose cell (a disc one cell pitch
  // across) lies less than half a cell from where the anchor is drawn. A drop
  // aimed at the centre of a cell that does not fit stays a miss. The cells'
  // centres are taken once: a world position walks the whole parent chain.
  struct Spot {
    const BlockData* data;
    plat::Vec3 centre;
  };
  std::vector<Spot> spots;
  spots.reserve(board->BlockList.size());
  const plat::Node* parent = nullptr;
  plat::Node::Frame parentFrame;
  for (const BlockData& d : board->BlockList)
    if (const plat::Image* img = d.block.get()) {
      const plat::Node& cell = img->node();
      if (cell.parent() != parent || !parent) {
        parent = cell.parent();
        parentFrame = parent ? parent->frame() : plat::Node::Frame{};
      }
      spots.push_back({&d, cell.worldCentreIn(parentFrame)});
    }
  if (spots.empty() || spots.front().data != &board->BlockList.front()) return std::nullopt;
  float pitch = 0;
  const plat::Vec3 first = spots.front().centre;
  for (const Spot& s : spots) {
    const float distance = std::hypot(s.centre.x - first.x, s.centre.y - first.y);
    if (distance > 1e-4f && (pitch == 0 || distance < pitch)) pitch = distance;
  }
  if (pitch <= 0) return std::nullopt;
  std::optional<Cell> best;
  float bestDistance = 0;
  for (const Spot& s : spots) {
    const float distance = std::hypot(p.x - s.centre.x, p.y - s.centre.y);
    if (distance >= 0.999f * pitch) continue;
    const BlockData& d = *s.data;
    if (auto* hit = d.block->node().getComponent<plat::Collider2D>(); !hit || !hit->enabled()) continue;
    if (!canPlace(state().board, *shape, d.rowId, d.columnId)) continue;
    if (!best || distance < bestDistance) {
      best = Cell{d.rowId, d.columnId};
      bestDistance = distance;
    }
  }
  return best;
}

void GamePlay::followPointer() {
  plat::Node* piece = held_.piece.get();
  plat::Engine* engine = scene().engine();
  GameController* gc = GameController::instance();
  // The release went to something else, the game stopped taking moves, or a
  // window opened over the game: the piece goes back.
  const bool covered = gc && gc->PeekWindow() && gc->PeekWindow() != &node();
  const bool byKeys = held_.byKeys;
  if (!piece || !engine || (!byKeys && !engine->input().pointerHeld()) || ending() || isGamePaused || covered) {
    letGoOfPiece();
    return;
  }
  std::optional<Cell> at;
  if (byKeys) {
    // The anchor sits on the cursor cell; the hint shows there when it fits.
    Block* b = blockOf(piece);
    plat::Node* anchor = b ? b->ObjectDetails.ColliderObject.get() : nullptr;
    plat::Node* cell = BlockManager::instance() ? BlockManager::instance()->cellNode(cursor_) : nullptr;
    if (anchor && cell) {
      const plat::Vec3 offset = anchor->worldCentre() - piece->worldPosition();
      const plat::Vec3 goal = cell->worldCentre();
      // After the frame's tweens, so the pick-up's growth runs on.
      piece->setWorldPosition({goal.x - offset.x, goal.y - offset.y, piece->worldPosition().z});
    }
    const Shape* shape = shapeIn(setup(), state(), held_.slot);
    if (shape && begun_ && canPlace(state().board, *shape, cursor_.row, cursor_.col)) at = cursor_;
    // Over the board the piece is its outline, red at once where it does not fit.
    if (b) b->setGhost(at ? Block::Ghost::Fits : Block::Ghost::Misses);
  } else {
    if (held_.dragged)
      piece->setWorldPosition({held_.pointer.x, held_.pointer.y + liftFor(*piece), piece->worldPosition().z});
    at = held_.dragged ? landingAnchor() : std::nullopt;
  }
  if (at != hintAnchor_ || revision_ != hintRevision_) {
    hintAnchor_ = at;
    hintRevision_ = revision_;
    BlockManager* board = BlockManager::instance();
    plat::Node* cell = at && board ? board->cellNode(*at) : nullptr;
    LastCheckedBlock = cell ? cell->ref() : plat::Ref<plat::Node>{};
    if (cell)
      CheckForHintBlocks(at);
    else
      ResetBlockColor();
  }
  if (BlockManager* board = BlockManager::instance()) board->CheckCanDestroyBlock();
}

bool GamePlay::pausePanelOpen() const {
  const plat::Node* panel = node().find("GamePlay-Content/GamePause");
  const auto* anim = panel ? panel->getComponent<PausePanel>() : nullptr;
  return anim && anim->GetBool("On");
}

void GamePlay::pausePanelTap(void (GamePlay::*handler)()) {
  plat::Node* panel = node().find("GamePlay-Content/GamePause");
  auto* anim = panel ? panel->getComponent<PausePanel>() : nullptr;
  // On its way out the panel takes no taps.
  if (anim && !anim->GetBool("On")) return;
  if (!InputManager::gate()) return;
  (this->*handler)();
}

}  // namespace varnel
