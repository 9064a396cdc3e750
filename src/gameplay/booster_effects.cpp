// The cell boosters of the gameplay controller: bomb, row clear and column clear.
#include <cmath>
#include <vector>

#include "board/block_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"
#include "persistence/game_data_manager.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/sfx.h"
#include "rewards/booster_manager.h"
#include "shell/extention_methods.h"

namespace varnel {

namespace {

// The (row, column) a cell object's name gives, or -1s.
std::pair<int, int> cellOf(const plat::Node* cell) {
  if (!cell) return {-1, -1};
  auto parts = ExtentionMethods::Split(cell->name(), '_');
  if (parts.size() <= 2) return {-1, -1};
  return {ExtentionMethods::TryParseInt(parts[1], -1), ExtentionMethods::TryParseInt(parts[2], -1)};
}

void breakAt(plat::Image* shown) {
  EffectManager* fx = EffectManager::instance();
  if (!shown || !fx) return;
  if (plat::Node* effect = fx->OpenBlockBreak(shown->node().worldCentre()))
    if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(shown->sprite);
}

}  // namespace

bool GamePlay::useCellBooster(CellBooster kind, int row, int col) {
  if (!begun_) return false;
  StepResult r = useBooster(setup_, state_, kind, row, col);
  if (!r.events.accepted) return false;
  MoveEvents ev = r.events;
  std::vector<Cell> held;
  if (kind == CellBooster::Bomb) {
    held.push_back({row, col});
  } else {
    for (Cell c : state_.board.cells())
      if (kind == CellBooster::Row ? c.row == row : c.col == col) held.push_back(c);
  }
  // The move and the booster it costs are written together: the store's
  // flush below takes both.
  commit(r, held, false);
  if (BoosterManager* boosters = BoosterManager::instance()) {
    if (kind == CellBooster::Bomb) boosters->UpdateBoom(1);
    if (kind == CellBooster::Row) boosters->UpdateClearRow(1);
    if (kind == CellBooster::Column) boosters->UpdateClearColumn(1);
  }
  flushStore();
  BlockManager* board = BlockManager::instance();
  plat::Node* cell =
      board ? board->node().findChild("Block_" + std::to_string(row) + "_" + std::to_string(col)) : nullptr;
  ++pendingMoves_;
  startSequence(ShowCellBooster(kind, cell ? cell->ref() : plat::Ref<plat::Node>{}, ev));
  return true;
}

plat::Sequence GamePlay::ShowCellBooster(CellBooster kind, plat::Ref<plat::Node> cell, MoveEvents ev) {
  const int round = gameRound_;
  BlockManager* board = BlockManager::instance();
  plat::Node* target = cell.get();
  if (kind == CellBooster::Bomb) {
    auto* img = target ? target->getComponent<plat::Image>() : nullptr;
    const plat::Vec3 at = target ? target->worldCentre() : plat::Vec3{};
    const std::string shown = img ? img->sprite : std::string();
    if (plat::Node* hammer = hammerBreakBlock.get(); hammer && target) {
      const plat::Vec3 cellAt = target->worldPosition();
      hammer->setWorldPosition({cellAt.x + 0.1f, cellAt.y, hammer->worldPosition().z});
      hammer->setActive(true);
      // Drops onto the cell from a little above it.
      if (plat::Engine* engine = scene().engine(); engine && !PlaySettings::on(scene(), PlaySettings::kReduceMotion)) {
        hammer->setLocalScale({1.6f, 1.6f, 1});
        engine->tweens().scale(hammer, {1, 1, 1}, 0.18);
      } else {
        hammer->setLocalScale({1, 1, 1});
      }
    }
    co_await plat::Wait{0.2};
    if (plat::Node* hammer = hammerBreakBlock.get()) hammer->setActive(false);
    if (gameRound_ != round) co_return;
    if (target)
      if (BoomMode* boom = boomMode.get()) boom->DestroyBoom(target->name());
    for (const auto& e : ev.emptied)
      if (board) board->releaseCell(e.first);
    playSfx(scene(), "SFX_Boomb");
    CheckForRestObjectPlacing();
    if (EffectManager* fx = EffectManager::instance())
      if (plat::Node* effect = fx->OpenBlockBreak(at))
        if (auto* look = effect->getComponent<ChangeEffectModeGame>(); look && !shown.empty()) look->SetTexture(shown);
  } else {
    std::vector<Cell> line;
    const auto [r, c] = cellOf(target);
    for (Cell x : state_.board.cells())
      if (kind == CellBooster::Row ? x.row == r : x.col == c) line.push_back(x);
    co_await plat::Wait{0.01};
    if (gameRound_ != round) co_return;
    co_await startSequence(SweepLine(line, kind == CellBooster::Row));
    if (gameRound_ != round) co_return;
    CheckForRestObjectPlacing();
  }
  startSequence(SaveBoardDataAfter({}, 0.2));
}

plat::Sequence GamePlay::bombDamage(plat::Ref<plat::Node> cell) {
  const auto [row, col] = cellOf(cell.get());
  useCellBooster(CellBooster::Bomb, row, col);
  co_return;
}

plat::Sequence GamePlay::ClearRow(plat::Ref<plat::Node> cell) {
  const auto [row, col] = cellOf(cell.get());
  useCellBooster(CellBooster::Row, row, col);
  co_return;
}

plat::Sequence GamePlay::ClearColumn(plat::Ref<plat::Node> cell) {
  const auto [row, col] = cellOf(cell.get());
  useCellBooster(CellBooster::Column, row, col);
  co_return;
}

plat::Sequence GamePlay::SweepLine(std::vector<Cell> line, bool row) {
  const int round = gameRound_;
  BlockManager* board = BlockManager::instance();
  if (!board || line.empty()) co_return;
  // The sweep starts at the line's first cell and runs along it.
  plat::Engine* engine = scene().engine();
  const BlockData* first = board->findBlock(line.front().row, line.front().col);
  if (engine && first && first->block && engine->resources().has("UIScreens/ClearRow")) {
    if (plat::Node* sweep = engine->resources().instantiate("UIScreens/ClearRow", scene(), board->node().parent())) {
      sweep->setWorldPosition(first->block->node().worldPosition());
      // Along the line: flat for a row and straight down for a column on
      // the square boards, slanted for the hexagon's columns.
      float angle = row ? 0.0f : -90.0f;
      const BlockData* last = board->findBlock(line.back().row, line.back().col);
      if (last && last != first && last->block) {
        const plat::Vec3 a = first->block->node().worldPosition(), b = last->block->node().worldPosition();
        angle = float(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265358979323846);
      }
      sweep->setLocalRotationZ(angle);
      sweep->setActive(true);
      scene().destroy(sweep, 3.0);
    }
  }
  for (Cell c : line) {
    if (!row) plat::Log::debug("Destroy Block ");
    BlockManager* live = BlockManager::instance();
    if (!live) co_return;
    if (BlockData* d = live->findBlock(c.row, c.col)) {
      plat::Image* img = d->block.get();
      if (img && !img->sprite.empty() && img->color.a > 0) breakAt(img);
      if (BoomMode* boom = boomMode.get(); boom && img) boom->DestroyBoom(img->node().name());
    }
    live->releaseCell(c);
    co_await plat::Wait{0.05};
    if (gameRound_ != round) co_return;
  }
  playSfx(scene(), "SFX_DestroySingleLine");
}

}  // namespace varnel
