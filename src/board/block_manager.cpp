/*
 * Keeps a record for each board cell and paints the cell images from it, along with the line
 * preview, the drop motions and the falling columns. Once a game has begun its state is the truth:
 * syncRecords copies it into the records and showBoard paints them, so the records must be synced
 * before painting. showBoard skips a cell while its hold count is above 0, which leaves an
 * animation free to paint it. The records point at images under this node and are rebuilt when the
 * board's kind is set or the board is reset.
 */
#include "board/block_manager.h"

#include <algorithm>

#include "board/block_tray_manager.h"
#include "engine/ease.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "modes/boom_mode.h"
#include "presentation/effect_manager.h"
#include "presentation/theme_manager.h"
#include "rules/rules.h"
#include "rules/xml_input.h"

namespace varnel {

namespace {
plat::Ref<BlockManager> g_instance;
}  // namespace

bool darkThemeOn(plat::Scene& scene) {
  if (ThemeManager* theme = ThemeManager::instance()) return theme->isDarkTheme;
  if (!scene.engine()) return true;
  // The stored number runs opposite to its key: 0, also the default, means dark.
  return scene.engine()->prefs().getInt("isDarkTheme", 0) == 0;
}

BlockManager* BlockManager::instance() { return g_instance.get(); }

void BlockManager::awake() {
  // The first manager to wake is the instance; a later one leaves it alone.
  if (!g_instance) g_instance = ref<BlockManager>();
  // Takes the theme's colour onto the empty-cell backgrounds too.
  OnThemeChangedEvent(darkThemeOn(scene()));
  // Comes after the theme call because it paints the cells with blockColor, which that call sets.
  InitializeBlocks();
}

void BlockManager::onEnable() {
  plat::Ref<BlockManager> self = ref<BlockManager>();
  themeSubscription_ = ThemeManager::OnThemeChangedEvent.add([self](bool dark) {
    if (BlockManager* b = self.get()) b->OnThemeChangedEvent(dark);
  });
}

void BlockManager::onDisable() { ThemeManager::OnThemeChangedEvent.remove(themeSubscription_); }

void BlockManager::onDestroy() {
  // A second manager going away must not clear the first one's place.
  if (g_instance.get() == this) g_instance.reset();
}

void BlockManager::setKind(BoardKind kind) {
  kind_ = kind;
  const BoardModel shape = boardShape(kind);
  TotalRows = shape.rows();
  TotalColumns = shape.cols();
  // Needs kind_ and TotalColumns set already: it reads both for the cells and their numbers.
  InitializeBlocks();
}

std::optional<Cell> BlockManager::cellOf(const plat::Node* n) const {
  if (!n || n->parent() != &node()) return std::nullopt;
  const auto* c = n->getComponent<BoardCell>();
  return c ? std::optional<Cell>(c->cell) : std::nullopt;
}

plat::Node* BlockManager::cellNode(Cell c) const {
  const BlockData* d = findBlock(c.row, c.col);
  return d && d->block ? &d->block->node() : nullptr;
}

// The pointer goes into BlockList and is dead once InitializeBlocks refills it, so it must not be
// kept across a rebuild.
BlockData* BlockManager::findBlock(int row, int col) {
  for (BlockData& b : BlockList)
    if (b.rowId == row && b.columnId == col) return &b;
  return nullptr;
}

const BlockData* BlockManager::findBlock(int row, int col) const {
  for (const BlockData& b : BlockList)
    if (b.rowId == row && b.columnId == col) return &b;
  return nullptr;
}

BoardModel BlockManager::model() const {
  // Before a game begins there is no state to ask, so the board is rebuilt from the records and
  // their sprite names.
  if (GamePlay* gp = GamePlay::instance(); gp && gp->begun()) return gp->state().board;
  std::vector<Cell> cells;
  cells.reserve(BlockList.size());
  for (const BlockData& b : BlockList) cells.push_back({b.rowId, b.columnId});
  BoardModel m = BoardModel::fromCells(TotalRows, TotalColumns, cells, isHex());
  for (const BlockData& b : BlockList)
    if (b.isFilled) m.fill(b.rowId, b.columnId, gemIdFromSpriteName(b.sprite));
  return m;
}

void BlockManager::InitializeBlocks() {
  BlockList.clear();
  // The objects below the board that are cells of its shape, in row order.
  const BoardModel shape = boardShape(kind_);
  // Filing the children by grid index lets them stand in any order below the board; the records
  // still follow the shape's order.
  std::vector<plat::Image*> byCell(size_t(GridBits::kBits), nullptr);
  for (plat::Node* child : node().children())
    if (const auto* c = child->getComponent<BoardCell>(); c && shape.hasCell(c->cell.row, c->cell.col))
      byCell[size_t(GridBits::index(c->cell.row, c->cell.col))] = child->getComponent<plat::Image>();
  for (Cell c : shape.cells()) {
    plat::Image* img = byCell[size_t(GridBits::index(c.row, c.col))];
    // A shape cell without an image gets no record, so findBlock returns null for it.
    if (!img) continue;
    img->color = blockColor;
    img->sprite.clear();
    // Cells are numbered along the rows: with 8 columns, row 2, column 3 is 2 * 8 + 3 = 19.
    BlockList.emplace_back(c.row * TotalColumns + c.col, c.row, c.col, false, img->ref<plat::Image>(), "");
  }
}

bool BlockManager::ProcessUndo() {
  GamePlay* gp = GamePlay::instance();
  return gp && gp->undoMove();
}

void BlockManager::syncRecords(const BoardModel& board) {
  for (BlockData& d : BlockList) {
    const int gem = board.gemAt(d.rowId, d.columnId);
    d.isFilled = board.isFilled(d.rowId, d.columnId);
    // Gems 1 to 6 map to entries 0 to 5, so gem 3 takes GemSprites[2]. A filled cell with any
    // other gem stays filled but has no sprite name.
    d.sprite = d.isFilled && gem >= 1 && gem <= 6 ? GemSprites[size_t(gem - 1)] : std::string();
  }
}

void BlockManager::showPicture(BlockData& d) {
  plat::Image* img = d.block.get();
  if (!img) return;
  if (d.isFilled) {
    img->sprite = d.sprite;
    img->color = plat::Color::white();
  } else {
    // A new board's cells wear the theme's empty colour; once a cell has
    // shown a gem or the hint it is see-through, its slot underneath giving
    // the same look, and the end's fade passes it by.
    img->sprite.clear();
    if (img->color != blockColor) img->color = plat::Color{1, 1, 1, 0};
  }
}

void BlockManager::startMotion(Cell c, CellMotion kind) {
  const BlockData* d = findBlock(c.row, c.col);
  plat::Image* img = d ? d->block.get() : nullptr;
  if (!img) return;
  // One motion per cell: a new one replaces the old and starts from 0, as motionScale reads the
  // first match only.
  std::erase_if(motions_, [&](const Motion& m) { return m.cell.get() == &img->node(); });
  motions_.push_back({img->node().ref(), kind, 0});
}

float BlockManager::motionCurve(CellMotion kind, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Starts at 0.4, overshoots 1 a little through OutBack and ends at 1.
  if (kind == CellMotion::Return) return 0.4f + 0.6f * plat::applyEase(plat::Ease::OutBack, t);
  // From a little small up to the peak in the first third, easing out, then
  // back down to rest.
  constexpr float kRise = 0.35f;
  if (t < kRise) return kSettleFrom + (kSettlePeak - kSettleFrom) * plat::applyEase(plat::Ease::OutQuad, t / kRise);
  // Starts at kSettlePeak, where the rise ended, so the two parts join without a jump, and reaches
  // 1 at t = 1.
  return 1 + (kSettlePeak - 1) * (1 - plat::applyEase(plat::Ease::InOutQuad, (t - kRise) / (1 - kRise)));
}

float BlockManager::motionScale(const plat::Node& cell) const {
  for (const Motion& m : motions_)
    if (m.cell.get() == &cell) {
      const float seconds = m.kind == CellMotion::Settle ? kSettleSeconds : kReturnSeconds;
      // A motion past its time but not yet erased by update counts as at rest.
      return m.elapsed >= seconds ? 1.0f : motionCurve(m.kind, m.elapsed / seconds);
    }
  return 1.0f;
}

void BlockManager::update() {
  if (motions_.empty()) return;
  const float dt = float(scene().deltaTime());
  for (Motion& m : motions_) m.elapsed += dt;
  std::erase_if(motions_, [](const Motion& m) {
    const float seconds = m.kind == CellMotion::Settle ? kSettleSeconds : kReturnSeconds;
    return !m.cell.get() || m.elapsed >= seconds;
  });
}

void BlockManager::showBoard() {
  stopMotions();
  for (BlockData& d : BlockList)
    if (!held({d.rowId, d.columnId})) showPicture(d);
}

void BlockManager::holdCell(Cell c) {
  if (!GridBits::inGrid(c.row, c.col)) return;
  std::uint8_t& h = holds_[size_t(GridBits::index(c.row, c.col))];
  // Holds are counted, so two animations may hold one cell and it stays held until both release
  // it. The count stops at 255, since one more would wrap to 0 and free the cell.
  if (h < 255) ++h;
}

void BlockManager::releaseCell(Cell c) {
  if (!GridBits::inGrid(c.row, c.col)) return;
  std::uint8_t& h = holds_[size_t(GridBits::index(c.row, c.col))];
  if (h > 0) --h;
  // Painting waits for the last hold to go, and takes the record as it is now, not as it was when
  // the cell was held.
  if (h == 0)
    if (BlockData* d = findBlock(c.row, c.col)) {
      showPicture(*d);
      if (plat::Image* img = d->block.get())
        if (plat::Node* overlay = img->node().child(0))
          if (auto* o = overlay->getComponent<plat::Image>()) o->color = plat::Color::clear();
    }
}

void BlockManager::releaseAll() {
  // Counts go to 0 first, or showBoard would skip the held cells.
  holds_.fill(0);
  showBoard();
}

void BlockManager::showCellNow(Cell c) {
  if (GridBits::inGrid(c.row, c.col)) holds_[size_t(GridBits::index(c.row, c.col))] = 0;
  if (BlockData* d = findBlock(c.row, c.col)) showPicture(*d);
}

void BlockManager::showHeldAsEmpty(Cell c) {
  if (!held(c)) return;
  if (BlockData* d = findBlock(c.row, c.col))
    if (plat::Image* img = d->block.get()) {
      img->sprite.clear();
      img->color = plat::Color{1, 1, 1, 0};
    }
}

void BlockManager::ReInitializeBlocks() {
  stopMotions();
  InitializeBlocks();
  holds_.fill(0);
  // Runs after InitializeBlocks, which has just painted the cells in blockColor.
  ClearColorBlock();
}

void BlockManager::ClearColorBlock() {
  for (BlockData& b : BlockList)
    if (auto* img = b.block.get()) img->color = plat::Color::clear();
}

void BlockManager::clearPreview() {
  for (BlockData& d : BlockList)
    if (plat::Image* img = d.block.get())
      if (plat::Node* first = img->node().child(0))
        if (auto* overlay = first->getComponent<plat::Image>()) overlay->color = plat::Color::clear();
}

void BlockManager::CheckCanDestroyBlock() {
  // The state's filled cells and the hint's cells: a cell still showing a
  // swept gem is empty already and counts as such.
  GamePlay* gp = GamePlay::instance();
  const BoardModel board = model();
  // Hint cells count as filled: a line of eight with six filled and two under the hint lights all
  // eight.
  GridBits hint;
  if (gp)
    for (Cell c : gp->hintCells()) hint.set(GridBits::index(c.row, c.col));
  // The game's own lines: a line lit here is one the drop clears.
  const GridBits lit = gp ? fullLineCells(gp->setup().lines, board.filledBits() | hint) : GridBits{};
  for (const BlockData& d : BlockList) {
    plat::Image* img = d.block.get();
    plat::Node* first = img ? img->node().child(0) : nullptr;
    if (auto* overlay = first ? first->getComponent<plat::Image>() : nullptr)
      overlay->color = lit.test(GridBits::index(d.rowId, d.columnId)) ? plat::Color::white() : plat::Color::clear();
  }
}

void BlockManager::OnThemeChangedEvent(bool isDarkTheme) {
  blockColor = isDarkTheme ? ThemeColors[0] : ThemeColors[1];
  // The board's own panel: deep blue under the dark theme, plain under the light one.
  if (auto* panel = node().getComponent<plat::Image>())
    panel->color = isDarkTheme ? plat::Color{0.22f, 0.25f, 0.45f, 1} : plat::Color::white();
  auto same = [](plat::Color a, plat::Color b) {
    float d =
        (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b) + (a.a - b.a) * (a.a - b.a);
    return d < 1e-10f;
  };
  // Both theme colours are matched, so a cell in the old or the new empty colour ends in the new
  // one; cells in other colours keep theirs.
  for (plat::Node* child : node().children()) {
    auto* img = child->getComponent<plat::Image>();
    if (img && (same(img->color, ThemeColors[0]) || same(img->color, ThemeColors[1]))) img->color = blockColor;
  }
}

// The board is taken by value because the coroutine goes on using it after its waits, when a
// caller's copy may be gone.
plat::Sequence BlockManager::DropBlockTimeMode(BoardModel from) {
  constexpr double kStep = 0.02;
  const int n = TotalRows;
  const std::vector<ColumnFall> falls = columnFalls(from);
  co_await plat::Wait{kStep};
  for (int c = 0; c < TotalColumns && c < int(falls.size()); ++c) {
    const ColumnFall fall = falls[size_t(c)];
    // The whole column falls in one gem, the one at fall.lowestRow.
    const int gem = fall.count > 0 ? from.gemAt(fall.lowestRow, c) : 0;
    const std::string sprite = gem >= 1 && gem <= 6 ? GemSprites[size_t(gem - 1)] : std::string();
    // Only the cells the fall still holds are painted: a piece dropped
    // meanwhile shows as it is.
    auto paint = [&](int r, bool filled) {
      if (!held({r, c})) return;
      if (BlockData* d = findBlock(r, c))
        if (plat::Image* img = d->block.get()) {
          img->sprite = filled ? sprite : std::string();
          img->color = filled ? plat::Color::white() : plat::Color::clear();
        }
    };
    // Blanks the column, then fills it from the bottom up, one cell each 0.02 seconds: with 8 rows
    // and a count of 3, rows 7, 6 and 5.
    for (int r = 0; r < n; ++r) paint(r, false);
    for (int h = n - 1; h >= n - fall.count; --h) {
      paint(h, true);
      co_await plat::Wait{kStep};
    }
  }
}

void BlockManager::DestroyBlockSecondChance() {
  if (GamePlay* gp = GamePlay::instance()) gp->takeSecondChance();
}

}  // namespace varnel
