// A replay's pace: moves come after the time the player took (shortened
// when long, faster at 2x and 4x), not at all while paused, one at a time
// by steps, and the end or a refused move stops it.
#include <gtest/gtest.h>

#include "replay/replay_pacer.h"
#include "support/seeded_play.h"

namespace varnel {
namespace {

using testing_support::seededPlay;

// A classic game whose moves came `ms` apart.
Record spacedGame(const std::vector<int>& ms) {
  Record r = seededPlay(GameMode::classic, BoardKind::square8, 11, int(ms.size())).record;
  EXPECT_EQ(r.moves.size(), ms.size());
  for (size_t i = 0; i < ms.size() && i < r.moves.size(); ++i) r.moves[i].ms = ms[i];
  return r;
}

TEST(ReplayPacer, MovesComeAfterThePlayersTimeAtTheChosenSpeed) {
  const Record r = spacedGame({400, 1000, 9000, 0, 300});
  const struct {
    int speed;
    double seconds;      // real time passed, in one go
    std::size_t played;  // moves played by then
  } cases[] = {
      {1, 0.39, 0},
      {1, 0.40, 1},
      {1, 1.39, 1},
      {1, 1.40, 2},
      // The nine-second think is shortened to the longest wait; the move of
      // no time after it comes in the same frame.
      {1, 1.40 + 2.49, 2},
      {1, 1.40 + 2.50, 4},
      {1, 4.19, 4},
      {1, 4.20, 5},
      {2, 0.19, 0},
      {2, 0.20, 1},
      {2, 0.70, 2},
      {4, 0.35, 2},
      {4, 1.05, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.speed) + "x after " + std::to_string(c.seconds) + " s");
    ReplayPacer p(r);
    p.setSpeed(c.speed);
    p.play();
    // Frame by frame or in one go, the same moves come.
    ReplayPacer framed(r);
    framed.setSpeed(c.speed);
    framed.play();
    std::size_t shown = 0;
    const double total = c.seconds + 1e-6;
    for (double t = 0; t < total; t += 1.0 / 60) shown += framed.advance(std::min(1.0 / 60, total - t)).size();
    EXPECT_EQ(p.advance(total).size(), c.played);
    EXPECT_EQ(p.at(), c.played);
    EXPECT_EQ(shown, c.played);
    EXPECT_EQ(p.playing(), c.played < r.moves.size()) << "the end stops it";
  }
}

TEST(ReplayPacer, PausedItWaitsAndAStepPlaysOneMove) {
  const Record r = spacedGame({400, 1000, 300});
  ReplayPacer p(r);
  EXPECT_FALSE(p.playing()) << "it starts paused; the viewer plays it";
  EXPECT_TRUE(p.advance(10).empty());
  p.play();
  ASSERT_EQ(p.advance(0.5).size(), 1u);
  EXPECT_NEAR(p.sinceMoveMs(), 100, 1e-6);
  const std::optional<ReplayStep> s = p.step();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->move, r.moves[1]);
  EXPECT_TRUE(s->step.events.accepted);
  EXPECT_TRUE(s->step.state.sameGame(p.replay().state())) << "the state the step left";
  EXPECT_FALSE(p.playing()) << "a step pauses";
  EXPECT_EQ(p.at(), 2u);
  EXPECT_EQ(p.sinceMoveMs(), 0);
  EXPECT_TRUE(p.advance(5).empty());
  p.togglePlay();
  EXPECT_TRUE(p.playing());
  p.setSpeed(3);
  EXPECT_EQ(p.speed(), 1) << "only 1x, 2x and 4x";
  EXPECT_EQ(p.advance(0.3).size(), 1u);
  EXPECT_TRUE(p.atEnd());
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.step());
  p.play();
  EXPECT_FALSE(p.playing()) << "nothing left to play";
  EXPECT_TRUE(p.replay().state().sameGame(gameFromRecord(r).game->state));
}

TEST(ReplayPacer, ARefusedMoveStopsItWithTheReason) {
  Record r = spacedGame({100, 100, 100, 100});
  r.moves[2] = Move::dropAt(0, 99, 99, 100);
  ReplayPacer p(r);
  p.play();
  EXPECT_EQ(p.advance(10).size(), 2u);
  EXPECT_TRUE(p.atEnd());
  EXPECT_FALSE(p.playing());
  EXPECT_NE(p.error().find("move 3:"), std::string::npos) << p.error();
}

}  // namespace
}  // namespace varnel
