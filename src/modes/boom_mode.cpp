#include "modes/boom_mode.h"

#include <algorithm>
#include <cmath>

#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "presentation/effect_manager.h"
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
  if (plat::Text* t = txt_boom.get()) t->text = std::to_string(maxBoomCount);
}

void BoomDetail::lateUpdate() {
  BlockManager* board = BlockManager::instance();
  plat::Node* parent = node().parent();
  if (!board || !parent) return;
  plat::Node* cell = board->node().findChild(node().name());
  if (!cell) return;
  const plat::Vec2 own = node().rectSize();
  const plat::Vec2 parentScale = parent->worldScale();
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
  node().setLocalScale({destination.x >= 40 ? -x : x, s.y, s.z});
  plat::Engine* engine = scene().engine();
  if (!engine) return;
  engine->tweens().stopAll(&node(), false);
  engine->tweens().move(&node(), destination, flyTime);
}

// ---- BoomMode ----------------------------------------------------------------------

plat::Node* BoomMode::GetPlaceBoom() const { return placeBoom.get(); }

void BoomMode::AddBlock(plat::Node* cell) {
  if (cell) blocksPlaceInBoard.push_back(cell->ref());
}

void BoomMode::RemoveBlock(plat::Node* cell) {
  auto it = std::find_if(blocksPlaceInBoard.begin(), blocksPlaceInBoard.end(),
                         [cell](const plat::Ref<plat::Node>& r) { return r.get() == cell; });
  if (it != blocksPlaceInBoard.end()) blocksPlaceInBoard.erase(it);
}

void BoomMode::DestroyBoom(const std::string& nameBlock) {
  std::erase_if(booms, [&](const plat::Ref<BoomDetail>& b) {
    BoomDetail* d = b.get();
    if (!d) return false;
    if (d->node().name() != nameBlock) return false;
    scene().destroy(&d->node());
    return true;
  });
}

void BoomMode::IncreaseStepShowBoom() {
  ++countPlaceBlock;
  // The dropped piece still holds its slot: this only rewrites the tray's names.
  if (BlockTrayManager* tray = BlockTrayManager::instance()) tray->OnPlacingBlock();
  dropDead(booms);
  for (auto& b : booms)
    if (BoomDetail* d = b.get()) d->DownBoomCount();
}

void BoomMode::CheckPlaceBoom() {
  if (countPlaceBlock < MaxCountPlaceBlock) return;
  countPlaceBlock = 0;
  PlaceBoomInBoard();
}

plat::Node* BoomMode::makeBomb() {
  plat::Engine* engine = scene().engine();
  plat::Node* parent = placeBoom.get();
  if (!engine || !parent || !engine->resources().has(beeTemplate)) return nullptr;
  plat::Node* bomb = engine->resources().instantiate(beeTemplate, scene(), parent);
  if (bomb) bomb->setActive(true);
  return bomb;
}

void BoomMode::PlaceBoomInBoard() {
  // Every cell filled since the start or the resume may have been cleared
  // again: then there is nowhere to put this bomb, and it is skipped.
  std::erase_if(blocksPlaceInBoard, [](const plat::Ref<plat::Node>& r) { return !r; });
  const int n = int(blocksPlaceInBoard.size());
  if (n == 0) return;
  int a = plat::Random::range(0, n);
  plat::Node* bomb = makeBomb();
  if (!bomb) return;
  auto* detail = bomb->getComponent<BoomDetail>();
  if (!detail) {
    scene().destroy(bomb);
    return;
  }
  auto put = [&](int index) {
    plat::Node* cell = blocksPlaceInBoard[size_t(index)].get();
    bomb->setWorldPosition(cell->worldCentre());
    bomb->setName(cell->name());
  };
  put(a);
  // One redraw when the cell already has a bomb; the new cell is not checked again.
  for (auto& b : booms)
    if (BoomDetail* other = b.get(); other && other->node().name() == bomb->name()) {
      a = plat::Random::range(0, n);
      put(a);
      break;
    }
  booms.push_back(detail->ref<BoomDetail>());
}

void BoomMode::Explosion() {
  dropDead(booms);
  for (auto& b : booms) {
    BoomDetail* d = b.get();
    if (!d || !d->Explosion()) continue;
    plat::Node* first = &d->node();
    playSfx(scene(), "SFX_Boomb");
    CreateBeeFly();
    if (!first->isDestroyed()) scene().destroy(first);
    if (GamePlay* gp = GamePlay::instance()) gp->ShowScreenGameOver();
    return;
  }
}

