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
#include "gameplay/game_clock.h"
#include "rules/game.h"
#include "rules/game_mode.h"
#include "rules/game_state.h"
#include "rules/move.h"

namespace plat {
class Image;
class Node;
class Text;
}  // namespace plat

namespace varnel {

class Block;
class BlockManager;
class BoomMode;
class Showing;
class TimerMode;
enum class ShowResult;

// Controller of one gameplay screen: it holds the screen's game (a value of
// the rule core: setup, state and record), turns the player's input into
// moves, plays them on the rules, stores the result and shows it. The board,
// the tray, the bombs and the time bar only show the game.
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
  // The screen's refill rule; a game with another than its mode's is not
  // one a record can replay (only tests ask for it).
  UpcomingBlockFillMode upcomingBlockFillMode = UpcomingBlockFillMode::AddNewOnAllEmpty;
  float dstBlock = 1.0f;
  int layerMask = 1;
  // Time mode: where sparks fly, the bar's object and its image, and the
  // hidden "Trail" object whose look the sparks copy (Effects/Trail).
  plat::Ref<plat::Node> targetInTimeMode, Timer, Trail;
  plat::Ref<plat::Image> BarImage;

  // The game's score and the mode's best, as shown; the state's score is
  // the one that counts.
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

  // The game as the rules see it. The cell records, the pictures, the
  // tray's objects, the bombs, the bar and the stored game follow it;
  // nothing else decides a rule.
  const Game& game() const { return game_; }
  const GameState& state() const { return game_.state; }
  const GameSetup& setup() const { return game_.setup; }
  bool begun() const { return begun_; }
  // The screen begins showing `game` (a new one, a resumed one, a replay's
  // start): what showed the game before is gone, the board, tray, bombs and
  // bar show it. `stored`: the player's game, kept in the store after each
  // move; a guided game or a replay is not.
  void beginGame(Game game, bool stored = true);
  // A new game of this screen's mode and board.
  Game freshGame() const;
  // What a record of a game begun now says of it: this build, the time.
  static RecordHeader recordHeader();
  // The screen's first game: the stored game the main screen resumed, else a
  // new one.
  void beginScreenGame();
  // Changes the position outside the moves (the guided game's patterns, a
  // test's setup) and shows it; no undo point; the record goes on from here.
  void arrange(const std::function<void(GameState&)>& edit);
  // Puts a fresh piece of catalogue kind `kind` into the slot, outside the
  // moves (the guided game's pieces, a test's setup), and shows it.
  plat::Node* dealPiece(int slot, int kind);
  // The player's moves: played on the rules at once, stored, then shown.
  bool dropPiece(int slot, int row, int col);
  bool useCellBooster(CellBooster kind, int row, int col);
  bool undoMove();
  // The second chance was taken: fresh tray 0.5 s later, a nearly full board
  // loses ten cells.
  void takeSecondChance();
  // A step of a game played elsewhere (a replay): the screen's game becomes
  // the step's state and its events are shown as a played move's are, with
  // no input and nothing stored.
  void showStep(const Move& move, const StepResult& step);
  // A game played elsewhere runs on the time its viewer passes (at its
  // speed, while it plays), so the time bar drains between the steps shown
  // as it did in play; the player's own game runs on the frames.
  void passShownTime(double seconds);
  // The game's own clock, and the time since the last move on it.
  const GameClock& clock() const { return clock_; }
  long long msSinceLastMove() const { return clock_.msSince(lastMoveAt_); }

  // A game has finished: its end shows (the game over screen opens) and no
  // second chance will take it further. Listeners hear the finished game.
  using FinishedListener = std::function<void(const Game&)>;
  static int addGameFinishedListener(FinishedListener listener);
  static void removeGameFinishedListener(int id);
  // Called as the game over screen opens for this game; once a game.
  void announceFinished();

  // The tray slot of a piece object, or -1.
  int slotOf(const plat::Node* piece) const;
  // "+N" over the landing cells of a drop that scored.
  void showScorePopup(const MoveEvents& ev, int points, Showing* show);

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

  void ResetSelectedObject();
  // Marks the position as a move of its own (a test's setup): the undo goes
  // back to the position last marked or played.
  void SaveBoardData();
  static int GetIDFromSprite(const std::string& SpriteName);

  // The line check's report to the guided game: "row" or "column".
  void CompletedOnhelp(const std::string& Completed);
  // The fit verdict shown on the tray's pieces; the end when none fits.
  void CheckForRestObjectPlacing();
  // The end of the game: the board greys, then the game over screen (in boom
  // mode the second chance may be offered first).
  plat::Sequence LoadGameOver();
  void ShowScreenGameOver();
  // The second chance was taken: a later end of this game runs again.
  void ResumeAfterSecondChance() { ended_ = false; }
  // This game's end is under way: it waits for its second chance or its end
  // screen, and its board takes no more pieces or boosters.
  bool ending() const { return ended_; }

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

  // Shows where the held piece would land with its anchor on `cell` (its gem
  // at half alpha) and the rows and columns the drop would complete (its gem
  // on their cells); nothing when it doesn't fit there. The reset shows
  // every cell as its record says again.
  void CheckForHintBlocks(std::optional<Cell> cell);
  void ResetBlockColor();
  // The cells the hint shows the held piece on.
  const std::vector<Cell>& hintCells() const { return hintCells_; }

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
  // What showed the game is gone and a new game begins (restart, retry,
  // home); the tray deals it.
  void ResetGame();

