#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "rules/board_kind.h"
#include "rules/board_model.h"

namespace plat {
class Image;
class Node;
}  // namespace plat

namespace varnel {

// One board cell.
struct BlockData {
  int blockId = 0;
  int rowId = 0;
  int columnId = 0;
  bool isFilled = false;
  plat::Ref<plat::Image> block;  // the cell view, owned by the scene
  std::string sprite;            // gem image name, empty when none

  BlockData() = default;
  BlockData(int id, int row, int column, bool filled, plat::Ref<plat::Image> image, std::string gem)
      : blockId(id), rowId(row), columnId(column), isFilled(filled), block(std::move(image)), sprite(std::move(gem)) {}
  BlockData(const BlockData&) = default;
  BlockData& operator=(const BlockData&) = default;
};

// A board cell's object says which cell it is; its name is only a name.
class BoardCell : public plat::Component {
 public:
  Cell cell;
  // The empty-cell background under it.
  plat::Ref<plat::Node> slot;
};

// The board of a game screen: its cell records, built from the cell
// objects below it (each with its BoardCell), one for each cell of the
// board's one definition (boardShape).
class BlockManager : public plat::Component {
 public:
  static BlockManager* instance();

  // The board's grid: rows and columns of its kind's shape.
  int TotalRows = 10;
  int TotalColumns = 10;
  std::vector<BlockData> BlockList;
  plat::Color blockColor;
  // Empty-cell colours of the dark and the light theme.
  static constexpr std::array<plat::Color, 2> kThemeColors{plat::Color{0.16f, 0.18f, 0.30f, 1},
                                                           plat::Color{0.84f, 0.87f, 0.93f, 1}};
  std::array<plat::Color, 2> ThemeColors = kThemeColors;
  std::array<std::string, 6> GemSprites{"GemBlue", "GemDark", "GemGreen", "GemPink", "GemYellow", "GemRed"};

  // The cell records of the cell objects below the board, every cell empty.
  void InitializeBlocks();
  void ReInitializeBlocks();
  // Takes the last move back: the board, the score, the tray and the bombs
  // as the game's undo point has them; the point is used up. False, and
  // nothing changes, without one (a new game, or right after an undo).
  bool ProcessUndo();
  void ClearColorBlock();
  void OnThemeChangedEvent(bool isDarkTheme);
  // Lights the overlay of every cell of each line that is complete when the
  // game's filled cells and the hint's cells count as occupied; every other
  // overlay goes transparent. Run every frame of a drag.
  void CheckCanDestroyBlock();
  // Every preview overlay goes out: nothing is held.
  void clearPreview();
  // The time mode's collapse as the pictures show it: from the board `from`,
  // column by column, the filled cells fall to the bottom, all showing the
  // gem of the column's lowest filled cell. The state has the result already.
  plat::Sequence DropBlockTimeMode(BoardModel from);

  // The one writer of a cell's look. The records follow the game state at
  // once; a picture follows its record, except while a sweep, a fall or a
  // bang still shows what the cell had (held).
  void syncRecords(const BoardModel& board);
  void showBoard();
  void holdCell(Cell c);
  // One hold less; the picture shows the record once none is left.
  void releaseCell(Cell c);
  void releaseAll();
  // Shows the record now, whatever held it (a piece dropped on a cell whose
  // line is still being swept).
  void showCellNow(Cell c);
  // A cell a showing still holds shows empty (a line swept before a later
  // move's showing, which holds it too, reaches it).
  void showHeldAsEmpty(Cell c);
  // A cell's short motion, shown through its scale (`CellLook`, the scale's
  // writer, multiplies it in): a dropped piece's cells land a little small,
  // swell and settle, the cells an undo gives back pop in. Display only;
  // any rebuild of the pictures (`showBoard`, a new board) ends them at rest.
  enum class CellMotion { Settle, Return };
  static constexpr float kSettleSeconds = 0.24f;
  static constexpr float kSettleFrom = 0.88f;
  static constexpr float kSettlePeak = 1.12f;
  static constexpr float kReturnSeconds = 0.25f;
  void startMotion(Cell c, CellMotion kind);
  void stopMotions() { motions_.clear(); }
  bool moving() const { return !motions_.empty(); }
  // The factor the cell's object shows now; 1 at rest.
  float motionScale(const plat::Node& cell) const;
  static float motionCurve(CellMotion kind, float t);
  bool held(Cell c) const {
    return GridBits::inGrid(c.row, c.col) && holds_[size_t(GridBits::index(c.row, c.col))] > 0;
  }
  // The second chance on a nearly full board: with 80 or more filled cells,
  // ten different ones, chosen at random, are emptied; fewer, nothing.
  void DestroyBlockSecondChance();
  static constexpr int kSecondChanceFilled = 80;
  static constexpr int kSecondChanceCleared = 10;

  // First record at (row, col), or nullptr.
  BlockData* findBlock(int row, int col);
  const BlockData* findBlock(int row, int col) const;
  // The cell an object of this board is, or none; the object of a cell.
  std::optional<Cell> cellOf(const plat::Node* n) const;
  plat::Node* cellNode(Cell c) const;
  // The board as bit masks, for the rules.
  BoardModel model() const;
  bool isHex() const { return kind_ == BoardKind::hex; }
  BoardKind kind() const { return kind_; }
  // Set by the screen template before the board wakes.
  void setKind(BoardKind kind);

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;
  // Listens to the theme while enabled.
  void onEnable() override;
  void onDisable() override;

 private:
  int themeSubscription_ = 0;
  void showPicture(BlockData& d);
  struct Motion {
    plat::Ref<plat::Node> cell;
    CellMotion kind;
    float elapsed;
  };
  std::vector<Motion> motions_;
  std::array<std::uint8_t, GridBits::kBits> holds_{};
  BoardKind kind_ = BoardKind::square10;
};

// The theme the board takes when it is created: ThemeManager's, or the
// stored switch (inverted, 0 = dark) when there is none.
bool darkThemeOn(plat::Scene& scene);

}  // namespace varnel
