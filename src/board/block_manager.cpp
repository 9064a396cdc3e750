#include "board/block_manager.h"

#include "gameplay/game_play.h"
#include "board/block_tray_manager.h"
#include "board/xml_input.h"
#include "gameplay/rules.h"
#include "modes/boom_mode.h"
#include "persistence/game_data_manager.h"
#include "persistence/game_doc.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/ui_image.h"
#include "platform/ui_text.h"
#include "presentation/effect_manager.h"
#include "presentation/theme_manager.h"

namespace varnel {

namespace {
plat::Ref<BlockManager> g_instance;

std::string cellName(int r, int c) { return "Block_" + std::to_string(r) + "_" + std::to_string(c); }
}  // namespace

bool darkThemeOn(plat::Scene& scene) {
  if (ThemeManager* theme = ThemeManager::instance()) return theme->isDarkTheme;
  if (!scene.engine()) return true;
  return scene.engine()->prefs().getInt("isDarkTheme", 0) == 0;
}

BlockManager* BlockManager::instance() { return g_instance.get(); }

void BlockManager::awake() {
  if (!g_instance) g_instance = ref<BlockManager>();
  // Takes the theme's colour onto the empty-cell backgrounds too.
  OnThemeChangedEvent(darkThemeOn(scene()));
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
  if (g_instance.get() == this) g_instance.reset();
}

plat::Image* BlockManager::cellImage(int row, int col) const {
  plat::Node* cell = node().findChild(cellName(row, col));
  return cell ? cell->getComponent<plat::Image>() : nullptr;
}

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
  std::vector<Cell> cells;
  cells.reserve(BlockList.size());
  for (const BlockData& b : BlockList) cells.push_back({b.rowId, b.columnId});
  BoardModel m = BoardModel::fromCells(TotalRows, TotalColumns, cells, hex_);
  for (const BlockData& b : BlockList)
    if (b.isFilled) m.fill(b.rowId, b.columnId, gemIdFromSpriteName(b.sprite));
  return m;
}

void BlockManager::InitializeBlocks() {
  BlockList.clear();
  auto* data = GameDataManager::instance();
  const bool resume = data && data->PlayFromLastStatus;
  int repaired = 0;
  for (int i = 0; i < TotalRows; ++i) {
    for (int j = 0; j < TotalColumns; ++j) {
      plat::Image* img = cellImage(i, j);
      if (!img) continue;
      img->color = blockColor;
      const int id = i * TotalColumns + j;
      if (resume) {
        plat::XmlElement e = gamedoc::findCell(data->GameDoc, i, j);
        if (e) {
          const std::string idText = e.firstChild("image").attribute("id");
          auto parsed = parseIntText(idText);
          int gem = parsed.value_or(0);
          if (!parsed || gem < 0 || gem > 6) {
            plat::Log::error("Stored cell " + cellName(i, j) + " has gem id '" + idText + "'; taken as empty");
            gem = 0;
            data->createBlockElement(i, j, 0);
            ++repaired;
          }
          if (gem >= 1) {
            img->color = plat::Color::white();
            img->sprite = GemSprites[gem - 1];
            BlockList.emplace_back(id, i, j, true, img->ref<plat::Image>(), img->sprite);
          } else {
            img->color = plat::Color{1, 1, 1, 0};
            img->sprite.clear();
            BlockList.emplace_back(id, i, j, false, img->ref<plat::Image>(), "");
          }
        } else {
          BlockList.emplace_back(id, i, j, false, img->ref<plat::Image>(), "");
        }
      } else {
        img->sprite.clear();
        BlockList.emplace_back(id, i, j, false, img->ref<plat::Image>(), "");
        if (data) data->createBlockElement(i, j, 0);
      }
    }
  }
  if (resume) {
    int offBoard = 0;
    for (plat::XmlElement e : data->GameDoc.root().children("block")) {
      auto r = parseIntText(e.attribute("row")), c = parseIntText(e.attribute("col"));
      if (!r || !c) {
        // Names no cell at all: dropped, so it is not read again.
        plat::Log::error("Stored cell at row '" + e.attribute("row") + "', column '" + e.attribute("col") +
                         "' cannot be read; left out");
        data->GameDoc.root().removeChild(e);
        ++repaired;
      } else if (!findBlock(*r, *c)) {
        ++offBoard;
      }
    }
    if (offBoard > 0)
      plat::Log::error(std::to_string(offBoard) + " stored cells are not cells of this board; ignored");
    if (auto* gp = GamePlay::instance()) {
      auto score = parseIntText(gamedoc::fixed(data->GameDoc, "currentScore").attribute("score"));
      gp->Score = score.value_or(0);
      gp->showScore(gp->Score);
    }
    data->restoreModeState(*this);
    // The stored copy stays until the next save replaces it; only what
    // could not be read is put right in it now.
    if (repaired > 0) data->storeRepaired();
  } else if (data) {
    data->stampGame();
    data->currentMoveData = data->GameDoc.toText();
  }
  if (data) data->PlayFromLastStatus = false;
}

