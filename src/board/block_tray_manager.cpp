/*
 * Puts the three pieces held by the game state on screen and animates them. The state decides what
 * a slot holds: showPiece reads it and builds the object, and the motion methods only move objects
 * that already stand in a slot. Slots and pieces are looked up afresh in the scene on each call,
 * so a piece's parent node is the record of where it belongs. The motions end at one shared rest
 * position and scale, apart from settleOnto, which takes a piece out of the tray. Deals are
 * followed by a fit test delayed by blockTransitionTime, which must outlast the slide in.
 */
#include "board/block_tray_manager.h"

#include <algorithm>

#include "board/block.h"
#include "board/block_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/tween.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "presentation/play_settings.h"
#include "rules/game_state.h"
#include "shell/game_controller.h"

namespace varnel {

namespace {
plat::Ref<BlockTrayManager> g_instance;
constexpr plat::Vec2 kRestPosition{0, -50};
// Half size in the tray; flyBack starts a piece at the board's scale and shrinks it to this.
constexpr plat::Vec3 kRestScale{0.5f, 0.5f, 1};
// Where a dealt piece comes in from, beside its place, and how fast.
constexpr float kArriveFrom = 240.0f;
constexpr double kArriveSeconds = 0.3;
// Three pieces start at 0, 0.06 and 0.12 s, so the last one lands at 0.42 s, inside the default
// blockTransitionTime of 0.5.
constexpr double kArriveStagger = 0.06;
}  // namespace

BlockTrayManager* BlockTrayManager::instance() { return g_instance.get(); }

void BlockTrayManager::awake() {
  if (!g_instance) g_instance = ref<BlockTrayManager>();
}

void BlockTrayManager::onDestroy() {
  // Only the registered tray clears the pointer, so destroying a second one leaves the first
  // reachable.
  if (g_instance.get() == this) g_instance.reset();
}

void BlockTrayManager::update() {
  if (started_) return;
  // Set before the call, so startGame runs from here once, whatever it finds.
  started_ = true;
  startGame();
}

// A slot's index is its place among the matching children, so reordering them in the template
// renumbers the slots. Empty without a container.
std::vector<plat::Node*> BlockTrayManager::slots() const {
  std::vector<plat::Node*> out;
  if (plat::Node* tray = blockContainer.get())
    for (plat::Node* c : tray->children())
      if (c->name().find("objcontainer") != std::string::npos) out.push_back(c);
  return out;
}

// Destroyed children are skipped because they can still hang under the slot. The clearing loops in
// this class depend on that: they call this until it returns nullptr.
plat::Node* BlockTrayManager::pieceIn(plat::Node* slot) {
  if (!slot) return nullptr;
  for (plat::Node* c : slot->children())
    if (!c->isDestroyed()) return c;
  return nullptr;
}

plat::Node* BlockTrayManager::pieceInSlot(int slot) const {
  auto all = slots();
  return slot >= 0 && slot < int(all.size()) ? pieceIn(all[size_t(slot)]) : nullptr;
}

plat::Node* BlockTrayManager::showPiece(int slotIndex) {
  auto all = slots();
  GamePlay* gp = GamePlay::instance();
  // The state's tray is indexed with the same number as the scene's slots, so both limits are
  // checked.
  if (!gp || slotIndex < 0 || slotIndex >= int(all.size()) || slotIndex > 2) return nullptr;
  const TraySlot& t = gp->state().tray[size_t(slotIndex)];
  // The checks up to the engine test come before the old piece is destroyed, so a nullptr from
  // them leaves the slot as it was.
  if (t.kind < 0 || t.kind >= int(blockList.size())) return nullptr;
  plat::Engine* engine = scene().engine();
  if (!engine) return nullptr;
  // The shape's name serves both as the template's file name under templateFolder and as the new
  // object's name.
  const std::string& name = blockList[size_t(t.kind)].name;
  while (plat::Node* old = pieceIn(all[size_t(slotIndex)])) scene().destroy(old);
  plat::Node* piece = engine->resources().instantiate(templateFolder + name, scene(), all[size_t(slotIndex)]);
  if (!piece) return nullptr;
  piece->setName(name);
  piece->setAnchoredPosition(kRestPosition);
  piece->setLocalScale(kRestScale);
  if (auto* block = piece->getComponent<Block>()) block->SetGem(t.colour);
  piece->setActive(true);
  return piece;
}

// Accepts nullptr, so callers can pass showPiece's result straight in.
void BlockTrayManager::arrive(plat::Node* piece, int order) {
  plat::Engine* engine = scene().engine();
  if (!piece || !engine) return;
  engine->tweens().stopAll(piece, false);
  // Put at rest first, so that the return for reduced motion leaves the piece in its final place.
  piece->setLocalScale(kRestScale);
  piece->setAnchoredPosition(kRestPosition);
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion)) return;
  // Within blockTransitionTime, so the fit test finds every piece at rest.
  const double delay = std::min(kArriveStagger * order, double(blockTransitionTime) - kArriveSeconds);
  piece->setAnchoredPosition({kRestPosition.x + kArriveFrom, kRestPosition.y});
  // With the defaults the delay is capped at 0.5 - 0.3 = 0.2 s. A blockTransitionTime under 0.3
  // would make the cap negative, which the max turns into no delay.
  engine->tweens()
      .moveAnchored(piece, kRestPosition, kArriveSeconds)
      .setDelay(std::max(0.0, delay))
      .setEase(plat::Ease::OutBack);
}

