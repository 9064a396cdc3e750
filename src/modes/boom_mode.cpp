/*
 * Shows the bombs the game state holds, with one object on the board for each. showBomb makes an
 * object under placeBoom and lists it in `booms`; from then on lateUpdate keeps it on its cell,
 * and IncreaseStepShowBoom copies the state's counter into it after a drop. Objects leave singly
 * through DestroyBoom, or together through ClearAllBoom or showBang, which turns them into bees
 * and raises a banner. Reset and destruction both pass through endBang, so neither bees nor banner
 * outlast the game.
 */
#include "modes/boom_mode.h"

#include <algorithm>
#include <cmath>

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/popup.h"
#include "presentation/sfx.h"

namespace varnel {

namespace {

// Within rounding: a bomb already in place is left alone, so a still board
// draws nothing new.
bool near(plat::Vec3 a, plat::Vec3 b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// Entries whose bomb is gone leave the list.
void dropDead(std::vector<plat::Ref<BoomDetail>>& booms) {
  std::erase_if(booms, [](const plat::Ref<BoomDetail>& b) { return !b; });
}

}  // namespace

// ---- BoomDetail ----------------------------------------------------------------

void BoomDetail::DownBoomCount() {
  --maxBoomCount;
  showCount();
}

void BoomDetail::showCount() {
  if (plat::Text* t = txt_boom.get()) t->text = plat::Label::number(maxBoomCount);
}

void BoomDetail::lateUpdate() {
  BlockManager* board = BlockManager::instance();
  plat::Node* parent = node().parent();
  if (!board || !parent) return;
  plat::Node* cell = board->cellNode(this->cell);
  if (!cell) return;
  const plat::Vec2 own = node().rectSize();
  const plat::Vec2 parentScale = parent->worldScale();
  // Sizes and parent scales are divisors here, so a zero skips the scaling and only the position
  // is updated. A cell 80 wide at world scale 0.5, with a bomb 100 wide under a parent at scale 1,
  // gives 80 * 0.5 / (100 * 1) = 0.4.
  if (own.x > 0 && own.y > 0 && parentScale.x != 0 && parentScale.y != 0) {
    const plat::Vec2 cellSize = cell->rectSize();
    const plat::Vec2 cellScale = cell->worldScale();
    const plat::Vec3 s{cellSize.x * cellScale.x / (own.x * parentScale.x),
                       cellSize.y * cellScale.y / (own.y * parentScale.y), 1};
    if (!near(node().localScale(), s)) node().setLocalScale(s);
  }
  const plat::Vec3 at = cell->worldCentre();
  if (!near(node().worldPosition(), at)) node().setWorldPosition(at);
}

// ---- BeeFlyOutScreen -------------------------------------------------------------

void BeeFlyOutScreen::ActiveFly(plat::Vec3 destination) {
  const plat::Vec3 s = node().localScale();
  const float x = std::fabs(s.x);
  // The sign is put on the absolute width, so a second call cannot flip the bee back: with x at
  // -2, a destination at 50 keeps -2 and one at 10 gives 2.
  node().setLocalScale({destination.x >= 40 ? -x : x, s.y, s.z});
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->tweens().stopAll(&node(), false);
  // With less motion asked for the bee only fades where the bomb was.
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
    if (auto* img = node().getComponent<plat::Image>()) {
      // The fade runs on after this call returns, so it holds a Ref and checks it on each step in
      // case the image has gone.
      plat::Ref<plat::Image> r = img->ref<plat::Image>();
      img->color.a = 1;
      engine->tweens().value(&node(), 1.0f, 0.0f, 0.3, [r](float a) {
        if (r) r->color.a = a;
      });
    }
    return;
  }
  // A reduced-motion fade ends at alpha 0, which would leave a later flight of the same bee
  // unseen.
  if (auto* img = node().getComponent<plat::Image>()) img->color.a = 1;
  engine->tweens().move(&node(), destination, flyTime);
}

// ---- BoomMode ----------------------------------------------------------------------

plat::Node* BoomMode::GetPlaceBoom() const { return placeBoom.get(); }

int BoomMode::CountPlaceBlock() const {
  GamePlay* gp = GamePlay::instance();
  return gp && gp->begun() ? gp->state().placements : 0;
}

void BoomMode::DestroyBoom(Cell cell) {
  // Entries whose object is already gone are kept here, as they have no cell to compare; dropDead
  // removes them on the next drop.
  std::erase_if(booms, [&](const plat::Ref<BoomDetail>& b) {
    BoomDetail* d = b.get();
    if (!d || !(d->cell == cell)) return false;
    scene().destroy(&d->node());
    return true;
  });
}

void BoomMode::IncreaseStepShowBoom() {
  GamePlay* gp = GamePlay::instance();
  if (!gp) return;
  dropDead(booms);
  for (auto& b : booms) {
    BoomDetail* d = b.get();
    if (!d) continue;
    // The count is copied from the state rather than worked out here, so a picture that fell
    // behind corrects itself: showing 7 while the state holds 5, it becomes 5. With no bomb in the
    // state, 7 becomes 6.
    if (const Bomb* bomb = gp->state().bombAt(d->cell)) {
      d->maxBoomCount = bomb->counter;
      d->showCount();
    } else {
      // Its line went in this move: one less until the sweep takes it.
      d->DownBoomCount();
    }
  }
}

void BoomMode::showBomb(const Bomb& bomb) {
  BlockManager* board = BlockManager::instance();
  plat::Node* cell = board ? board->cellNode(bomb.cell) : nullptr;
  plat::Node* object = makeBomb();
  if (!object) return;
  // An object without a BoomDetail could not be listed in `booms`, and so never cleared later; it
  // is destroyed at once.
  auto* detail = object->getComponent<BoomDetail>();
  if (!detail) {
    scene().destroy(object);
    return;
  }
  // Only the position is set now; the size follows in lateUpdate. Without a cell the bomb is still
  // listed.
  if (cell) object->setWorldPosition(cell->worldCentre());
  detail->cell = bomb.cell;
  detail->maxBoomCount = bomb.counter;
  detail->showCount();
  booms.push_back(detail->ref<BoomDetail>());
}

void BoomMode::showBombs() {
  // The old objects go first, even when there is no game to read, so repeated calls never double a
  // bomb.
  ClearAllBoom();
  GamePlay* gp = GamePlay::instance();
  if (!gp) return;
  for (const Bomb& b : gp->state().bombs) showBomb(b);
}

plat::Node* BoomMode::makeBomb() {
  plat::Engine* engine = scene().engine();
  plat::Node* parent = placeBoom.get();
  // Null here makes showBomb return without adding anything to the list.
  if (!engine || !parent || !engine->resources().has(beeTemplate)) return nullptr;
  plat::Node* bomb = engine->resources().instantiate(beeTemplate, scene(), parent);
  if (bomb) bomb->setActive(true);
  return bomb;
}

void BoomMode::showBang(const MoveEvents& ev) {
  playSfx(scene(), "SFX_Boomb");
  if (!ev.exploded.empty()) playBeeText();
  BlockManager* board = BlockManager::instance();
  for (const auto& b : booms)
    if (BoomDetail* d = b.get()) {
      // The position must be read before the object is destroyed on the next line, since the bee
      // starts from there.
      if (EffectManager* fx = EffectManager::instance()) fx->BeeFly(d->node().worldPosition());
      scene().destroy(&d->node());
    }
  booms.clear();
  if (board)
    for (const auto& e : ev.emptied)
      if (plat::Node* cellNode = board->cellNode(e.first))
        if (EffectManager* fx = EffectManager::instance()) fx->OpenBlockBreak(cellNode->worldCentre());
}

void BoomMode::playBeeText() {
  plat::Node* text = beeTextAnimation.get();
  plat::Engine* engine = scene().engine();
  if (!text || !engine) return;
  engine->tweens().stopAll(text, false);
  // In the banner's lane, in place of any other banner; with less motion
  // asked for it only appears.
  const bool still = PlaySettings::on(scene(), PlaySettings::kReduceMotion);
  // A pop cut short can leave the scale anywhere from 0.2 to 1, and with less motion no tween
  // would bring it back to 1.
  text->setLocalScale({1, 1, 1});
  if (BlockManager* board = BlockManager::instance()) showBanner(text, board->node(), still);
  text->setActive(true);
  if (!still) {
    text->setLocalScale({0.2f, 0.2f, 1});
    engine->tweens().scale(text, {1, 1, 1}, 0.4);
  }
  // The earlier hide has to be cancelled: with a second bang 1 s after the first, it would take
  // the new banner away after 0.6 s instead of 1.6.
  cancelInvoke("HideBeeText");
  invoke("HideBeeText", 1.6, [r = beeTextAnimation] {
    if (plat::Node* n = r.get()) n->setActive(false);
  });
}

void BoomMode::ClearAllBoom() {
  for (auto& b : booms)
    if (BoomDetail* d = b.get()) scene().destroy(&d->node());
  booms.clear();
}

void BoomMode::Reset() {
  ClearAllBoom();
  endBang();
}

void BoomMode::onDestroy() { endBang(); }

// The pending hide is cancelled because the banner is hidden right here; a leftover call could cut
// short the banner of the next game.
void BoomMode::endBang() {
  cancelInvoke("HideBeeText");
  if (plat::Node* text = beeTextAnimation.get()) text->setActive(false);
  if (EffectManager* fx = EffectManager::instance()) fx->CallBackBees();
}

void BoomMode::ResetBoomMode() {
  if (GamePlay* gp = GamePlay::instance()) gp->takeSecondChance();
}

}  // namespace varnel