bool BlockManager::ProcessUndo() {
  auto* data = GameDataManager::instance();
  if (!data) return false;
  GamePlay* gp = GamePlay::instance();
  // Without a snapshot there is nothing to go back to: at the start of a
  // game, or right after an undo. Nothing changes and nothing is spent.
  if (data->lastMoveData.empty()) {
    plat::Log::debug("Nothing to undo");
    return false;
  }
  auto parsed = plat::XmlDocument::parse(data->lastMoveData);
  if (!parsed.ok || !data->snapshotFits(parsed.document, *this)) {
    plat::Log::error("The move to undo is not one of this game; nothing is undone");
    data->lastMoveData.clear();
    return false;
  }
  BlockList.clear();
  data->currentMoveData = data->lastMoveData;
  data->GameDoc = std::move(parsed.document);
  for (int i = 0; i < TotalRows; ++i) {
    for (int j = 0; j < TotalColumns; ++j) {
      plat::Image* img = cellImage(i, j);
      if (!img) continue;
      img->color = blockColor;
      if (plat::Node* overlay = img->node().child(0))
        if (auto* o = overlay->getComponent<plat::Image>()) o->color = plat::Color::clear();
      const int id = i * TotalColumns + j;
      plat::XmlElement e = gamedoc::findCell(data->GameDoc, i, j);
      const int gem = e ? parseIntText(e.firstChild("image").attribute("id")).value_or(0) : 0;
      if (gem >= 1 && gem <= 6) {
        img->color = plat::Color::white();
        img->sprite = GemSprites[size_t(gem - 1)];
        BlockList.emplace_back(id, i, j, true, img->ref<plat::Image>(), img->sprite);
      } else {
        if (e) img->color = plat::Color{1, 1, 1, 0};
        img->sprite.clear();
        BlockList.emplace_back(id, i, j, false, img->ref<plat::Image>(), "");
      }
    }
  }
  data->restoreSnapshotModeState(data->GameDoc, *this);
  if (gp) {
    gp->Score = parseIntText(gamedoc::fixed(data->GameDoc, "currentScore").attribute("score")).value_or(0);
    gp->showScore(gp->Score);
  }
  if (auto* tray = BlockTrayManager::instance()) tray->SpawnSuggetedBlocks();
  data->lastMoveData.clear();
  return true;
}

void BlockManager::ReInitializeBlocks() {
  ++generation_;
  BlockList.clear();
  auto* data = GameDataManager::instance();
  for (int i = 0; i < TotalRows; ++i) {
    for (int j = 0; j < TotalColumns; ++j) {
      plat::Image* img = cellImage(i, j);
      if (!img) continue;
      img->sprite.clear();
      BlockList.emplace_back(i * TotalColumns + j, i, j, false, img->ref<plat::Image>(), "");
      if (data) data->createBlockElement(i, j, 0);
    }
  }
  ClearColorBlock();
  if (data) gamedoc::removeAllBombs(data->GameDoc);
}

void BlockManager::ClearColorBlock() {
  for (BlockData& b : BlockList)
    if (auto* img = b.block.get()) img->color = plat::Color::clear();
}

const std::vector<PreviewLine>& BlockManager::previewLines() {
  const std::array<int, 4> shape{hex_ ? 1 : 0, TotalRows, TotalColumns, int(BlockList.size())};
  if (shape != previewShape_) {
    previewShape_ = shape;
    previewLines_ = hex_ ? hexPreviewLines() : squarePreviewLines(TotalRows, TotalColumns, int(BlockList.size()));
  }
  return previewLines_;
}

void BlockManager::CheckCanDestroyBlock() {
  std::vector<bool> occupied(BlockList.size(), false);
  std::vector<plat::Image*> overlays(BlockList.size(), nullptr);
  for (std::size_t i = 0; i < BlockList.size(); ++i) {
    plat::Image* img = BlockList[i].block.get();
    if (!img) continue;
    occupied[i] = img->color.a != 0;
    if (plat::Node* first = img->node().child(0)) overlays[i] = first->getComponent<plat::Image>();
    if (overlays[i]) overlays[i]->color = plat::Color::clear();
  }
  for (const PreviewLine* line : completeLines(previewLines(), occupied))
    for (int position : line->positions)
      if (plat::Image* overlay = overlays[std::size_t(position)]) overlay->color = plat::Color::white();
}

