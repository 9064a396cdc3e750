/*
 * Runs the guided game and the screen that leads from it to the real one. The guided game moves
 * helpMode from "Verticle" to "Horizontal" to "Both"; for each step ChangeBlockColor arranges the
 * board, PlaceObject deals the pieces and HandAnimation shows where to drop one. A completed row
 * or column ends the step after two seconds, through ResetBlockContainer or, at the last one,
 * helpComplete. The steps are driven by timers with names, and stopping one means cancelling it by
 * exactly that name. IntroAndHelpScreen waits a second, closes the current screen and opens the
 * game on a new document.
 */
#include "tutorial/classic_help_gameplay.h"

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d.h"
#include "engine/tween.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "presentation/play_settings.h"
#include "shell/common_dialog.h"
#include "shell/extention_methods.h"
#include "shell/game_controller.h"
#include "shell/input_manager.h"

namespace varnel {

namespace {

// Claimed by the first instance to start and released only by that one. Being a Ref, it gives null
// once its object is gone.
plat::Ref<ClassicHelp_Gameplay> g_instance;

// Cells per row in the step's pattern lists, where a cell's index is row * stride + column. Row 4,
// column 5 is entry 45 on the square board and 41 on the hexagonal one.
constexpr int kSquareStride = 10;
constexpr int kHexStride = 9;

// Switches a cell's hit area and shows its empty-cell background only where
// the step uses the cell, so the rest of the board stays out of the way.
void setCellInPlay(BlockManager& board, const BlockData& d, bool on) {
  // The hit area and the background are looked up separately, so a cell that lacks one still gets
  // the other switched.
  plat::Node* cell = board.cellNode({d.rowId, d.columnId});
  if (!cell) return;
  if (auto* hit = cell->getComponent<plat::Collider2D>()) hit->setEnabled(on);
  if (auto* which = cell->getComponent<BoardCell>())
    if (plat::Node* slot = which->slot.get()) slot->setActive(on);
}

}  // namespace

ClassicHelp_Gameplay* ClassicHelp_Gameplay::instance() { return g_instance.get(); }

// The board itself decides when there is one; before that the chosen game mode has to do.
bool ClassicHelp_Gameplay::hex() const {
  BlockManager* board = BlockManager::instance();
  return board ? board->isHex() : GamePlay::GamePlayMode == GameMode::hexa;
}

plat::Node* ClassicHelp_Gameplay::frame() const { return node().find("GamePlay-Content/img-rect"); }

// Counts only children whose name contains "objcontainer", so other nodes in the tray do not shift
// the numbers. Slot 1 is the second such child. Gives null without a tray or with too few slots.
plat::Node* ClassicHelp_Gameplay::pieceInSlot(int slot) const {
  plat::Node* tray = blockContainer.get();
  if (!tray) return nullptr;
  int k = 0;
  for (plat::Node* c : tray->children()) {
    if (c->name().find("objcontainer") == std::string::npos) continue;
    if (k++ == slot) return BlockTrayManager::pieceIn(c);
  }
  return nullptr;
}

void ClassicHelp_Gameplay::start() {
  if (!g_instance) g_instance = ref<ClassicHelp_Gameplay>();
  if (BlockTrayManager* tray = node().getComponent<BlockTrayManager>()) blockContainer = tray->blockContainer;
  // Must come before PlaceObject, which reads helpMode and blockContainer to choose and deal the
  // pieces.
  helpMode = helpSteps()[0].mode;
  PlaceObject();
  // ChangeBlockColor returns without trying again while the board has no blocks, so it runs a
  // little later than this start.
  invoke("ChangeBlockColor", 0.1, [this] { ChangeBlockColor(); });
  if (plat::Node* hand = node().find("GamePlay-Content/img-hand")) handImage = hand->ref();
  invoke("HandAnimation", 1.0, [this] { HandAnimation(); });
  showStepWords();
}

void ClassicHelp_Gameplay::update() {
  // The hand rests while a piece is held, however it was taken.
  if (GamePlay* gp = node().getComponent<GamePlay>(); gp && gp->holding()) StophandAnimation();
}

void ClassicHelp_Gameplay::showStepWords() {
  const int s = step();
  // A step outside 0 to 2 clears the line instead of reading past stepWords.
  if (plat::Text* t = helpLine.get()) t->text = s >= 0 && s < 3 ? plat::Label(stepWords[size_t(s)]) : plat::Label();
}

// The hand's movement when motion is reduced: it rests at the piece and then jumps to the target,
// with no glide. A delay of 1.0 puts the jump 2 seconds from now. A jump still pending from an
// earlier round is cancelled first, or it would cut this rest short.
void ClassicHelp_Gameplay::stepHand(plat::Node* hand, double delay) {
  hand->setWorldPosition(blockPosition);
  cancelInvoke("HandAtCell");
  plat::Ref<plat::Node> h = hand->ref();
  invoke("HandAtCell", delay + 1.0, [h, this] {
    if (plat::Node* n = h.get()) n->setWorldPosition(targetPosition);
  });
}

void ClassicHelp_Gameplay::onDestroy() {
  // A second instance that goes away must not clear the reference to the first.
  if (g_instance.get() == this) g_instance.reset();
  // However the guided game ends (finished, home, quit), the games after it
  // deal and refill their trays as usual.
  if (auto* data = GameDataManager::instance()) data->isHelpRunning = 0;
}

void ClassicHelp_Gameplay::PlaceObject() {
  plat::Node* tray = blockContainer.get();
  BlockTrayManager* trays = node().getComponent<BlockTrayManager>();
  const int s = step();
  if (!tray || !trays || s < 0) return;
  std::vector<plat::Node*> slots = trays->slots();
  // Deals only into an empty tray; a single piece left in any slot stops the whole deal.
  for (plat::Node* slot : slots)
    if (BlockTrayManager::pieceIn(slot)) return;
  const bool horizontal = helpMode == "Horizontal";
  // Makes the middle slot and one neighbour respond to touch: slots 1 and 2 in "Horizontal", slots
  // 1 and 0 otherwise.
  for (int i : {1, horizontal ? 2 : 0})
    if (i < int(slots.size()))
      if (auto* img = slots[size_t(i)]->getComponent<plat::Image>()) img->raycastTarget = true;
  // All three slots get the same kind of piece, the one the step needs.
  if (GamePlay* gp = node().getComponent<GamePlay>())
    for (int i = 0; i < 3; ++i) gp->dealPiece(i, helpSteps()[size_t(s)].pieceKind);
}

// X is compared with the row and Y with the column, not the other way round.
bool ClassicHelp_Gameplay::IsInArray(const std::vector<DictionaryData>& HelpListHex, const BlockData& BD) {
  for (const DictionaryData& d : HelpListHex)
    if (d.X == BD.rowId && d.Y == BD.columnId) return true;
  return false;
}

void ClassicHelp_Gameplay::ChangeBlockColor() {
  BlockManager* board = BlockManager::instance();
  const int s = step();
  if (!board || board->BlockList.empty() || s < 0) return;
  // Indexed by step, and the order is not that of the names: step 0 uses the Help2 lists and step
  // 1 the Help1 lists.
  const std::vector<std::string>* lists[] = {&Help2List, &Help1List, &Help3List};
  const std::vector<DictionaryData>* hexCells[] = {&Help2ListHex, &Help1ListHex, &Help3ListHex};
  const std::vector<std::string>& list = *lists[s];
  // A cell beyond the end of the list gives an empty name instead of reading out of range.
  auto entry = [&](const BlockData& d, int stride) -> std::string {
    const size_t i = size_t(d.rowId * stride + d.columnId);
    return i < list.size() ? list[i] : std::string();
  };
  const bool onHex = hex();
  // The step's pattern as gems per cell, then the cells in play.
  std::vector<std::pair<Cell, int>> gems;
  // Holds pointers into board->BlockList, so the list must not change before the loop that uses
  // them at the end.
  std::vector<std::pair<const BlockData*, int>> inPlay;  // 1 on, 0 off, 2 on when filled
  // Sorts each cell into one of three cases. On the square board step 0 uses rows 4 to 6, step 1
  // columns 4 to 6, and step 2 the whole board; on the hexagonal one the step's cell list decides.
  for (const BlockData& d : board->BlockList) {
    bool pattern = false;
    if (onHex)
      pattern = IsInArray(*hexCells[s], d);
    else if (s == 0)
      pattern = d.rowId >= 4 && d.rowId <= 6;
    else if (s == 1)
      pattern = d.columnId >= 4 && d.columnId <= 6;
    else
      pattern = true;
    const Cell cell{d.rowId, d.columnId};
    // The square board's last step leaves a hole of two by two cells at rows and columns 4 and 5.
    // The hole is empty but in play; the cells around it are in play only if they turn out filled.
    if (!onHex && s == 2) {
      const bool hole = d.rowId >= 4 && d.rowId <= 5 && d.columnId >= 4 && d.columnId <= 5;
      gems.push_back({cell, hole ? 0 : gemIdFromSpriteName(entry(d, kSquareStride))});
      inPlay.push_back({&d, hole ? 1 : 2});
    } else if (pattern) {
      gems.push_back({cell, gemIdFromSpriteName(entry(d, onHex ? kHexStride : kSquareStride))});
      inPlay.push_back({&d, 1});
    } else {
      // Cells outside the pattern are emptied too, so nothing from an earlier step stays on the
      // board.
      gems.push_back({cell, 0});
      inPlay.push_back({&d, 0});
    }
  }
  if (GamePlay* gp = GamePlay::instance()) {
    // A game has to be under way before its state can be arranged, so a fresh one is begun if none
    // is.
    if (!gp->begun()) gp->beginGame(gp->freshGame());
    gp->arrange([&](GameState& st) {
      for (const auto& [c, gem] : gems) st.board.setGem(c.row, c.col, gem);
    });
  }
  // Runs after the arrangement because isFilled is read here; read earlier it would describe the
  // board before this step.
  for (const auto& [d, how] : inPlay) setCellInPlay(*board, *d, how == 1 || (how == 2 && d->isFilled));
  // The first two steps have a frame on the hexagonal board. The square board hides it, even when
  // ResetBlockContainer has just switched it on.
  if (s < 2) {
    if (onHex)
      placeFrame();
    else if (plat::Node* f = frame())
      f->setActive(false);
  }
}

// Lays the frame over the cells the step's piece fills when dropped where
// the hand points, along the gap.
void ClassicHelp_Gameplay::placeFrame() {
  plat::Node* f = frame();
  BlockManager* board = BlockManager::instance();
  BlockTrayManager* tray = node().getComponent<BlockTrayManager>();
  const int s = step();
  if (!f || !board || !tray || s < 0 || s > 1) return;
  const HelpStep& st = helpSteps()[size_t(s)];
  // A piece kind missing from the tray's list leaves the frame where it was.
  if (st.pieceKind >= int(tray->blockList.size())) return;
  plat::Vec3 sum{};
  int n = 0;
  // Adds up the centres of the cells the piece would cover, taking its offsets from the target
  // cell. Their mean is the frame's centre: centres at x 10, 20 and 30 put it at 20. Cells off the
  // board are left out.
  for (Offset o : tray->blockList[size_t(st.pieceKind)].cells)
    if (BlockData* d = board->findBlock(st.hexTarget.row + o.row, st.hexTarget.col + o.col))
      if (plat::Image* img = d->block.get()) {
        plat::Vec3 p = img->node().worldCentre();
        sum = {sum.x + p.x, sum.y + p.y, 0};
        ++n;
      }
  // With no cell found there is nothing to average, and the division below would be by zero.
  if (n == 0) return;
  f->setSizeDelta(hexFrames[size_t(s)].size);
  f->setLocalRotationZ(hexFrames[size_t(s)].rotation);
  // Takes over the board's scale, so the frame's fixed size fits a board drawn larger or smaller.
  f->setLocalScale(board->node().localScale());
  f->setWorldPosition({sum.x / float(n), sum.y / float(n), 0});
}

std::optional<Cell> ClassicHelp_Gameplay::handTarget() const {
  const int s = step();
  if (s < 0) return std::nullopt;
  const HelpStep& st = helpSteps()[size_t(s)];
  return hex() ? st.hexTarget : st.squareTarget;
}

bool ClassicHelp_Gameplay::handShown() const {
  plat::Node* hand = handImage.get();
  return hand && hand->activeSelf();
}

bool ClassicHelp_Gameplay::frameShown() const {
  plat::Node* f = frame();
  return f && f->activeSelf();
}

void ClassicHelp_Gameplay::HandAnimation() {
  BlockManager* board = BlockManager::instance();
  plat::Node* hand = handImage.get();
  // The hand starts from the middle slot's piece, so the pieces must be dealt before this runs. If
  // something is missing the method returns and sets no timer to try again.
  plat::Node* piece = pieceInSlot(1);
  plat::Engine* engine = scene().engine();
  auto target = handTarget();
  if (!board || !hand || !piece || !engine || !target) return;
  BlockData* cell = board->findBlock(target->row, target->col);
  plat::Image* img = cell ? cell->block.get() : nullptr;
  if (!img) return;
  const plat::Vec3 t = img->node().worldCentre();
  targetPosition = {t.x, t.y, 0};
  // The first block of the piece, or the piece itself when it has no children.
  plat::Node* first = piece->child(0) ? piece->child(0) : piece;
  // In the first two steps the hand takes its x from the piece and its height from the first
  // block; in the last it stands on the first block.
  if (step() < 2)
    blockPosition = {piece->worldPosition().x, first->worldPosition().y, 0};
  else
    blockPosition = {first->worldPosition().x, first->worldPosition().y, 0};
  hand->setWorldPosition(blockPosition);
  hand->setActive(true);
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion))
    stepHand(hand, 1.0);
  else
    engine->tweens().move(hand, targetPosition, 2.5).setDelay(1.0).setEase(plat::Ease::Linear);
  // The first round takes 1.0 of delay and 2.5 of movement, so 4.5 leaves the hand a second at the
  // target. Later rounds wait 0.5, which makes 4.0.
  invoke("RepeatHandAnimation", 4.5, [this] { RepeatHandAnimation(); });
}