void BlockTrayManager::flyBack(int slot, plat::Vec3 anchorAt, float boardScale) {
  plat::Node* piece = pieceInSlot(slot);
  plat::Engine* engine = scene().engine();
  if (!piece || !engine) return;
  Block* block = piece->getComponent<Block>();
  plat::Node* anchor = block ? block->ObjectDetails.ColliderObject.get() : nullptr;
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion) || !anchor) {
    // popIn makes its own check for reduced motion, and then the piece simply stays where it is.
    popIn(slot);
    return;
  }
  // From where its cells lay on the board, at the board's size, back home.
  engine->tweens().stopAll(piece, false);
  // The scale goes first, because the distance between the piece's origin and its anchor cell,
  // measured next, changes with it.
  piece->setLocalScale({boardScale, boardScale, 1});
  const plat::Vec3 a = anchor->worldCentre();
  const plat::Vec3 p = piece->worldPosition();
  // Shifts the whole piece by what its anchor lacks: with the anchor at x 100, the target at 340
  // and the piece at 130, the piece goes to 370.
  piece->setWorldPosition({p.x + anchorAt.x - a.x, p.y + anchorAt.y - a.y, p.z});
  engine->tweens().moveAnchored(piece, kRestPosition, kFlySeconds).setEase(plat::Ease::OutQuad);
  engine->tweens().scale(piece, kRestScale, kFlySeconds).setEase(plat::Ease::OutQuad);
  // Remembered for flyingHome. The entry is not cleared on landing; the end of the tween is what
  // ends the flight.
  if (slot >= 0 && slot < 3) flying_[size_t(slot)] = piece->ref();
}

// Takes the piece over: on each path it is destroyed, at once or after the glide and fade, so the
// caller must not keep it.
void BlockTrayManager::settleOnto(plat::Node* piece, plat::Vec3 anchorAt) {
  plat::Engine* engine = scene().engine();
  Block* block = piece ? piece->getComponent<Block>() : nullptr;
  plat::Node* anchor = block ? block->ObjectDetails.ColliderObject.get() : nullptr;
  plat::Node* tray = blockContainer.get();
  if (!piece) return;
  if (!engine || !anchor || !tray || !tray->parent() || PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
    scene().destroy(piece);
    return;
  }
  engine->tweens().stopAll(piece, false);
  // Out of the tray at once, so its slot is empty as the game has it.
  piece->setParent(tray->parent(), true);
  piece->setDrawnOnTop(true);
  // block is not null here, since an anchor could only come from it.
  block->setGhost(Block::Ghost::None);
  // Not a tray piece any more: nothing takes it, nothing tests it.
  block->CanDrag = false;
  piece->setName("Settling");
  constexpr double kGlide = 0.08, kFade = 0.12;
  const plat::Vec3 a = anchor->worldCentre(), p = piece->worldPosition();
  engine->tweens().move(piece, {p.x + anchorAt.x - a.x, p.y + anchorAt.y - a.y, p.z}, kGlide).setEase(plat::Ease::OutQuad);
  for (plat::Image* img : piece->getComponentsInChildren<plat::Image>()) {
    // Each image fades from its own alpha; those already transparent need no tween.
    if (img->color.a <= 0) continue;
    // The callback runs on later frames, when the image may be gone, so it holds a Ref and tests
    // it.
    plat::Ref<plat::Image> r = img->ref<plat::Image>();
    const float from = img->color.a;
    engine->tweens().value(piece, from, 0.0f, kFade, [r](float v) {
      if (r) r->color.a = v;
    }).setDelay(kGlide * 0.5);
  }
  // The fade runs from 0.04 to 0.16 s, so the piece is invisible before it is destroyed at 0.2 s.
  scene().destroy(piece, kGlide + kFade);
}