void BlockManager::OnThemeChangedEvent(bool isDarkTheme) {
  blockColor = isDarkTheme ? ThemeColors[0] : ThemeColors[1];
  // The board's own panel: deep blue under the dark theme, plain under the light one.
  if (auto* panel = node().getComponent<plat::Image>())
    panel->color = isDarkTheme ? plat::Color{0.22f, 0.25f, 0.45f, 1} : plat::Color::white();
  auto same = [](plat::Color a, plat::Color b) {
    float d = (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b) + (a.a - b.a) * (a.a - b.a);
    return d < 1e-10f;
  };
  for (plat::Node* child : node().children()) {
    auto* img = child->getComponent<plat::Image>();
    if (img && (same(img->color, ThemeColors[0]) || same(img->color, ThemeColors[1]))) img->color = blockColor;
  }
}

plat::Sequence BlockManager::DropBlockTimeMode() {
  constexpr double kStep = 0.02;
  const int generation = generation_;
  const int n = TotalRows;
  auto lowestGem = [this](const ColumnFall& fall, int c) {
    const BlockData* lowest = fall.count > 0 ? findBlock(fall.lowestRow, c) : nullptr;
    return lowest ? lowest->sprite : std::string();
  };
  auto writeColumn = [&](int c, const ColumnFall& fall, const std::string& gem) {
    if (auto* data = GameDataManager::instance())
      for (int r = 0; r < n; ++r) data->createBlockElement(r, c, r >= n - fall.count ? gemIdFromSpriteName(gem) : 0);
  };
  // The document holds the fallen board from the start: a game saved while
  // the cells fall is stored with them down, never half-way.
  {
    const std::vector<ColumnFall> falls = columnFalls(model());
    for (int c = 0; c < TotalColumns && c < int(falls.size()); ++c)
      writeColumn(c, falls[size_t(c)], lowestGem(falls[size_t(c)], c));
  }
  co_await plat::Wait{kStep};
  for (int c = 0; c < TotalColumns; ++c) {
    // A board rebuilt meanwhile (restart) belongs to a new game: stop.
    if (generation_ != generation) co_return;
    // Each column as it is when its turn comes: pieces dropped during the
    // collapse fall with it.
    const std::vector<ColumnFall> falls = columnFalls(model());
    const ColumnFall fall = c < int(falls.size()) ? falls[size_t(c)] : ColumnFall{};
    const std::string gem = lowestGem(fall, c);
    for (int r = 0; r < n; ++r)
      if (BlockData* d = findBlock(r, c)) {
        d->isFilled = false;
        d->sprite.clear();
        if (plat::Image* img = d->block.get()) {
          img->color = plat::Color::clear();
          img->sprite.clear();
        }
      }
    for (int h = n - 1; h >= n - fall.count; --h) {
      if (BlockData* d = findBlock(h, c)) {
        d->isFilled = true;
        d->sprite = gem;
        if (plat::Image* img = d->block.get()) {
          img->sprite = gem;
          img->color = plat::Color::white();
        }
      }
      co_await plat::Wait{kStep};
      if (generation_ != generation) co_return;
    }
    writeColumn(c, fall, gem);
  }
}

void BlockManager::DestroyBlockSecondChance() {
  std::vector<BlockData*> filled;
  for (BlockData& d : BlockList)
    if (d.isFilled) filled.push_back(&d);
  if (int(filled.size()) < kSecondChanceFilled) return;
  GamePlay* gp = GamePlay::instance();
  BoomMode* boom = gp ? gp->boomMode.get() : nullptr;
  auto* data = GameDataManager::instance();
  EffectManager* fx = EffectManager::instance();
  for (int i = 0; i < kSecondChanceCleared && !filled.empty(); ++i) {
    const size_t k = size_t(plat::Random::range(0, int(filled.size())));
    BlockData* d = filled[k];
    // Taken out of the draw, so every pick is a different cell.
    filled.erase(filled.begin() + std::ptrdiff_t(k));
    plat::Image* img = d->block.get();
    if (img && fx)
      if (plat::Node* effect = fx->OpenBlockBreak(img->node().worldCentre()))
        if (auto* look = effect->getComponent<ChangeEffectModeGame>()) look->SetTexture(d->sprite);
    d->isFilled = false;
    d->sprite.clear();
    if (img) {
      img->color = plat::Color{0, 0, 0, 0};
      img->sprite.clear();
      if (boom) boom->RemoveBlock(&img->node());
    }
    if (data) data->createBlockElement(d->rowId, d->columnId, 0);
  }
}

}  // namespace varnel
