#pragma once
#include <array>
#include <string>
#include <vector>

#include "board/hex_layout.h"
#include "gameplay/game_mode.h"
#include "platform/component.h"
#include "platform/event_system.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/sequence.h"

namespace plat {
class Image;
class Node;
class Text;
}  // namespace plat

namespace varnel {

class Block;
class BlockManager;
class BoomMode;

// Controller of one gameplay screen: the move from press to refill, the line
// check, scoring and the end of the game.
class GamePlay : public plat::Component,
                 public plat::IPointerDownHandler,
                 public plat::IDragHandler,
                 public plat::IPointerUpHandler {
 public:
  static GameMode GamePlayMode;
  static GamePlay* instance();

  // Filled in by the screen template.
  plat::Ref<plat::Node> board_8, board_10;
  plat::Ref<plat::Text> txtScore, txtBestScore;
  plat::Ref<plat::Node> NextBlocks;
  std::array<std::string, 3> Effects{"Effects/TwoLines", "Effects/ThreeLines", "Effects/FourLines"};
  // The controller's own clip for the end of a game.
  std::string SFX_GameOver = "SFX_GameOver";
  std::vector<RowColumnData> column1List, column2List;
  UpcomingBlockFillMode upcomingBlockFillMode = UpcomingBlockFillMode::AddNewOnAllEmpty;
  float dstBlock = 1.0f;
  int layerMask = 1;

  int Score = 0;
  int BestScore = 0;
  bool isGamePaused = false;
  int TimerValue = 120, TotalTimerValue = 120;
  bool useBoosterRocketInTimeFull = false;

  bool blockSelected = false;
  plat::Ref<plat::Node> SelectedObject;
  plat::Ref<plat::Node> clickedObject;
  bool IsDragging = false;
  plat::Vec3 Pos{};
  plat::Ref<plat::Node> LastCheckedBlock;
  std::vector<plat::Ref<plat::Image>> hintColorBlocks;
  plat::Color blockColor{1, 1, 1, 0};
  // The boom controller beside this one; absent on the other modes' screens.
  plat::Ref<BoomMode> boomMode;

  void onPointerDown(plat::PointerEvent& e) override;
  void onDrag(plat::PointerEvent& e) override;
  void onPointerUp(plat::PointerEvent& e) override;

  // The placement test for the selected piece, or for `piece`.
  bool CheckForEmptyBlocks(plat::Node* BlockToCheck);
  bool CheckForEmptyBlocks(plat::Node* BlockToCheck, const Block& piece);
  void ResetSelectedObject();
  plat::Sequence PlaceObject(plat::Ref<plat::Node> BlockToCheck);
  void SaveBoardData();
  static int GetIDFromSprite(const std::string& SpriteName);

  plat::Sequence CheckForRowColumn();
  plat::Sequence UpdateScore(int ScoreToUpdate);
  // The line check's report to the guided game: "row" or "column".
  void CompletedOnhelp(const std::string& Completed);
  plat::Sequence DeleteEffect(plat::Ref<plat::Node> ObjectToDelete);
  void CheckForRestObjectPlacing();
  plat::Sequence LoadGameOver();
  // The end of the game when a bomb goes off.
  void ShowScreenGameOver();

  // Shows where the held piece would land with its anchor on `cell` (its gem
  // at half alpha) and the rows and columns the drop would complete (its gem
  // on their cells); nothing when it doesn't fit there. The reset shows
  // every cell as its record says again.
  void CheckForHintBlocks(plat::Node* cell);
  void ResetBlockColor();

  void OnPauseButtonPressed();
  void OnContinueButtonPressed();
  void OnRestartButtonPressed();
  void OnHomeButtonPressed();
  void TogglePauseGame(bool paused) { isGamePaused = paused; }
  void ResetGame();

  void showScore(int value);
  // The cell whose hit area holds the anchor of the piece, or nullptr.
  plat::Node* targetCell(plat::Node* piece) const;
  // Cells the line checks have cleared since the screen opened; a cell where two
  // lines cross counts once for each.
  int linesCleared() const { return linesCleared_; }

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void closePause();
  plat::Sequence SaveBoardDataAfter(plat::SequenceHandle lineCheck, double delay);
  std::string modeKey(const char* prefix) const;
  int linesCleared_ = 0;
  // Counts the game resets, so an end-of-game fade stops when its game is reset.
  int gameRound_ = 0;
};

}  // namespace varnel
