/*
 * Gathers a piece's cell images, gives them the gem of its colour, and restyles them while the
 * keys hold the piece over the board. Cells and outlines share one container and are told apart by
 * the name prefixes block_ and outline_, so those names must stay. SetGem picks the colour entry
 * and applyGem paints it, and applyGem runs again on each theme change while the piece is enabled.
 */
#include "board/block.h"

#include "engine/node.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "presentation/theme_manager.h"

namespace varnel {

BlockShape::BlockShape(int id, int blocks, int rows, int columns, std::vector<BlockShapeDetails> cells,
                       plat::Node* collider, plat::Color color)
    : blockID(id),
      totalBlocks(blocks),
      totalRows(rows),
      totalColumns(columns),
      objectBlocksids(std::move(cells)),
      blockColor(color) {
  // The anchor's image colour wins over the colour passed in; without an anchor the argument
  // stands.
  if (collider) {
    ColliderObject = collider->ref();
    if (auto* img = collider->getComponent<plat::Image>()) blockColor = img->color;
  }
}

void Block::awake() {
  if (plat::Node* container = node().findChild("blocksContainer")) OrigionalScale = container->localScale();
}

void Block::update() {
  if (!gathered_) gatherBlocks();
}

void Block::gatherBlocks() {
  // The flag goes up first, so that a piece without a container is not searched again each frame.
  gathered_ = true;
  MyBlocks.clear();
  plat::Node* container = node().findChild("blocksContainer");
  if (!container) return;
  // Active cell images in index order; inactive ones are skipped.
  int k = 0;
  // Indices may have gaps, so the bound is the child count and not totalBlocks: with totalBlocks 3
  // and block_1 inactive, cells 0, 2 and 3 are taken.
  const int maxK = int(container->childCount());
  while (int(MyBlocks.size()) < ObjectDetails.totalBlocks && k < maxK) {
    plat::Node* cell = container->findChild("block_" + std::to_string(k));
    if (cell && cell->activeSelf())
      if (auto* img = cell->getComponent<plat::Image>()) MyBlocks.push_back(img->ref<plat::Image>());
    ++k;
  }
}

std::string Block::gemSpriteFor(int GemNumber) {
  auto* colors = GameBlockColors::instance();
  const bool hexa = GamePlay::GamePlayMode == GameMode::hexa;
  // Kept as a named local because table is a reference and may point at it.
  const std::vector<colorData> fallback =
      hexa ? GameBlockColors::defaultHexTable() : GameBlockColors::defaultSquareTable();
  const std::vector<colorData>& table =
      colors ? (hexa ? colors->DarkThemeHexColorData : colors->DarkThemeBlockColorData) : fallback;
  for (const colorData& entry : table)
    if (entry.blockColorName == static_cast<BlockColorName>(GemNumber)) return entry.GemSprite;
  return {};
}

void Block::SetGem(int GemNumber) {
  thisBlockColorName = static_cast<BlockColorName>(GemNumber);
  auto* colors = GameBlockColors::instance();
  const std::vector<colorData> fallbackSquare = GameBlockColors::defaultSquareTable();
  const std::vector<colorData> fallbackHex = GameBlockColors::defaultHexTable();
  const bool hexa = GamePlay::GamePlayMode == GameMode::hexa;
  const std::vector<colorData>& table = colors
                                            ? (hexa ? colors->DarkThemeHexColorData : colors->DarkThemeBlockColorData)
                                            : (hexa ? fallbackHex : fallbackSquare);
  // A number with no entry leaves DarkColorData alone, and applyGem then shows the earlier gem
  // again.
  for (const colorData& entry : table) {
    if (entry.blockColorName == thisBlockColorName) {
      DarkColorData = entry;
      break;
    }
  }
  applyGem();
}

void Block::applyGem() {
  // Takes the first child whatever its name, so the container must stay first under the root.
  plat::Node* container = node().child(0);
  if (!container) return;
  // The cells only, not their slots.
  for (plat::Node* cell : container->children())
    if (cell->name().rfind("block_", 0) == 0)
      if (auto* img = cell->getComponent<plat::Image>()) img->sprite = DarkColorData.GemSprite;
  ObjectDetails.MyGemSprite = DarkColorData.GemSprite;
}

// The flag is not needed: DarkColorData supplies the gem under both themes.
void Block::ThemeManager_OnThemeChangedEvent(bool) { applyGem(); }

void Block::onEnable() {
  // The callback holds a Ref and not this, so a call after the piece is gone does nothing.
  plat::Ref<Block> self = ref<Block>();
  themeSubscription_ = ThemeManager::OnThemeChangedEvent.add([self](bool dark) {
    if (Block* b = self.get()) b->ThemeManager_OnThemeChangedEvent(dark);
  });
}

void Block::onDisable() { ThemeManager::OnThemeChangedEvent.remove(themeSubscription_); }

void Block::setGhost(Ghost g) {
  if (g == ghost_) return;
  ghost_ = g;
  plat::Node* container = node().findChild("blocksContainer");
  if (!container) return;
  // None puts back full white and switches the outlines off, undoing either of the other two
  // states.
  const plat::Color gem = g == Ghost::None   ? plat::Color::white()
                          : g == Ghost::Fits ? plat::Color{1, 1, 1, 0.15f}
                                             : plat::Color{1.0f, 0.55f, 0.55f, 0.55f};
  // White on the dark theme's board, ink on the light one's.
  const plat::Color fits = currentThemeIsDark() ? plat::Color::white() : plat::Color{0.14f, 0.18f, 0.42f, 1};
  const plat::Color edge = g == Ghost::Misses ? kMissColor : fits;
  for (plat::Node* cell : container->children()) {
    const std::string& name = cell->name();
    if (name.rfind("block_", 0) == 0) {
      if (auto* img = cell->getComponent<plat::Image>()) img->color = gem;
    } else if (name.rfind("outline_", 0) == 0) {
      cell->setActive(g != Ghost::None);
      if (auto* img = cell->getComponent<plat::Image>()) img->color = edge;
    }
  }
}

void Block::ResetScaling() {
  if (plat::Node* container = node().findChild("blocksContainer")) container->setLocalScale(OrigionalScale);
}

}  // namespace varnel