void BoomMode::playBeeText() {
  plat::Node* text = beeTextAnimation.get();
  plat::Engine* engine = scene().engine();
  if (!text || !engine) return;
  text->setActive(true);
  text->setLocalScale({0.2f, 0.2f, 1});
  engine->tweens().stopAll(text, false);
  engine->tweens().scale(text, {1, 1, 1}, 0.4);
  cancelInvoke("HideBeeText");
  invoke("HideBeeText", 1.6, [r = beeTextAnimation] {
    if (plat::Node* n = r.get()) n->setActive(false);
  });
}

void BoomMode::CreateBeeFly() {
  if (!booms.empty()) playBeeText();
  BlockManager* board = BlockManager::instance();
  auto* data = GameDataManager::instance();
  // Destroying bombs must not change the list being walked.
  const std::vector<plat::Ref<BoomDetail>> walk = booms;
  for (const auto& b : walk) {
    BoomDetail* d = b.get();
    if (!d) continue;
    const std::string name = d->node().name();
    const plat::Vec3 at = d->node().worldPosition();
    if (EffectManager* fx = EffectManager::instance()) fx->BeeFly(at);
    scene().destroy(&d->node());
    plat::Node* cellNode = board ? board->node().findChild(name) : nullptr;
    if (!cellNode) continue;
    RemoveBlock(cellNode);
    auto cell = parseCellName(name);
    BlockData* rec = cell ? board->findBlock(cell->row, cell->col) : nullptr;
    if (!rec) continue;
    rec->isFilled = false;
    rec->sprite.clear();
    if (plat::Image* img = rec->block.get()) {
      img->sprite.clear();
      img->color = plat::Color::clear();
    }
    if (EffectManager* fx = EffectManager::instance()) fx->OpenBlockBreak(cellNode->worldCentre());
    if (data) data->createBlockElement(rec->rowId, rec->columnId, 0);
  }
}

BoomDetail* BoomMode::CreateBee(plat::Vec3 position) {
  plat::Node* bomb = makeBomb();
  if (!bomb) return nullptr;
  bomb->setWorldPosition(position);
  return bomb->getComponent<BoomDetail>();
}

void BoomMode::ClearAllBoom() {
  for (auto& b : booms)
    if (BoomDetail* d = b.get()) scene().destroy(&d->node());
  booms.clear();
}

void BoomMode::Reset() {
  countPlaceBlock = 0;
  ClearAllBoom();
  endBang();
}

void BoomMode::onDestroy() { endBang(); }

void BoomMode::endBang() {
  cancelInvoke("HideBeeText");
  if (plat::Node* text = beeTextAnimation.get()) text->setActive(false);
  if (EffectManager* fx = EffectManager::instance()) fx->CallBackBees();
}

void BoomMode::ResetBoomMode() {
  countPlaceBlock = 0;
  if (BlockManager* board = BlockManager::instance()) board->DestroyBlockSecondChance();
}

BoomState BoomMode::boomState() const {
  BoomState s;
  s.countPlaceBlock = countPlaceBlock;
  for (const auto& b : booms)
    if (BoomDetail* d = b.get()) {
      const plat::Vec3 at = d->node().worldPosition();
      s.bombs.push_back({at.x, at.y, d->maxBoomCount, d->node().name()});
    }
  return s;
}

void BoomMode::restoreBoomState(const BoomState& state) {
  countPlaceBlock = state.countPlaceBlock;
  for (const BombRecord& r : state.bombs) {
    BoomDetail* d = CreateBee({r.x, r.y, 0});
    if (!d) {
      plat::Log::error("No bomb template " + beeTemplate + "; the stored bomb on " + r.name + " is lost");
      continue;
    }
    d->maxBoomCount = r.counter;
    d->node().setName(r.name);
    d->showCount();
    booms.push_back(d->ref<BoomDetail>());
  }
}

void BoomMode::replaceBoomState(const BoomState& state) {
  ClearAllBoom();
  restoreBoomState(state);
  // A cell the undo emptied is no place for a bomb.
  std::erase_if(blocksPlaceInBoard, [](const plat::Ref<plat::Node>& r) {
    plat::Node* n = r.get();
    auto* img = n ? n->getComponent<plat::Image>() : nullptr;
    return !img || img->sprite.empty();
  });
}

}  // namespace varnel
