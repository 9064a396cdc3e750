// The keyboard's (and the pad's) way into the drag: 1, 2, 3 or Tab pick a
// tray piece up, the arrows walk its anchor over the board cell by cell,
// Enter or Space drops it, Esc puts it back. B, R and C arm a booster whose
// aim the arrows then move; U undoes. The piece, its hint and the line
// preview follow the same steps as a drag's.
#include <SDL_scancode.h>

#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "presentation/sfx.h"
#include "rewards/booster_manager.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {

bool armedCellBooster(const BoosterManager* boosters) {
  const int t = boosters ? boosters->BoosterType() : BoosterManager::kNone;
  return t == BoosterManager::kBomb || t == BoosterManager::kClearRow || t == BoosterManager::kClearColumn;
}

}  // namespace

std::optional<Cell> GamePlay::keyCursor() const {
  if (holding() && held_.byKeys) return cursor_;
  if (aimByKeys_ && armedCellBooster(BoosterManager::instance())) return cursor_;
  return std::nullopt;
}

std::optional<bool> GamePlay::cursorFits() const {
  if (!holding() || !held_.byKeys || !begun_) return std::nullopt;
  const Shape* shape = shapeIn(setup(), state(), held_.slot);
  return shape && canPlace(state().board, *shape, cursor_.row, cursor_.col);
}

bool GamePlay::putBackKeyHold() {
  if (holding() && held_.byKeys) {
    letGoOfPiece();
    return true;
  }
  BoosterManager* boosters = BoosterManager::instance();
  if (aimByKeys_ && armedCellBooster(boosters) && !boosters->offerOpen()) {
    aimByKeys_ = false;
    boosters->OnResetBooster();
    if (BlockManager* board = BlockManager::instance()) board->clearPreview();
    return true;
  }
  aimByKeys_ = false;
  return false;
}

void GamePlay::showAim() {
  BoosterManager* boosters = BoosterManager::instance();
  BlockManager* board = BlockManager::instance();
  if (!board) return;
  // Put away by its button or spent: nothing is aimed any more.
  if (!armedCellBooster(boosters)) {
    aimByKeys_ = false;
    board->clearPreview();
    return;
  }
  const int armed = boosters->BoosterType();
  // The cells the booster would take, lit as the line preview lights a line.
  for (const BlockData& d : board->BlockList) {
    const plat::Image* img = d.block.get();
    plat::Node* first = img ? img->node().child(0) : nullptr;
    auto* overlay = first ? first->getComponent<plat::Image>() : nullptr;
    if (!overlay) continue;
    const bool hit = armed == BoosterManager::kBomb       ? d.rowId == cursor_.row && d.columnId == cursor_.col
                     : armed == BoosterManager::kClearRow ? d.rowId == cursor_.row
                                                          : d.columnId == cursor_.col;
    overlay->color = hit ? plat::Color::white() : plat::Color::clear();
  }
}

void GamePlay::pickUpByKeys(int slot) {
  BlockTrayManager* tray = BlockTrayManager::instance();
  plat::Node* piece = tray ? tray->pieceInSlot(slot) : nullptr;
  Block* b = piece ? piece->getComponent<Block>() : nullptr;
  if (!b || !b->CanDrag) return;
  if (holding() && held_.slot == slot) return;
  if (holding()) letGoOfPiece();
  const BoardModel& board = state().board;
  if (!board.hasCell(cursor_.row, cursor_.col)) cursor_ = {board.rows() / 2, board.cols() / 2};
  // Where the whole piece lies on the board, nearest to where the cursor was.
  if (const Shape* shape = shapeIn(setup(), state(), slot)) cursor_ = cursorOnBoard(board, *shape, cursor_);
  pickUp(slot, piece, piece->worldPosition());
  held_.byKeys = true;
  held_.dragged = true;
  IsDragging = true;
}

void GamePlay::moveCursor(CursorMove move) {
  if (!state().board.hasCell(cursor_.row, cursor_.col)) cursor_ = {state().board.rows() / 2, state().board.cols() / 2};
  // A held piece moves only where all of it stays on the board; an aimed
  // booster cell by cell.
  const Shape* shape = holding() && held_.byKeys ? shapeIn(setup(), state(), held_.slot) : nullptr;
  cursor_ = shape ? cursorStep(state().board, *shape, cursor_, move) : cursorStep(state().board, cursor_, move);
}