void ClassicHelp_Gameplay::RepeatHandAnimation() {
  plat::Node* hand = handImage.get();
  plat::Engine* engine = scene().engine();
  if (!hand || !engine) return;
  hand->setWorldPosition(blockPosition);
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion))
    stepHand(hand, 0.5);
  else
    engine->tweens().move(hand, targetPosition, 2.5).setDelay(0.5).setEase(plat::Ease::Linear);
  // Sets itself up again, so the hand goes on until this timer is cancelled by StophandAnimation
  // or ResetBlockContainer.
  invoke("RepeatHandAnimation", 4.0, [this] { RepeatHandAnimation(); });
}

void ClassicHelp_Gameplay::StophandAnimation() {
  // A drag before the hand has appeared keeps it away for this step too.
  cancelInvoke("HandAnimation");
  plat::Node* hand = handImage.get();
  // update() calls this in every frame while a piece is held, so a hand already hidden ends it
  // early.
  if (!hand || !hand->activeSelf()) return;
  // The repeat timer, the pending jump and the running tween can all move the hand, so the three
  // are stopped before it is hidden.
  cancelInvoke("RepeatHandAnimation");
  cancelInvoke("HandAtCell");
  if (plat::Engine* engine = scene().engine()) engine->tweens().stopAll(hand);
  hand->setActive(false);
}