void BlockTrayManager::slideBack(int slot, int from) {
  auto all = slots();
  plat::Node* piece = pieceInSlot(slot);
  plat::Engine* engine = scene().engine();
  // A bad slot index gives no piece, so this test also guards all[slot] below; from needs its own
  // range check.
  if (!piece || !engine || from < 0 || from >= int(all.size()) ||
      PlaySettings::on(scene(), PlaySettings::kReduceMotion))
    return;
  engine->tweens().stopAll(piece, false);
  piece->setLocalScale(kRestScale);
  piece->setAnchoredPosition(kRestPosition);
  // Where the other slot's rest point is, in this slot's terms: the slots
  // differ by where they sit, nothing else.
  const plat::Vec3 here = all[size_t(slot)]->worldPosition(), there = all[size_t(from)]->worldPosition();
  const plat::Vec3 p = piece->worldPosition();
  // With slot 0 at x 100 and slot 2 at x 300, a piece returning from 2 to 0 starts 200 to the
  // right of its rest place.
  piece->setWorldPosition({p.x + there.x - here.x, p.y + there.y - here.y, p.z});
  engine->tweens().moveAnchored(piece, kRestPosition, kFlySeconds).setEase(plat::Ease::OutQuad);
}

bool BlockTrayManager::flyingHome(int slot) const {
  if (slot < 0 || slot >= 3) return false;
  plat::Node* piece = flying_[size_t(slot)].get();
  plat::Engine* engine = scene().engine();
  // The piece must still be the one in that slot, as a rebuild may have replaced it. Any tween on
  // it counts, not just the flight's.
  return piece && piece == pieceInSlot(slot) && engine && engine->tweens().isTweening(piece);
}

void BlockTrayManager::popIn(int slot) {
  plat::Node* piece = pieceInSlot(slot);
  plat::Engine* engine = scene().engine();
  if (!piece || !engine || PlaySettings::on(scene(), PlaySettings::kReduceMotion)) return;
  engine->tweens().stopAll(piece, false);
  piece->setAnchoredPosition(kRestPosition);
  // Starts at 0.5 * 0.4 = 0.2 of full size and grows to 0.5.
  piece->setLocalScale({kRestScale.x * 0.4f, kRestScale.y * 0.4f, 1});
  engine->tweens().scale(piece, kRestScale, kFlySeconds).setEase(plat::Ease::OutBack);
}

void BlockTrayManager::showTray(bool arriving) {
  auto all = slots();
  for (plat::Node* s : all)
    while (plat::Node* p = pieceIn(s)) scene().destroy(p);
  for (int s = 0; s < 3; ++s) {
    plat::Node* p = showPiece(s);
    // The slot number is the order here, so an empty slot leaves a gap in the stagger; the other
    // deals count pieces instead.
    if (arriving) arrive(p, s);
  }
  invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
}

void BlockTrayManager::startGame() {
  GamePlay* gp = GamePlay::instance();
  if (!gp) return;
  // The guided game begins its own when it deals its first pieces.
  if (gp->begun()) return;
  const auto* data = GameDataManager::instance();
  const bool resumed = data && data->hasResumedGame();
  // The loop below only animates pieces already in their slots, so the tray must be filled by the
  // time this returns.
  gp->beginScreenGame();
  // A new game's pieces are dealt in; a resumed one's tray is there already.
  if (!resumed)
    for (int s = 0, order = 0; s < 3; ++s)
      if (plat::Node* p = pieceInSlot(s)) arrive(p, order++);
}

