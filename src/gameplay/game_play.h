#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event_system.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/sequence.h"
#include "rules/game_mode.h"
#include "rules/game_state.h"
#include "rules/hex_layout.h"

namespace plat {
class Image;
class Node;
class Text;
}  // namespace plat

namespace varnel {

class Block;
class BlockManager;
class BoomMode;
class TimerMode;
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
  // The score's resting scale (it is drawn at twice its size), as the
  // screen's layout sets it; it swells from there while it counts.
  float scoreScale = 0.5f;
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
  // This game's lines and its clearing streaks (drops in a row that clear
  // a line), for the statistics; feedback only, the score ignores them.
  int linesThisGame = 0, streak = 0, longestStreak = 0;
  // This game's score passed the best stored before it (shown on game over).
  bool beatBest = false;
  bool isGamePaused = false;
  int TimerValue = 120, TotalTimerValue = 120;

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

  // The game as the rules see it: the board, the tray, the score and the
  // bombs. The cell records, pictures, the tray's objects and the stored game
  // follow it; nothing else decides a rule.
  const GameState& state() const { return state_; }
  const GameSetup& setup() const { return setup_; }
  bool begun() const { return begun_; }
  // Starts this screen's game: from the board's restored cells, the stored
  // tray and the mode's restored state when resuming, else a new game.
  void beginGame(bool resumed);
  // Changes the position outside the moves (the guided game's patterns, a
  // test's setup) and shows it; no undo point, nothing stored.
  void arrange(const std::function<void(GameState&)>& edit);
  // The steps as the screen takes them: applied at once, stored, then shown.
  bool dropPiece(int slot, int row, int col);
  bool useCellBooster(CellBooster kind, int row, int col);
  bool undoMove();
  // The second chance was taken: fresh tray 0.5 s later, a nearly full board
  // loses ten cells.
  void takeSecondChance();
  // The tray slot of a piece object, or -1.
  int slotOf(const plat::Node* piece) const;
  // "+N" over the landing cells of a drop that scored.
  void showScorePopup(const MoveEvents& ev, int points);

  // The drag of a tray piece, owned here: idle, or holding one slot's piece
  // from the press that took it. Every press ends in a placement, the piece
  // back in its slot, or nothing held.
  bool holding() const { return held_.piece.get() != nullptr; }
  int heldSlot() const { return holding() ? held_.slot : -1; }
  // The held piece goes back to its slot, as when something takes the press
  // away: a button, a dialog, the back key, focus loss, the screen going.
  void letGoOfPiece();
  // The keyboard's and the pad's way into the same drag: a piece held by
  // keys sits with its anchor on a cursor cell instead of under the pointer.
  // The cursor: the held piece's anchor cell, or the cell an armed booster
  // aims at, while keys hold or aim; none otherwise.
  std::optional<Cell> keyCursor() const;
  // Whether the piece the keys hold fits at the cursor; none while the
  // keys hold no piece.
  std::optional<bool> cursorFits() const;
  // Puts back what keys hold or aim (the piece, the armed booster); false
  // when there was nothing, so the back key goes on to its screen.
  bool putBackKeyHold();
  // Where a release now would put the held piece's anchor: the cell under
  // its drawn anchor, or the nearest fitting one within half a cell of it;
  // none when nothing fits there.
  std::optional<Cell> landingAnchor() const;
  // The pause panel's buttons: they pass the input gate, and a panel on its
  // way out takes no taps.
  void pausePanelTap(void (GamePlay::*handler)());
  bool pausePanelOpen() const;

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
  // Moves on with every new game and every undo: what was still being shown
  // for an earlier round is not shown any more.
  int gameRound() const { return gameRound_; }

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
  // A full bar's collapse of the board: one step, shown as it falls.
  void dropTheBoard(TimerMode& timer);
  plat::Sequence DestroyBlockDrop(MoveEvents events, int scoreAfter);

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
  // A drop or a cell booster is still being shown (its sweep, refill or
  // fall). The state is whole all the time: an undo then cuts the showing
  // short.
  bool moveInProgress() const { return pendingMoves_ > 0; }

