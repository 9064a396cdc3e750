#pragma once
#include <array>
#include <functional>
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
enum class ShowResult;

// Controller of one gameplay screen: the move from press to refill, the line
// check, scoring and the end of the game.
class GamePlay : public plat::Component,
                 public plat::IPointerDownHandler,
                 public plat::IDragHandler,
                 public plat::IPointerUpHandler {
 public:
  static GameMode GamePlayMode;
  static GamePlay* instance();

  // Filled in by the screen template, which builds only the board in play;
  // makeBoard builds the other (large: the 10x10) when the choice changed.
  plat::Ref<plat::Node> board_8, board_10;
  std::function<plat::Node*(bool large)> makeBoard;
  plat::Ref<plat::Text> txtScore, txtBestScore;
  plat::Ref<plat::Node> NextBlocks;
  std::array<std::string, 3> Effects{"Effects/TwoLines", "Effects/ThreeLines", "Effects/FourLines"};
  // The controller's own clip for the end of a game.
  std::string SFX_GameOver = "SFX_GameOver";
  std::vector<RowColumnData> column1List, column2List;
  UpcomingBlockFillMode upcomingBlockFillMode = UpcomingBlockFillMode::AddNewOnAllEmpty;
  float dstBlock = 1.0f;
  int layerMask = 1;
  // Time mode: where trails fly, the bar's object and its image, and the
  // hidden "Trail" object whose look the trails copy (Effects/Trail).
  plat::Ref<plat::Node> targetInTimeMode, Timer, Trail;
  plat::Ref<plat::Image> BarImage;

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
  // Boom mode's offer of a second chance, 2 s after the game ended.
  plat::Sequence ShowSecondChance();
  // The second chance was taken: a later end of this game runs again.
  void ResumeAfterSecondChance() { endingRound_ = -1; }
  // This game's end is under way: it waits for its second chance or its end
  // screen, and its board takes no more pieces or boosters.
  bool ending() const { return endingRound_ == gameRound_; }

  // Rewarded video: the ad network's if it has one loaded, else the
  // video-ads service's; false when neither could show one.
  bool ShowRewardedAd();
  static bool rewardedVideoReady();
  void HandleShowResult(ShowResult result);
  // A video was watched to its end: the pending booster is credited and the
  // second-chance offer closes.
  void RewardWatchVideo();
  // A video ended without its reward.
  void RewardNotGranted();

  // Time mode: a trail reached the bar; a full bar collapses the board and
  // DestroyBlockDrop clears the lines that result 1.3 s later.
  void UpdateFillTimeMode();
  plat::Sequence DestroyBlockDrop();

  // Shows where the held piece would land with its anchor on `cell` (its gem
  // at half alpha) and the rows and columns the drop would complete (its gem
  // on their cells); nothing when it doesn't fit there. The reset shows
  // every cell as its record says again.
  void CheckForHintBlocks(plat::Node* cell);
  void ResetBlockColor();

  // The cell boosters, started by a touch on a board cell while one is
  // armed; each takes its booster from the stock when it ends and records
  // the board as an undoable move.
  plat::Sequence bombDamage(plat::Ref<plat::Node> cell);
  plat::Sequence ClearRow(plat::Ref<plat::Node> cell);
  plat::Sequence ClearColumn(plat::Ref<plat::Node> cell);
  // Shown over a cell while the bomb falls on it; may be missing.
  plat::Ref<plat::Node> hammerBreakBlock;

  void OnPauseButtonPressed();
  void OnContinueButtonPressed();
  void OnRestartButtonPressed();
  void OnHomeButtonPressed();
  void OnRateButtonPressed();  // the pause panel's; game_play_rate.cpp
  void TogglePauseGame(bool paused) { isGamePaused = paused; }
  // Puts the pause panel away; the game stays paused only while it ends.
  void closePause();
  void ResetGame();

  void showScore(int value);
  // The cell whose hit area holds the anchor of the piece, or nullptr.
  plat::Node* targetCell(plat::Node* piece) const;
  // Cells the line checks have cleared since the screen opened; a cell where two
  // lines cross counts once for each.
  int linesCleared() const { return linesCleared_; }
  // A drop or a cell booster is under way and not yet recorded: its line
  // check, refill or cells may still change the board, so it cannot be undone.
  bool moveInProgress() const { return pendingMoves_ > 0; }

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  // A quit question asked while the game ended has nothing left to ask.
  void closeQuitQuestion();
  // Sends a trail from `from` to the time bar.
  void sendTrail(plat::Vec3 from);
  plat::Sequence SaveBoardDataAfter(plat::SequenceHandle lineCheck, double delay);
  // What a drop does once its lines are cleared: the due bomb, the refill, the fit test.
  plat::Sequence SettleMove(plat::SequenceHandle lineCheck);
  std::string modeKey(const char* prefix) const;
  // Empties the row or column of `cell` one cell at a time behind the sweep;
  // as a `booster` it takes the line booster from its stock at the end and
  // is a move of its own.
  plat::Sequence ClearLine(plat::Ref<plat::Node> cell, bool row, bool booster);
  void emptyCell(int row, int col, plat::Color tint, bool breakEffect);
  int linesCleared_ = 0;
  // Moves started and not yet recorded by SaveBoardData.
  int pendingMoves_ = 0;
  // Counts the game resets, so an end-of-game fade stops when its game is reset.
  int gameRound_ = 0;
  // The game round whose end is under way, so one end runs once.
  int endingRound_ = -1;
};

}  // namespace varnel