// trayFrom[s] names the slot that the piece now in s came from, negative for none. After slot 0's
// piece is dropped, {1, 2, -1} moves piece 1 to slot 0 and piece 2 to slot 1.
void BlockTrayManager::showCloseUp(const MoveEvents& ev) {
  auto all = slots();
  std::array<plat::Node*, 3> before{};
  // All three are noted before any piece changes parent, so a lookup by old slot never finds one
  // that has just moved in.
  for (int s = 0; s < 3 && s < int(all.size()); ++s) before[size_t(s)] = pieceIn(all[size_t(s)]);
  plat::Engine* engine = scene().engine();
  for (int s = 0; s < 3 && s < int(all.size()); ++s) {
    const int from = ev.trayFrom[size_t(s)];
    if (from < 0 || from == s) continue;
    plat::Node* p = before[size_t(from)];
    if (!p || p->isDestroyed()) continue;
    // A piece still sliding in stops where it is and moves on from there.
    if (engine) engine->tweens().stopAll(p, false);
    // A stopped flight or pop can leave the piece at an in-between size.
    p->setLocalScale(kRestScale);
    // In boom mode the piece stands in its new slot at once; in the others swapObject slides it
    // there over blockTransitionTime.
    if (GamePlay::GamePlayMode == GameMode::boom) {
      p->setParent(all[size_t(s)], true);
      p->setAnchoredPosition(kRestPosition);
      if (engine) engine->tweens().moveAnchored(p, kRestPosition, 0.05);
    } else {
      swapObject(all[size_t(s)], p);
    }
  }
}

void BlockTrayManager::showRefill(const MoveEvents& ev) {
  const int dealt = int(std::count(ev.dealt.begin(), ev.dealt.end(), true));
  // Without a dealt piece no fit test is scheduled from here.
  if (dealt == 0) return;
  if (dealt == 3) plat::Log::debug(GamePlay::GamePlayMode == GameMode::boom ? "count 2" : "Create 3");
  int order = 0;
  for (int s = 0; s < 3; ++s) {
    if (!ev.dealt[size_t(s)]) continue;
    // A later move may have taken the slot's piece already.
    if (pieceInSlot(s)) continue;
    if (GamePlay::GamePlayMode == GameMode::boom) plat::Log::debug("Clone Block ");
    // Only pieces shown advance the order: with slots 0 and 2 dealt, the second starts after 0.06
    // s, not 0.12.
    if (plat::Node* p = showPiece(s)) arrive(p, order++);
  }
  invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
}

void BlockTrayManager::CheckForRestObjectPlacing() {
  if (GamePlay* gp = GamePlay::instance()) gp->CheckForRestObjectPlacing();
}

void BlockTrayManager::swapObject(plat::Node* parentBlock, plat::Node* blockToTansit) {
  if (!parentBlock || !blockToTansit) return;
  blockToTansit->setParent(parentBlock, true);
  // To its rest place in the new slot, across or down as the slots stand.
  if (plat::Engine* engine = scene().engine())
    engine->tweens().moveAnchored(blockToTansit, kRestPosition, blockTransitionTime);
}

void BlockTrayManager::ResetGame() {
  if (auto* board = BlockManager::instance()) board->ReInitializeBlocks();
  for (plat::Node* s : slots())
    while (plat::Node* p = pieceIn(s)) scene().destroy(p);
  if (GamePlay* gp = GamePlay::instance()) gp->ResetGame();
  // Drops a deal still pending, so two quick resets deal once, 0.5 s after the later one.
  // ResetBlockSecondChance uses the same name, so either replaces the other's.
  cancelInvoke("OnPlacingBlock");
  invoke("OnPlacingBlock", 0.5, [this] {
    // Slots filled during the wait are left alone. showPiece reads the state when this runs, not
    // when the reset was asked for.
    for (int s = 0, order = 0; s < 3; ++s)
      if (!pieceInSlot(s)) arrive(showPiece(s), order++);
    // Counted from the deal, so with the defaults the fit test comes 1 s after the reset.
    invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
  });
  if (auto* gc = GameController::instance()) gc->isGameOver = false;
}

// Unlike ResetGame, touches neither the board nor the game state; the state must hold the fresh
// pieces by the time the delayed deal reads it.
void BlockTrayManager::ResetBlockSecondChance() {
  for (plat::Node* s : slots())
    while (plat::Node* p = pieceIn(s)) scene().destroy(p);
  cancelInvoke("OnPlacingBlock");
  invoke("OnPlacingBlock", 0.5, [this] {
    for (int s = 0, order = 0; s < 3; ++s)
      if (!pieceInSlot(s)) arrive(showPiece(s), order++);
    invoke("CheckForRestObjectPlacing", blockTransitionTime, [this] { CheckForRestObjectPlacing(); });
  });
}

}  // namespace varnel