 protected:
  void awake() override;
  void start() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  // A quit question asked while the game ended has nothing left to ask.
  void closeQuitQuestion();
  // Sends a trail from `from` to the time bar.
  void sendTrail(plat::Vec3 from);
  plat::Sequence SaveBoardDataAfter(plat::SequenceHandle lineCheck, double delay);
  // What a drop shows once its lines are swept: the due bomb, the refill, the fit test.
  plat::Sequence SettleMove(plat::SequenceHandle lineCheck, MoveEvents events);
  // Sets the new state, writes the cell records and the stored game; the
  // pictures of `held` cells wait for their sweep.
  void commit(StepResult& r, const std::vector<Cell>& held, bool flush = true);
  void storeState(bool flush = true);
  void flushStore();
  GameSetup buildSetup() const;
  // The sweep of a move's lines, its bang and its line points; the shown
  // score counts up to `scoreAfter`, the score this move reached.
  plat::Sequence ShowLines(MoveEvents events, int scoreAfter);
  // Counts the shown score up to `target`.
  plat::Sequence CountScoreTo(int target);
  struct Held {
    int slot = -1;
    plat::Ref<plat::Node> piece;
    plat::Vec3 pointer{};  // world position of the pointer
    bool dragged = false;  // a drag step has come: the piece follows the pointer
    bool byKeys = false;   // held by keys: the anchor sits on `cursor`
  };
  // This frame's keys: pick, move, drop, boosters.
  void takeKeys();
  void pickUpByKeys(int slot);
  void moveCursor(CursorMove move);
  // Lights the cells the booster aimed by keys would take.
  void showAim();
  // The armed booster goes off on `cell` (a board cell), as a touch sets it off.
  void fireArmedBooster(plat::Node* cell);
  // The cursor cell of the last key hold or aim; kept between pieces.
  Cell cursor_{-1, -1};
  // A cell booster armed from the keyboard aims with the cursor.
  bool aimByKeys_ = false;
  Held held_;
  // Bumps with every change of the state, so the hint follows the board too.
  int revision_ = 0;
  int hintRevision_ = -1;
  std::optional<Cell> hintAnchor_;
  int focusListener_ = 0;
  // Per frame while a piece is held: it follows the pointer, and the hint and
  // the preview show where a release would put it.
  void followPointer();
  // The held piece and those flying home from the board are drawn over
  // everything else (the booster buttons above the tray in particular).
  void showCarried();
  // How far above the pointer the held piece's root sits, so the finger
  // covers none of its cells.
  float liftFor(const plat::Node& piece) const;
  void pickUp(int slot, plat::Node* piece, plat::Vec3 pointer);
  GameSetup setup_;
  GameState state_;
  bool begun_ = false;
  int shownScore_ = 0;
  // The one writer of a score shown outright (a resume, an undo, a new game);
  // it stops the counts still running towards an older score.
  void setShownScore(int value);
  int scoreSetCount_ = 0;
  std::string modeKey(const char* prefix) const;
  // Empties the row or column of `cell` one cell at a time behind the sweep;
  // as a `booster` it takes the line booster from its stock at the end and
  // is a move of its own.
  plat::Sequence ClearLine(plat::Ref<plat::Node> cell, bool row, bool booster);
  plat::Sequence ShowCellBooster(CellBooster kind, plat::Ref<plat::Node> cell, MoveEvents events);
  // Shows the cells of a line emptying one by one behind the sweep, 0.05 s a cell.
  plat::Sequence SweepLine(std::vector<Cell> cells, bool row);
  static std::uint64_t freshSeed();
  std::shared_ptr<const GameState> lastRecorded_;
  int linesCleared_ = 0;
  // Moves started and not yet recorded by SaveBoardData.
  int pendingMoves_ = 0;
  // Counts the game resets, so an end-of-game fade stops when its game is reset.
  int gameRound_ = 0;
  // The last drop, so its undo can fly the piece back from where it lay;
  // `revision` is the state's right after it.
  struct LastDrop {
    int slot = -1;
    Cell anchor{-1, -1};
    int revision = -1;
  };
  LastDrop lastDrop_;
  // An undo's showing: the piece back to its tray slot, the cells it gives
  // back popping in. The state is already restored.
  void showUndo(const BoardModel& before, const LastDrop& drop, const std::array<TraySlot, 3>& trayBefore);
  // The game round whose end is under way, so one end runs once.
  int endingRound_ = -1;
};

}  // namespace varnel
