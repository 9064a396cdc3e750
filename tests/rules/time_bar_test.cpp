// The time mode's bar as the rules keep it: cleared lines fill it at the
// move, game time between moves drains it, a full bar waits for its
// collapse, which is a move of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/game_setup.h"
#include "rules/move.h"
#include "rules/time_bar.h"

namespace varnel {
namespace {

int kindOf(const GameSetup& setup, const std::string& name) { return findShapeByName(setup.catalogue, name); }

// A time game on the 8x8 board whose first `lines` rows are full but for
// column 0, with a vertical bar of that many cells in slot 0: dropping it on
// (0, 0) clears them all.
struct Lines {
  GameSetup setup = setupFor(GameMode::time, BoardKind::square8);
  GameState state;
  explicit Lines(int lines, float fill = 0) {
    state = newGame(setup, 5);
    for (int r = 0; r < lines; ++r)
      for (int c = 1; c < 8; ++c) state.board.setGem(r, c, 2);
    const char* bar[] = {"", "Single", "BarV2", "BarV3", "BarV4", "BarV5"};
    state.tray = {TraySlot{kindOf(setup, bar[lines]), 0}, TraySlot{kindOf(setup, "Single"), 1},
                  TraySlot{kindOf(setup, "Single"), 2}};
    state.timeFill = fill;
  }
  // The bar's anchor puts its cells on rows 0 to lines - 1 of column 0.
  StepResult clear(int ms = 0) const {
    const Shape& bar = *shapeIn(setup, state, 0);
    int top = 0;
    for (Offset o : bar.cells) top = std::min(top, o.row);
    return play(setup, state, Move::dropAt(0, -top, 0, ms));
  }
};

TEST(TimeBar, EachClearedLineAddsItsGainAtTheMove) {
  const StepResult one = Lines(1).clear();
  ASSERT_TRUE(one.events.accepted);
  EXPECT_EQ(barNow(one.state), 150);
  EXPECT_EQ(barNow(Lines(3).clear().state), 450) << "three lines, three gains";
  EXPECT_EQ(barNow(Lines(5, 0.6f).clear().state), 1000) << "held at full";
  EXPECT_EQ(barNow(Lines(1, 0.9f).clear().state), 1000);
  EXPECT_EQ(barNow(Lines(1, 0.8f).clear().state), 950);
  // A drop that clears nothing gains nothing.
  const Lines none(0);
  const StepResult plain = play(none.setup, none.state, Move::dropAt(1, 7, 7));
  ASSERT_TRUE(plain.events.accepted);
  EXPECT_EQ(barNow(plain.state), 0);
}

TEST(TimeBar, SevenGainsFillAnIdleBar) {
  GameState st;
  for (int i = 0; i < 6; ++i) gainBar(st, 1);
  EXPECT_FALSE(barFull(st));
  EXPECT_EQ(barNow(st), 900);
  gainBar(st, 1);
  EXPECT_TRUE(barFull(st));
  EXPECT_EQ(st.timeFill, 1.0f);
}

TEST(TimeBar, DrainsAfterThreeSecondsAThousandthEvery200Ms) {
  GameState st;
  gainBar(st, 3);
  struct At {
    long long ms;
    int units;
    bool draining;
  };
  for (const At& at : {At{0, 450, false}, At{2999, 450, false}, At{3000, 450, true}, At{3200, 449, true},
                       At{5000, 440, true}, At{3000 + 450 * 200, 0, true}, At{1000000, 0, true}}) {
    EXPECT_EQ(barNow(st, at.ms), at.units) << at.ms << " ms after the gain";
    EXPECT_EQ(barDraining(st, at.ms), at.draining) << at.ms << " ms after the gain";
  }
  // The bar is a function of the time since the gain, however it is cut up.
  GameState steps = st;
  for (int i = 0; i < 37; ++i) passTime(steps, 170);
  GameState once = st;
  passTime(once, 37 * 170);
  EXPECT_EQ(barNow(steps), barNow(once));
  EXPECT_EQ(barNow(once), 450 - (37 * 170 - 3000) / 200);
  // A gain while draining starts from the drained bar and waits again.
  gainBar(once, 1);
  EXPECT_EQ(barNow(once), 450 - (37 * 170 - 3000) / 200 + 150);
  EXPECT_FALSE(barDraining(once));
}

TEST(TimeBar, MovesCarryTheTimeThatDrainsIt) {
  const Lines start(2);
  const StepResult gained = start.clear();
  // The next drop comes 4 s later: a second of draining took 0.005.
  const StepResult later = play(start.setup, gained.state, Move::dropAt(1, 7, 7, 4000));
  ASSERT_TRUE(later.events.accepted);
  EXPECT_EQ(barNow(later.state), 300 - 5);
  EXPECT_EQ(barNow(later.state, 1000), 300 - 10);
}

TEST(TimeBar, AFullBarWaitsForItsCollapseAndNothingElse) {
  const Lines lines(1, 0.9f);
  const StepResult full = lines.clear();
  ASSERT_TRUE(barFull(full.state));
  EXPECT_EQ(barNow(full.state, 60000), 1000) << "a full bar does not drain";
  for (const Move& m : {Move::dropAt(1, 7, 7), Move::boosterAt(CellBooster::Row, 7, 7), Move::undoLast()}) {
    EXPECT_FALSE(play(lines.setup, full.state, m).events.accepted);
    EXPECT_EQ(refusal(lines.setup, full.state, m), "the time bar is full: its collapse comes first");
  }
  const StepResult fallen = play(lines.setup, full.state, Move::collapseBar(0));
  ASSERT_TRUE(fallen.events.accepted);
  EXPECT_TRUE(fallen.events.collapsedFrom);
  EXPECT_EQ(barNow(fallen.state), 0);
  EXPECT_EQ(refusal(lines.setup, fallen.state, Move::collapseBar()), "a collapse needs a full time bar");
  const GameSetup classic = setupFor(GameMode::classic, BoardKind::square8);
  GameState filled = newGame(classic, 1);
  filled.timeFill = 1;
  EXPECT_EQ(refusal(classic, filled, Move::collapseBar()), "a collapse happens only in time mode");
}

TEST(TimeBar, AnUndoTakesBackTheDropsGainButNotACollapse) {
  const Lines lines(2, 0.3f);
  const StepResult gained = lines.clear();
  ASSERT_EQ(barNow(gained.state), 600);
  // Taken back 4 s after the drop: the bar is where it was, and drained as it would have.
  const StepResult back = play(lines.setup, gained.state, Move::undoLast(4000));
  ASSERT_TRUE(back.events.accepted);
  EXPECT_EQ(back.state.timeFill, lines.state.timeFill);
  EXPECT_EQ(barNow(back.state), 300 - 5);

  const StepResult full = Lines(2, 0.8f).clear();
  const StepResult fallen = play(lines.setup, full.state, Move::collapseBar(0));
  const StepResult undone = play(lines.setup, fallen.state, Move::undoLast(100));
  ASSERT_TRUE(undone.events.accepted);
  EXPECT_EQ(undone.state.board, full.state.board) << "the board before the fall";
  EXPECT_EQ(barNow(undone.state), 0) << "the collapse's empty bar stays";
}

TEST(TimeBar, OtherModesKeepNoBar) {
  const GameSetup classic = setupFor(GameMode::classic, BoardKind::square8);
  GameState st = newGame(classic, 3);
  for (int c = 1; c < 8; ++c) st.board.setGem(0, c, 1);
  st.tray[0] = {findShapeByName(classic.catalogue, "Single"), 0};
  const StepResult r = play(classic, st, Move::dropAt(0, 0, 0, 5000));
  ASSERT_TRUE(r.events.accepted);
  ASSERT_EQ(r.events.lines.size(), 1u);
  EXPECT_EQ(r.state.timeFill, 0.0f);
}

}  // namespace
}  // namespace varnel