void GamePlay::takeKeys() {
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  // The pad that held a piece or aimed a booster is gone: nothing is left
  // to put it down, so it goes back as Esc would send it.
  if (engine->input().padGone()) putBackKeyHold();
  if (engine->input().keys().empty()) return;
  GameController* gc = GameController::instance();
  // Keys play only the board on top: not under a dialog, the pause panel or
  // the end of a game. The booster keys pass their buttons' gate.
  const bool covered = gc && gc->PeekWindow() && gc->PeekWindow() != &node();
  if (!begun_ || covered || isGamePaused || ending()) return;
  BoosterManager* boosters = BoosterManager::instance();
  for (int key : engine->input().keys()) {
    const bool aiming = aimByKeys_ && armedCellBooster(boosters);
    switch (key) {
      case SDL_SCANCODE_1:
      case SDL_SCANCODE_2:
      case SDL_SCANCODE_3:
        if (aiming) break;
        // A pointer's hold is its own: keys leave it alone.
        if (holding() && !held_.byKeys) break;
        pickUpByKeys(key - SDL_SCANCODE_1);
        break;
      case SDL_SCANCODE_TAB: {
        if (aiming || (holding() && !held_.byKeys)) break;
        BlockTrayManager* tray = BlockTrayManager::instance();
        const int from = holding() ? held_.slot : -1;
        for (int i = 1; i <= 3 && tray; ++i) {
          const int slot = (from + i + 3) % 3;
          if (slot == from) break;
          // Tab passes over the pieces that cannot be taken now.
          plat::Node* piece = tray->pieceInSlot(slot);
          if (Block* b = piece ? piece->getComponent<Block>() : nullptr; b && b->CanDrag) {
            pickUpByKeys(slot);
            break;
          }
        }
        break;
      }
      case SDL_SCANCODE_LEFT:
      case SDL_SCANCODE_RIGHT:
      case SDL_SCANCODE_UP:
      case SDL_SCANCODE_DOWN: {
        if (!aiming && !(holding() && held_.byKeys)) break;
        const CursorMove m = key == SDL_SCANCODE_LEFT    ? CursorMove::Left
                             : key == SDL_SCANCODE_RIGHT ? CursorMove::Right
                             : key == SDL_SCANCODE_UP    ? CursorMove::Up
                                                         : CursorMove::Down;
        moveCursor(m);
        break;
      }
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
      case SDL_SCANCODE_SPACE:
        if (aiming) {
          aimByKeys_ = false;
          if (BlockManager* board = BlockManager::instance()) board->clearPreview();
          fireArmedBooster(cursor_);
          break;
        }
        if (!holding() || !held_.byKeys) break;
        // A piece that does not fit there stays held: the player aims again.
        if (!canPlace(state().board, *shapeIn(setup(), state(), held_.slot), cursor_.row, cursor_.col)) {
          playSfx(scene(), "SFX_MissPlace");
          break;
        }
        dropPiece(held_.slot, cursor_.row, cursor_.col);
        break;
      case SDL_SCANCODE_B:
      case SDL_SCANCODE_R:
      case SDL_SCANCODE_C:
      case SDL_SCANCODE_U: {
        if (!boosters) break;
        if (holding()) {
          if (!held_.byKeys) break;
          letGoOfPiece();
        }
        const int type = key == SDL_SCANCODE_B   ? BoosterManager::kBomb
                         : key == SDL_SCANCODE_R ? BoosterManager::kClearRow
                         : key == SDL_SCANCODE_C ? BoosterManager::kClearColumn
                                                 : BoosterManager::kUndo;
        // The button's own click: the gate, the stock, the offer, as a tap.
        plat::Ref<plat::Button>& ref = type == BoosterManager::kBomb          ? boosters->btnBoom
                                       : type == BoosterManager::kClearRow    ? boosters->btnClearRow
                                       : type == BoosterManager::kClearColumn ? boosters->btnClearColumn
                                                                              : boosters->btnVideo;
        if (plat::Button* button = ref.get()) button->click();
        aimByKeys_ = armedCellBooster(boosters);
        if (aimByKeys_ && !state().board.hasCell(cursor_.row, cursor_.col))
          cursor_ = {state().board.rows() / 2, state().board.cols() / 2};
        // A click can open the offer: nothing more this frame.
        return;
      }
      case SDL_SCANCODE_ESCAPE:
        // The back key's own turn came first; while its gate is shut what
        // the keys hold still goes back.
        putBackKeyHold();
        break;
      default: break;
    }
  }
}

}  // namespace varnel