  void showScore(int value);
  // The cell under the anchor of the piece, or none.
  std::optional<Cell> targetCell(plat::Node* piece) const;
  // Cells the line checks have cleared since the screen opened; a cell where two
  // lines cross counts once for each.
  int linesCleared() const { return linesCleared_; }
  // A move is still being shown (its sweep, refill or fall). The state is
  // whole all the time: an undo then cuts the showing short.
  bool moveInProgress() const;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  // ---- The game and its moves (game_session.cpp) ----
  // Plays a move of the player's on the rules and keeps it; a full time bar's
  // collapse follows at once, as a move of its own.
  std::optional<StepResult> play(Move move);
  // The time since the last move passes into the position (before it is
  // changed outside the moves).
  void foldTime();
  // Begins `game`; the tray shows it now or deals it later (a restart).
  void beginWith(Game game, bool stored, bool showTray);
  // The cell records and pictures follow the new state (cells that changed
  // from `before`, but for the `held` ones, whose pictures wait for `show`),
  // and the game is stored.
  void commit(const StepResult& r, const BoardModel& before, const std::vector<Cell>& held, Showing* show,
              bool flush = true);
  void storeState(bool flush = true);
  void flushStore();
  // The move's state is the game's: it is committed and its events are
  // shown, a showing of its own (none for an undo, which cuts the others
  // short). `after`: the showing of the move before, which a collapse waits
  // for.
  Showing* shown(const Move& move, const StepResult& r, const BoardModel& before, int scoreBefore, Showing* after);
  // The collapse a full bar asks for, played and shown; `after` is the
  // showing of the move that filled the bar, whose sparks land first.
  void collapseIfFull(Showing* after);
  // A showing of its own for a move, under this screen.
  Showing* newShowing(const char* name);
  // Every showing ends: what the game before still had to show is not shown.
  void endShowings();
  bool running() const;

  // ---- The showings (game_play.cpp, booster_effects.cpp) ----
  plat::Sequence ShowDrop(Showing* show, MoveEvents events, int scoreAfter);
  plat::Sequence ShowLines(Showing* show, MoveEvents events, int scoreAfter);
  plat::Sequence ShowCellBooster(Showing* show, Move move, MoveEvents events);
  // Shows the cells of a line emptying one by one behind the sweep, 0.05 s a cell.
  plat::Sequence SweepLine(Showing* show, std::vector<Cell> cells, bool row);
  plat::Sequence ShowCollapse(Showing* show, plat::Ref<Showing> after, MoveEvents events, int scoreAfter);
  plat::Sequence ShowEnd(Showing* show);
  plat::Sequence ShowSecondChanceOffer(Showing* show);
  // Counts the shown score up to `target`.
  plat::Sequence CountScoreTo(int target);
  plat::Sequence DeleteEffect(plat::Ref<plat::Node> ObjectToDelete);
  // Sends a spark from `from` to the time bar.
  void sendTrail(plat::Vec3 from, Showing* show);
  // The time bar as the rules have it now.
  void showBar();

  // A quit question asked while the game ended has nothing left to ask.
  void closeQuitQuestion();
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
  // The armed booster goes off on `cell`, as a touch sets it off.
  void fireArmedBooster(Cell cell);
  // The cursor cell of the last key hold or aim; kept between pieces.
  Cell cursor_{-1, -1};
  // A cell booster armed from the keyboard aims with the cursor.
  bool aimByKeys_ = false;
  Held held_;
  // Bumps with every change of the state, so the hint follows the board too.
  int revision_ = 0;
  int hintRevision_ = -1;
  std::optional<Cell> hintAnchor_;
  std::vector<Cell> hintCells_;
  int focusListener_ = 0;
  bool hasFocus_ = true;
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

  Game game_;
  bool begun_ = false;
  bool stored_ = true;
  GameClock clock_;
  double lastMoveAt_ = 0;
  int shownScore_ = 0;
  // The one writer of a score shown outright (a resume, an undo, a new game);
  // it stops the counts still running towards an older score.
  void setShownScore(int value);
  int scoreSetCount_ = 0;
  std::string modeKey(const char* prefix) const;
  static std::uint64_t freshSeed();
  // The position the undo goes back to after the next move.
  std::shared_ptr<const GameState> lastRecorded_;
  int linesCleared_ = 0;
  std::vector<plat::Ref<Showing>> shows_;
  plat::Ref<Showing> lastShow_;
  bool finishedAnnounced_ = false;
  // The last drop, so its undo can fly the piece back from where it lay;
  // `revision` is the state's right after it.
  struct LastDrop {
    int slot = -1;
    Cell anchor{-1, -1};
    int revision = -1;
  };
  LastDrop lastDrop_;
  // What an undo being shown takes back: the drop, and the tray before.
  LastDrop undoneDrop_;
  std::array<TraySlot, 3> undoneTray_{};
  // An undo's showing: the piece back to its tray slot, the cells it gives
  // back popping in. The state is already restored.
  void showUndo(const BoardModel& before, const LastDrop& drop, const std::array<TraySlot, 3>& trayBefore);
  // This game's end is under way (set once per end).
  bool ended_ = false;
};

}  // namespace varnel