// A row ends the "Verticle" and "Both" steps. In "Horizontal" it hides the frame but does not end
// the step.
void ClassicHelp_Gameplay::OnRowComplete() {
  if (plat::Node* f = frame()) f->setActive(false);
  // The step's end is two seconds away; without this flag another row in that time would ask for
  // it again.
  if (stepFinished_) return;
  if (helpMode == "Verticle") {
    stepFinished_ = true;
    invoke("ResetBlockContainer", 2.0, [this] { ResetBlockContainer(); });
  } else if (helpMode == "Both") {
    stepFinished_ = true;
    invoke("helpComplete", 2.0, [this] { helpComplete(); });
  }
}

void ClassicHelp_Gameplay::OnColumnComplete() {
  plat::Log::debug(helpMode);
  // Columns count only in the "Horizontal" step, the counterpart of OnRowComplete.
  if (helpMode != "Horizontal") return;
  if (plat::Node* f = frame()) f->setActive(false);
  if (stepFinished_) return;
  stepFinished_ = true;
  invoke("ResetBlockContainer", 2.0, [this] { ResetBlockContainer(); });
}

void ClassicHelp_Gameplay::ResetBlockContainer() {
  // The else keeps this to one step per call; two separate tests would run from "Verticle"
  // straight to "Both".
  if (helpMode == "Verticle") {
    helpMode = "Horizontal";
    if (plat::Node* f = frame()) f->setActive(true);
  } else if (helpMode == "Horizontal") {
    helpMode = "Both";
  }
  // Opens the new step to completed lines again.
  stepFinished_ = false;
  showStepWords();
  // The last step's hand, if it still runs, makes way for the new one.
  cancelInvoke("HandAnimation");
  cancelInvoke("RepeatHandAnimation");
  cancelInvoke("HandAtCell");
  if (plat::Node* hand = handImage.get()) {
    if (plat::Engine* engine = scene().engine()) engine->tweens().stopAll(hand);
    hand->setActive(false);
  }
  // Comes after the change of helpMode, since the pattern is chosen by the step.
  ChangeBlockColor();
  // A piece still held goes with the others; the player's hand is free again.
  GamePlay* gp = node().getComponent<GamePlay>();
  if (gp) gp->letGoOfPiece();
  // The slots must be empty before PlaceObject runs, because it refuses to deal over a leftover
  // piece. The inner loop ends only when destroy has taken the last piece out of the slot.
  if (BlockTrayManager* tray = node().getComponent<BlockTrayManager>())
    for (plat::Node* slot : tray->slots())
      while (plat::Node* p = BlockTrayManager::pieceIn(slot)) scene().destroy(p);
  // The pieces come at 0.2 and the hand at 1.0, in that order because the hand starts from a dealt
  // piece.
  invoke("PlaceObject", 0.2, [this] { PlaceObject(); });
  invoke("HandAnimation", 1.0, [this] { HandAnimation(); });
}

