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
#include "gameplay/showing.h"
#include "modes/boom_mode.h"
#include "persistence/game_data_manager.h"
#include "presentation/effect_manager.h"
#include "presentation/play_settings.h"
#include "presentation/sfx.h"
#include "rewards/booster_manager.h"

namespace varnel {

namespace {

// Does nothing without a picture or an effect manager. The effect takes over the block's sprite,
// so call this while the sprite is still set.
void breakAt(plat::Image* shown) {
  EffectManager* fx = EffectManager::instance();
  if (!shown || !fx) return;
  if (plat::Node* effect = fx->OpenBlockBreak(shown->node().worldCentre()))
    if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(shown->sprite);
}

}  // namespace

plat::Sequence GamePlay::ShowCellBooster(Showing* show, Move move, MoveEvents) {
  BlockManager* board = BlockManager::instance();
  plat::Node* target = board ? board->cellNode({move.row, move.col}) : nullptr;
  if (move.booster == CellBooster::Bomb) {
    auto* img = target ? target->getComponent<plat::Image>() : nullptr;
    // Position and sprite are copied before the wait below, so the break effect at the end uses
    // what the cell showed at the start.
    const plat::Vec3 at = target ? target->worldCentre() : plat::Vec3{};
    const std::string shown = img ? img->sprite : std::string();
    if (plat::Node* hammer = hammerBreakBlock.get(); hammer && target) {
      const plat::Vec3 cellAt = target->worldPosition();
      hammer->setWorldPosition({cellAt.x + 0.1f, cellAt.y, hammer->worldPosition().z});
      hammer->setActive(true);
      // However the showing ends, the hammer is put away with it.
      show->atEnd([h = hammerBreakBlock] {
        // The handle is captured, not the node pointer, and asked again when the showing ends.
        if (plat::Node* n = h.get()) n->setActive(false);
      });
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
    if (BoomMode* boom = boomMode.get()) boom->DestroyBoom({move.row, move.col});
    show->releaseAll();
    playSfx(scene(), "SFX_Boomb");
    CheckForRestObjectPlacing();
    if (EffectManager* fx = EffectManager::instance())
      if (plat::Node* effect = fx->OpenBlockBreak(at))
        if (auto* look = effect->getComponent<ChangeEffectModeGame>(); look && !shown.empty()) look->SetTexture(shown);
  } else {
    std::vector<Cell> line;
    // Takes only cells the board has, in the order it lists them, which is also the order
    // SweepLine clears them in. A booster that is neither Bomb nor Row is treated as a column.
    for (Cell x : setup().emptyBoard.cells())
      if (move.booster == CellBooster::Row ? x.row == move.row : x.col == move.col) line.push_back(x);
    co_await plat::Wait{0.01};
    co_await show->run(SweepLine(show, line, move.booster == CellBooster::Row));
    CheckForRestObjectPlacing();
  }
  // Both branches end here. For a line of 8 cells the waits add up to 0.01 + 8 * 0.05 + 0.2 =
  // 0.61, for a bomb to 0.4.
  co_await plat::Wait{0.2};
}

// line is taken by value because the coroutine uses it across waits, when a caller's vector could
// be gone.
plat::Sequence GamePlay::SweepLine(Showing* show, std::vector<Cell> line, bool row) {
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
      // Two different cells give the real direction: from (0, 0) to (0, -7) the angle is -90, to
      // (2, -2) it is -45. A line of one cell keeps the preset angle, since equal points would
      // give 0 even for a column.
      if (last && last != first && last->block) {
        const plat::Vec3 a = first->block->node().worldPosition(), b = last->block->node().worldPosition();
        angle = float(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265358979323846);
      }
      sweep->setLocalRotationZ(angle);
      sweep->setActive(true);
      scene().destroy(sweep, 3.0);
      show->own(sweep);
    }
  }
  for (Cell c : line) {
    if (!row) plat::Log::debug("Destroy Block ");
    // Looked up on each pass because the board may be gone after a wait; the sweep then ends
    // without its sound.
    BlockManager* live = BlockManager::instance();
    if (!live) co_return;
    if (BlockData* d = live->findBlock(c.row, c.col)) {
      plat::Image* img = d->block.get();
      // A block with no sprite or a fully transparent one gets no break effect, but DestroyBoom is
      // still called for its cell.
      if (img && !img->sprite.empty() && img->color.a > 0) breakAt(img);
      if (BoomMode* boom = boomMode.get()) boom->DestroyBoom(c);
    }
    // Stands outside the test above, so cells without block data are released too, and comes after
    // breakAt has read the sprite.
    show->release(c);
    co_await plat::Wait{0.05};
  }
  playSfx(scene(), "SFX_DestroySingleLine");
}

}  // namespace varnel
