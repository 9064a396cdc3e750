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
#include "persistence/game_data_manager.h"
#include "persistence/resume.h"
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
  // With less motion asked for the bee only fades where the bomb was.
  if (PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
    if (auto* img = node().getComponent<plat::Image>()) {
      plat::Ref<plat::Image> r = img->ref<plat::Image>();
      img->color.a = 1;
      engine->tweens().value(&node(), 1.0f, 0.0f, 0.3, [r](float a) {
        if (r) r->color.a = a;
      });
    }
    return;
  }
  if (auto* img = node().getComponent<plat::Image>()) img->color.a = 1;
  engine->tweens().move(&node(), destination, flyTime);
}

// ---- BoomMode ----------------------------------------------------------------------

plat::Node* BoomMode::GetPlaceBoom() const { return placeBoom.get(); }

int BoomMode::CountPlaceBlock() const {
  GamePlay* gp = GamePlay::instance();
  return gp && gp->begun() ? gp->state().placements : restoredPlacements_;
}

void BoomMode::CountPlaceBlock(int value) {
  if (GamePlay* gp = GamePlay::instance(); gp && gp->begun())
    gp->arrange([value](GameState& st) { st.placements = std::max(0, value); });
  else
    restoredPlacements_ = value;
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

namespace {
std::string bombName(Cell c) { return "Block_" + std::to_string(c.row) + "_" + std::to_string(c.col); }
}  // namespace

void BoomMode::IncreaseStepShowBoom() {
  GamePlay* gp = GamePlay::instance();
  if (!gp) return;
  dropDead(booms);
  for (auto& b : booms) {
    BoomDetail* d = b.get();
    auto cell = d ? parseCellName(d->node().name()) : std::nullopt;
    if (!cell) continue;
    if (const Bomb* bomb = gp->state().bombAt({cell->row, cell->col})) {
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
  plat::Node* cell = board ? board->node().findChild(bombName(bomb.cell)) : nullptr;
  plat::Node* object = makeBomb();
  if (!object) return;
  auto* detail = object->getComponent<BoomDetail>();
  if (!detail) {
    scene().destroy(object);
    return;
  }
  if (cell) object->setWorldPosition(cell->worldCentre());
  object->setName(bombName(bomb.cell));
  detail->maxBoomCount = bomb.counter;
  detail->showCount();
  booms.push_back(detail->ref<BoomDetail>());
}

void BoomMode::showBombs() {
  ClearAllBoom();
  GamePlay* gp = GamePlay::instance();
  if (!gp) return;
  for (const Bomb& b : gp->state().bombs) showBomb(b);
}

std::vector<Bomb> BoomMode::restoredBombs(const BoardModel& board) const {
  std::vector<BombRecord> records;
  for (const auto& b : booms)
    if (BoomDetail* d = b.get()) records.push_back({0, 0, d->maxBoomCount, d->node().name()});
  RestoredBombs read = varnel::restoredBombs(records, board);
  for (const std::string& line : read.errors) plat::Log::error(line);
  return std::move(read.bombs);
}

plat::Node* BoomMode::makeBomb() {
  plat::Engine* engine = scene().engine();
  plat::Node* parent = placeBoom.get();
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
      if (EffectManager* fx = EffectManager::instance()) fx->BeeFly(d->node().worldPosition());
      scene().destroy(&d->node());
    }
  booms.clear();
  if (board)
    for (const auto& e : ev.emptied) {
      if (plat::Node* cellNode = board->node().findChild(bombName(e.first)))
        if (EffectManager* fx = EffectManager::instance()) fx->OpenBlockBreak(cellNode->worldCentre());
      board->releaseCell(e.first);
    }
  if (GamePlay* gp = GamePlay::instance()) gp->ShowScreenGameOver();
}

void BoomMode::playBeeText() {
  plat::Node* text = beeTextAnimation.get();
  plat::Engine* engine = scene().engine();
  if (!text || !engine) return;
  engine->tweens().stopAll(text, false);
  // In the banner's lane, in place of any other banner; with less motion
  // asked for it only appears.
  const bool still = PlaySettings::on(scene(), PlaySettings::kReduceMotion);
  text->setLocalScale({1, 1, 1});
  if (BlockManager* board = BlockManager::instance()) showBanner(text, board->node(), still);
  text->setActive(true);
  if (!still) {
    text->setLocalScale({0.2f, 0.2f, 1});
    engine->tweens().scale(text, {1, 1, 1}, 0.4);
  }
  cancelInvoke("HideBeeText");
  invoke("HideBeeText", 1.6, [r = beeTextAnimation] {
    if (plat::Node* n = r.get()) n->setActive(false);
  });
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
  restoredPlacements_ = 0;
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
  if (GamePlay* gp = GamePlay::instance()) gp->takeSecondChance();
}

BoomState BoomMode::boomState() const {
  BoomState s;
  s.countPlaceBlock = CountPlaceBlock();
  GamePlay* gp = GamePlay::instance();
  if (gp && gp->begun()) {
    for (const Bomb& b : gp->state().bombs) {
      plat::Vec3 at{};
      for (const auto& r : booms)
        if (BoomDetail* d = r.get(); d && d->node().name() == bombName(b.cell)) at = d->node().worldPosition();
      s.bombs.push_back({at.x, at.y, b.counter, bombName(b.cell)});
    }
    return s;
  }
  for (const auto& b : booms)
    if (BoomDetail* d = b.get()) {
      const plat::Vec3 at = d->node().worldPosition();
      s.bombs.push_back({at.x, at.y, d->maxBoomCount, d->node().name()});
    }
  return s;
}

void BoomMode::restoreBoomState(const BoomState& state) {
  if (GamePlay* gp = GamePlay::instance(); gp && gp->begun()) {
    // Bombs set on a game under way are the game's: the state takes them.
    gp->arrange([&](GameState& st) {
      st.placements = std::max(0, state.countPlaceBlock);
      for (const BombRecord& r : state.bombs)
        if (auto cell = parseCellName(r.name); cell && st.board.hasCell(cell->row, cell->col))
          st.bombs.push_back({{cell->row, cell->col}, r.counter});
    });
    showBombs();
    return;
  }
  restoredPlacements_ = state.countPlaceBlock;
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
  if (GamePlay* gp = GamePlay::instance(); gp && gp->begun()) gp->arrange([](GameState& st) { st.bombs.clear(); });
  ClearAllBoom();
  restoreBoomState(state);
}

}  // namespace varnel