void ClassicHelp_Gameplay::helpComplete() {
  GameController* gc = GameController::instance();
  if (!gc) return;
  // The guided screen leaves the stack with whatever was opened over it. Its
  // own back rule would ask before leaving a game, so it is removed here.
  plat::Node* self = &node();
  // Checked first because the loop below pops until it meets this screen; if it were not on the
  // stack, the loop would empty it.
  bool onStack = false;
  for (auto& w : gc->WindowStack) onStack = onStack || w.get() == self;
  while (onStack && !gc->WindowStack.empty()) {
    plat::Node* top = gc->popTop();
    // OnWindowRemove gets the first chance to take the window away; a false result means it is
    // destroyed here.
    if (top && !ExtentionMethods::OnWindowRemove(top)) scene().destroy(top);
    if (top == self) break;
  }
  if (!onStack) scene().destroy(self);
  if (InputManager* im = InputManager::instance()) im->DisableTouchForDelay(0.5f);
  if (auto* data = GameDataManager::instance()) data->isHelpRunning = 0;
  gc->SpawnUIScreen("Classic_HelpIntro_3", true);
}

// ---- IntroAndHelpScreen ------------------------------------------------------

void IntroAndHelpScreen::start() { startSequence(OnhelpComplete()); }

// A coroutine: the wait gives control back and the rest runs a second later. Without a controller
// it ends there, with nothing closed or opened.
plat::Sequence IntroAndHelpScreen::OnhelpComplete() {
  co_await plat::Wait{1.0};
  playButtonClick(scene());
  GameController* gc = GameController::instance();
  if (!gc) co_return;
  // Closes the current screen before the game is opened, so the close cannot fall on the new game.
  gc->OnCloseButtonPressed();
  auto* data = GameDataManager::instance();
  if (data) {
    data->isHelpRunning = 0;
    // The real game starts on a clean document, not on the guided one's cells.
    data->newDocument();
  }
  // Both modes end up with a node named "GamePlay", which is why the hexagonal screen is renamed.
  if (GamePlay::GamePlayMode == GameMode::hexa) {
    if (plat::Node* game = gc->SpawnUIScreen("GamePlay_hex", true)) game->setName("GamePlay");
  } else {
    gc->SpawnUIScreen("GamePlay", true);
  }
  // The card slides away over the new game.
  if (!node().isDestroyed()) node().setAsLastSibling();
}

}  // namespace varnel
