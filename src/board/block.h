#pragma once
#include <string>
#include <vector>

#include "board/game_block_colors.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "rules/shape.h"

namespace plat {
class Image;
class Node;
}  // namespace plat

namespace varnel {

struct BlockShapeDetails {
  int rowID = 0;
  int columnId = 0;
};

struct BlockShape {
  int blockID = 0;
  int totalBlocks = 0;
  int totalRows = 0;
  int totalColumns = 0;
  std::vector<BlockShapeDetails> objectBlocksids;
  plat::Color blockColor;
  std::string MyGemSprite;
  // The anchor: the cell image lying over the cell the offsets count from.
  plat::Ref<plat::Node> ColliderObject;

  BlockShape() = default;
  BlockShape(int id, int blocks, int rows, int columns, std::vector<BlockShapeDetails> cells, plat::Node* collider,
             plat::Color color);
};

// A piece: the component on the root of every piece object.
class Block : public plat::Component {
 public:
  BlockShape ObjectDetails;
  int blockProbability = 1;
  plat::Vec3 OrigionalScale{1, 1, 1};
  BlockColorName thisBlockColorName = BlockColorName::PINK;
  std::vector<plat::Ref<plat::Image>> MyBlocks;
  colorData DarkColorData;
  colorData LightColorData;
  bool CanDrag = true;

  // The same cells as a rules shape, for the placement and fit tests.
  Shape shape;

  void SetGem(int GemNumber);
  // The gem picture a piece of colour 0..5 shows and leaves on the board.
  static std::string gemSpriteFor(int GemNumber);
  void ResetScaling();
  // Shows DarkColorData's gem on every cell image.
  void applyGem();
  // MyBlocks is gathered at the piece's first update.
  bool blocksGathered() const { return gathered_; }
  void ThemeManager_OnThemeChangedEvent(bool isDarkTheme);

  // How a piece the keys hold shows over the board: whole when not so held;
  // where it fits, as outlines over its cells (the hint beneath shows its
  // gems, so the board reads through); where it does not, outlined and
  // tinted red.
  enum class Ghost { None, Fits, Misses };
  void setGhost(Ghost g);
  Ghost ghost() const { return ghost_; }
  static constexpr plat::Color kMissColor{1.0f, 0.32f, 0.30f, 1};

 protected:
  void awake() override;
  void update() override;
  // Listens to the theme while enabled.
  void onEnable() override;
  void onDisable() override;

 private:
  void gatherBlocks();
  int themeSubscription_ = 0;
  bool gathered_ = false;
  Ghost ghost_ = Ghost::None;
};

}  // namespace varnel
