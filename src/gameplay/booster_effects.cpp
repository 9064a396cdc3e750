// The cell boosters of the gameplay controller: bomb, row clear and column clear.
#include <cmath>
#include <vector>

#include "board/block_manager.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui_image.h"
#include "modes/boom_mode.h"
#include "presentation/effect_manager.h"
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

void GamePlay::emptyCell(int row, int col, plat::Color tint, bool breakEffect) {
  BlockManager* board = BlockManager::instance();
  BlockData* d = board ? board->findBlock(row, col) : nullptr;
  if (!d) return;
  if (breakEffect && d->isFilled) breakAt(d->block.get());
  // A bomb on the cell goes with it, and the cell is no place for a new one.
  if (BoomMode* boom = boomMode.get())
    if (plat::Image* shown = d->block.get()) {
      boom->RemoveBlock(&shown->node());
      boom->DestroyBoom(shown->node().name());
    }
  d->isFilled = false;
  d->sprite.clear();
  if (plat::Image* img = d->block.get()) {
    img->color = tint;
    img->sprite.clear();
  }
  if (auto* data = GameDataManager::instance()) {
    data->createBlockElement(row, col, 0);
    data->removeBombNode(row, col);
  }
}

plat::Sequence GamePlay::bombDamage(plat::Ref<plat::Node> cell) {
  plat::Node* target = cell.get();
  if (!target) co_return;
  auto* img = target->getComponent<plat::Image>();
  const auto [row, col] = cellOf(target);
  BlockManager* board = BlockManager::instance();
  const BlockData* d = board && row != -1 && col != -1 ? board->findBlock(row, col) : nullptr;
  // Nothing to break: the bomb stays in its stock.
  if ((img && img->color.a == 0) || (d && !d->isFilled)) co_return;
  const int round = gameRound_;
  ++pendingMoves_;
  const plat::Vec3 at = target->worldCentre();
  std::string shown = img ? img->sprite : std::string();
  if (d) {
    if (plat::Node* hammer = hammerBreakBlock.get()) {
      const plat::Vec3 cellAt = target->worldPosition();
      hammer->setWorldPosition({cellAt.x + 0.1f, cellAt.y, hammer->worldPosition().z});
      hammer->setActive(true);
      // Drops onto the cell from a little above it.
      if (plat::Engine* engine = scene().engine()) {
        hammer->setLocalScale({1.6f, 1.6f, 1});
        engine->tweens().scale(hammer, {1, 1, 1}, 0.18);
      }
    }
    co_await plat::Wait{0.2};
    if (plat::Node* hammer = hammerBreakBlock.get()) hammer->setActive(false);
    if (gameRound_ != round) co_return;
    emptyCell(row, col, blockColor, false);
    playSfx(scene(), "SFX_Boomb");
    CheckForRestObjectPlacing();
  }
  if (BoosterManager* boosters = BoosterManager::instance()) boosters->UpdateBoom(1);
  if (EffectManager* fx = EffectManager::instance())
    if (plat::Node* effect = fx->OpenBlockBreak(at))
      if (auto* look = effect->getComponent<ChangeEffectModeGame>(); look && !shown.empty()) look->SetTexture(shown);
  startSequence(SaveBoardDataAfter({}, 0.2));
}

plat::Sequence GamePlay::ClearRow(plat::Ref<plat::Node> cell) { return ClearLine(std::move(cell), true, true); }

plat::Sequence GamePlay::ClearColumn(plat::Ref<plat::Node> cell) { return ClearLine(std::move(cell), false, true); }

plat::Sequence GamePlay::ClearLine(plat::Ref<plat::Node> cell, bool row, bool booster) {
  const int round = gameRound_;
  if (booster) ++pendingMoves_;
  co_await plat::Wait{0.01};
  const auto [r, c] = cellOf(cell.get());
  BlockManager* board = BlockManager::instance();
  if (r != -1 && c != -1 && board) {
    // The sweep starts at the line's first cell (column 0 or row 0 where the
    // board has one) and runs along it.
    std::vector<std::pair<int, int>> line;
    for (const BlockData& d : board->BlockList)
      if (row ? d.rowId == r : d.columnId == c) line.push_back({d.rowId, d.columnId});
    plat::Engine* engine = scene().engine();
    const BlockData* first = row ? board->findBlock(r, 0) : board->findBlock(0, c);
    if (!first && !line.empty()) first = board->findBlock(line.front().first, line.front().second);
    if (engine && first && first->block && engine->resources().has("UIScreens/ClearRow")) {
      if (plat::Node* sweep = engine->resources().instantiate("UIScreens/ClearRow", scene(), board->node().parent())) {
        sweep->setWorldPosition(first->block->node().worldPosition());
        // Along the line: flat for a row and straight down for a column on
        // the square boards, slanted for the hexagon's columns.
        float angle = row ? 0.0f : -90.0f;
        const BlockData* last = line.empty() ? nullptr : board->findBlock(line.back().first, line.back().second);
        if (last && last != first && last->block) {
          const plat::Vec3 a = first->block->node().worldPosition(), b = last->block->node().worldPosition();
          angle = float(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265358979323846);
        }
        sweep->setLocalRotationZ(angle);
        sweep->setActive(true);
        scene().destroy(sweep, 3.0);
      }
    }
    for (auto [lr, lc] : line) {
      if (!row) plat::Log::debug("Destroy Block ");
      emptyCell(lr, lc, plat::Color::clear(), true);
      co_await plat::Wait{0.05};
      if (gameRound_ != round) co_return;
    }
    if (!line.empty()) playSfx(scene(), "SFX_DestroySingleLine");
  }
  CheckForRestObjectPlacing();
  // The full bar's lines are recorded together, once they have all gone.
  if (!booster) co_return;
  if (BoosterManager* boosters = BoosterManager::instance()) {
    if (row)
      boosters->UpdateClearRow(1);
    else
      boosters->UpdateClearColumn(1);
  }
  startSequence(SaveBoardDataAfter({}, 0.2));
}

}  // namespace varnel
