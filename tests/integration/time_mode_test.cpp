// The time mode: cleared lines fill the bar at the move (their sparks fly
// to it as pictures), the bar drains with the game's time, which stops while
// the game is paused, a full bar collapses the board (a move of its own) and
// clears what results, and the fill travels with a saved game.
#include "engine/scene.h"
#include "engine/ui_text.h"
#include "integration/game_fixture.h"
#include "modes/timer_mode.h"
#include "modes/trail_time_mode.h"
#include "persistence/game_doc.h"
#include "presentation/effect_manager.h"
#include "rules/time_bar.h"

namespace varnel {
namespace {

using namespace testing_support;
using Names = std::vector<std::string>;

class TimeMode : public GameFixture {
 protected:
  TimerMode& timer() {
    GamePlay* gp = GamePlay::instance();
    EXPECT_NE(gp, nullptr);
    auto* t = gp ? gp->node().getComponentInChildren<TimerMode>(true) : nullptr;
    EXPECT_NE(t, nullptr);
    return *t;
  }
  float shownFill() { return dump().at("timer").at("fill").get<float>(); }
  int moves() { return int(GamePlay::instance()->game().record.moves.size()); }
  std::string shownScore() { return GamePlay::instance()->txtScore->text.str(); }
  std::string picture(int r, int c) { return BlockManager::instance()->findBlock(r, c)->block->sprite; }
  bool highlighted() { return timer().effect->activeSelf(); }
  bool burstShown() { return timer().eff_boom->activeSelf(); }
  int trailsInFlight() {
    int n = 0;
    std::vector<plat::Node*> todo = engine->scene().roots();
    while (!todo.empty()) {
      plat::Node* x = todo.back();
      todo.pop_back();
      if (auto* t = x->getComponent<TrailTimeMode>(); t && t->target) ++n;
      for (plat::Node* c : x->children()) todo.push_back(c);
    }
    return n;
  }
  // Runs frames until no trail is in the air (at most two seconds), after
  // the lines of a drop just made have had time to clear.
  void landTrails() {
    run("wait 0.45");
    for (int i = 0; i < 120 && trailsInFlight() > 0; ++i) run("frames 1");
    EXPECT_EQ(trailsInFlight(), 0);
  }
  std::string stored(int r, int c) {
    return gamedoc::findCell(GameDataManager::instance()->GameDoc, r, c).firstChild("image").attribute("id");
  }
  // Fills row `row` and the columns of `piece` above it, all but the cells
  // the piece in slot 0 covers with its anchor on (row, col): the drop
  // completes the row and each of those columns.
  void fillAroundDrop(int row, int col) {
    std::vector<Cell> hole = cellsOf(0, row, col);
    auto inHole = [&](int r, int c) { return std::find(hole.begin(), hole.end(), Cell{r, c}) != hole.end(); };
    for (int c = 0; c < 8; ++c)
      if (!inHole(row, c)) fill(row, c, 2);
    for (Cell h : hole)
      for (int r = 0; r < 8; ++r)
        if (r != row && !inHole(r, h.col)) fill(r, h.col, 2);
  }
};

TEST_F(TimeMode, EachClearedLineGainsAtTheMoveAndSendsASparkToTheBar) {
  struct Case {
    const char* what;
    std::vector<Cell> filled;  // all but the hole at (7, 3)
    int lines;
  };
  std::vector<Cell> row, cross;
  for (int c = 0; c < 8; ++c)
    if (c != 3) row.push_back({7, c});
  cross = row;
  for (int r = 0; r < 7; ++r) cross.push_back({r, 3});
  const Case cases[] = {{"one row", row, 1}, {"a row and a column", cross, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot("time");
    EXPECT_FLOAT_EQ(shownFill(), 0);
    putPiece(0, "Single");
    fill(c.filled);
    run("place 0 7 3");
    // The gain is the move's: the rules hold it and the bar shows it at once.
    EXPECT_NEAR(shownFill(), 0.15f * c.lines, 1e-3);
    EXPECT_EQ(barNow(GamePlay::instance()->state()), 150 * c.lines);
    // One cell a frame: the second line is cleared about 0.27 s after the drop.
    run("wait 0.35");
    EXPECT_EQ(trailsInFlight(), c.lines);
    // The sparks are pictures of the gain: landing, they add nothing.
    landTrails();
    EXPECT_NEAR(timer().fill(), 0.15f * c.lines, 1e-3);
    EXPECT_FALSE(timer().downTimeFill);
    EXPECT_EQ(gridOf(dump()).at(7), "........");
  }
}

TEST_F(TimeMode, TheBarDrainsWithTheGamesTimeAfterItsIdleWaitButNotWhilePaused) {
  boot("time");
  TimerMode& t = timer();
  setBar(750);
  run("frames 1");
  EXPECT_NEAR(t.fill(), 0.75f, 1e-6);
  EXPECT_TRUE(highlighted());
  EXPECT_EQ(t.timeFillImage->color, t.colorGetFill);
  run("wait 2.9");
  EXPECT_FALSE(t.downTimeFill);
  run("wait 0.15");
  EXPECT_TRUE(t.downTimeFill) << "three seconds after the gain";
  EXPECT_EQ(t.timeFillImage->color, t.colorDownFill);
  EXPECT_NEAR(t.fill(), 0.75f, 1e-6) << "a thousandth every 200 ms: nothing yet";
  run("wait 1");
  EXPECT_NEAR(t.fill(), 0.745f, 1e-3);
  EXPECT_TRUE(highlighted());
  // The game's clock stops while the pause panel is open: so does the bar.
  run("tap PauseButton");
  run("wait 0.6");
  const float paused = t.fill();
  run("wait 20");
  EXPECT_FLOAT_EQ(t.fill(), paused) << "no drain while paused";
  run("tap ContinueButton");
  run("wait 0.5");
  run("wait 9");
  EXPECT_NEAR(t.fill(), 0.70f, 4e-3);
  run("wait 2");
  EXPECT_FALSE(highlighted()) << "below 0.7 the highlight goes";
  run("wait 150");
  EXPECT_FLOAT_EQ(t.fill(), 0);
  EXPECT_TRUE(t.downTimeFill) << "an empty bar keeps draining until a gain";
  // A gain: the wait starts again.
  putPiece(0, "Single");
  for (int c = 1; c < 8; ++c) fill(0, c, 2);
  run("place 0 0 0");
  EXPECT_FALSE(t.downTimeFill);
  EXPECT_NEAR(t.fill(), 0.15f, 1e-3);
  EXPECT_EQ(t.timeFillImage->color, t.colorGetFill);
}

// An undo takes the undone move's gain back: the bar is where that move
// found it, drained by the time since as it would have been.
TEST_F(TimeMode, AnUndoTakesBackTheUndoneMovesGain) {
  boot("time");
  setBar(300);
  putPiece(0, "Single");
  for (int c = 1; c < 8; ++c) fill(0, c, 2);
  run("place 0 0 0");
  EXPECT_NEAR(timer().fill(), 0.45f, 1e-3);
  run("wait 1");
  run("tap btnVideo");
  run("frames 1");
  EXPECT_EQ(dump().at("grid").at(0), ".2222222") << "the drop is taken back";
  EXPECT_NEAR(timer().fill(), 0.30f, 1e-3) << "and its gain with it";
  EXPECT_FALSE(timer().downTimeFill) << "the wait goes on from where that move found it";
  run("wait 2.5");
  EXPECT_TRUE(timer().downTimeFill);
}

TEST_F(TimeMode, TheHighlightComesAtTheFifthGainAndAFullBarShowsItsBurst) {
  boot("time");
  for (int i = 1; i <= 6; ++i) {
    setBar(150 * i);
    run("frames 1");
    EXPECT_EQ(highlighted(), i >= 5) << "gain " << i;
    EXPECT_LT(timer().fill(), 1.0f) << "gain " << i;
  }
  EXPECT_FALSE(burstShown());
  // The seventh line fills the bar.
  putPiece(0, "Single");
  for (int c = 1; c < 8; ++c) fill(0, c, 2);
  run("place 0 0 0");
  EXPECT_FLOAT_EQ(timer().fill(), 1) << "seven gains of 0.15 are a full bar";
  EXPECT_TRUE(burstShown()) << "a full bar shows its burst";
  run("wait 2.1");
  EXPECT_FALSE(burstShown()) << "for two seconds";
}

TEST_F(TimeMode, AFullBarCollapsesTheBoardAndTheLinesThatResultClearAndScore) {
  boot("time");
  // Row 0 is completed by the drop; one cell per column further down, and
  // a second one of another gem below it in column 0.
  putPiece(0, "Single");
  for (int c = 0; c < 7; ++c) fill(0, c, 2);
  for (int c = 0; c < 8; ++c) fill(2 + c % 5, c, 1);
  fill(5, 0, 3);
  // The bar waits at 0.95 for the move.
  setBar(950);
  run("place 0 0 7");
  // The collapse is a move of its own, played in the same frame as the drop
  // that filled the bar: the rules have it at once.
  EXPECT_EQ(moves(), 2);
  EXPECT_EQ(GamePlay::instance()->game().record.moves.back(), Move::collapseBar(0));
  EXPECT_FLOAT_EQ(shownFill(), 1) << "the bar shows full until the sparks that filled it land";
  landTrails();
  json d = dump();
  EXPECT_FLOAT_EQ(d["timer"]["fill"].get<float>(), 0)
      << "0.95 plus 0.15 is held at 1 and the full bar empties as it falls";
  EXPECT_TRUE(burstShown());
  // The fall and the line it makes are one move, in the game at once: its
  // score, its board and the stored document.
  const int score = 1 + linePoints(1);
  EXPECT_EQ(d["score"], score + linePoints(1));
  const Names fallen{"........", "........", "........", "........", "........", "........", "3.......", "........"};
  EXPECT_EQ(gridOf(d), fallen);
  EXPECT_EQ(stored(6, 0), "3");
  EXPECT_EQ(stored(7, 0), "0");
  EXPECT_EQ(stored(5, 0), "0");
  EXPECT_EQ(stored(7, 5), "0");
  EXPECT_EQ(stored(2 + 5 % 5, 5), "0");
  EXPECT_EQ(shownScore(), std::to_string(score)) << "the shown score waits for the clear";
  // The pictures show the fall first: every column's cells at its bottom,
  // all in the gem of its lowest cell.
  run("wait 0.5");
  EXPECT_EQ(gridOf(dump()), fallen);
  const auto& gems = BlockManager::instance()->GemSprites;
  EXPECT_TRUE(shows(6, 0));
  EXPECT_EQ(picture(6, 0), gems[2]) << "column 0's cells all take its lowest gem";
  EXPECT_EQ(picture(7, 0), gems[2]);
  for (int c = 0; c < 8; ++c) EXPECT_TRUE(shows(7, c)) << "the fallen row shows until its clear, column " << c;
  for (int c = 1; c < 8; ++c) EXPECT_EQ(picture(7, c), gems[0]) << "column " << c;
  for (int c = 1; c < 8; ++c) EXPECT_FALSE(shows(6, c)) << "column " << c;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_FALSE(shows(r, c)) << r << "," << c;
  EXPECT_EQ(shownScore(), std::to_string(score));
  // The clear starts 1.3 s after the collapse began and takes 0.05 s a cell.
  run("wait 1.4");
  d = dump();
  EXPECT_EQ(gridOf(d), fallen);
  EXPECT_TRUE(shows(6, 0));
  for (int c = 0; c < 8; ++c) EXPECT_FALSE(shows(7, c)) << "column " << c;
  EXPECT_EQ(d["score"], score + linePoints(1));
  EXPECT_EQ(shownScore(), std::to_string(score + linePoints(1))) << "the shown score catches up with the clear";
  EXPECT_EQ(countOf(d["sounds"], "SFX_DestroySingleLine"), 1);
  EXPECT_EQ(trailsInFlight(), 0) << "the full bar's clear sends no trails";
  EXPECT_EQ(d["boosters"]["row"], 2) << "the full bar's clear spends no row booster";
  EXPECT_EQ(d["boosters"]["column"], 2);
  run("wait 1");
  EXPECT_FLOAT_EQ(shownFill(), 0);
  EXPECT_EQ(stored(7, 3), "0");
  EXPECT_EQ(engine->prefs().getInt("bestscoretime", -1), score + linePoints(1)) << "the best score of this mode";
  EXPECT_EQ(engine->prefs().getInt("bestscoreclassic", -1), -1);
}

// The bar fills with the drop's line: the shown score takes the drop's
// points with the drop's clear and the fall's with its own.
TEST_F(TimeMode, TheDropThatFillsTheBarAndTheFallShowTheirPointsWithTheirOwnClears) {
  boot("time");
  putPiece(0, "Single");
  for (int c = 0; c < 7; ++c) fill(0, c, 2);
  for (int c = 0; c < 8; ++c) fill(2 + c % 5, c, 1);
  setBar(900);
  run("place 0 0 7");
  ASSERT_TRUE(shows(0, 6)) << "row 0 is still being swept";
  const int drop = 1 + linePoints(1);
  EXPECT_EQ(dump()["score"], drop + linePoints(1)) << "the fall's line is scored at once";
  run("wait 0.5");
  EXPECT_FALSE(shows(0, 6));
  EXPECT_EQ(shownScore(), std::to_string(drop)) << "the drop's clear shows only the drop's points";
  run("wait 2");
  EXPECT_FALSE(shows(7, 0));
  EXPECT_EQ(shownScore(), std::to_string(drop + linePoints(1)));
}

TEST_F(TimeMode, ATrailInTheAirWhileTheScreenShakesStillLands) {
  boot("time");
  putPiece(0, "BarH2");
  fillAroundDrop(7, 3);
  // A shake wide enough that a spark aimed at the still bar would miss.
  auto* shake = GamePlay::instance()->node().getComponent<CameraShake>();
  shake->magnitude = 300;
  run("place 0 7 3");
  // Row 7 and two columns: three sparks, the screen shaking while they fly.
  run("wait 0.2");
  shake->ShakeHandler();
  landTrails();
  EXPECT_NEAR(shownFill(), 0.45f, 1e-3);
  run("wait 1");
  plat::Node* root = &GamePlay::instance()->node();
  EXPECT_EQ(root->localPosition().x, 0);
  EXPECT_EQ(root->localPosition().y, 0) << "the shake is over";
}

// A full bar with a full column on the board (as a game stored with a full
// bar comes back): the fall keeps the column full and brings the row down;
// only the column clears, down its column.
TEST_F(TimeMode, TheFullBarsClearTakesAFullColumnDownItsColumn) {
  boot("time");
  // A board with a full column and a row that is not full: the fall keeps
  // the column full and brings the row down; only the column clears.
  for (int r = 0; r < 8; ++r) fill(r, 5, 4);
  for (int c = 0; c < 4; ++c) fill(0, c, 1);
  GamePlay& gp = *GamePlay::instance();
  const int score = gp.Score;
  setBar(1000);
  // The state has the fallen and cleared board at once; the pictures follow.
  EXPECT_EQ(gridOf(dump()).at(7), "1111....");
  EXPECT_EQ(gp.Score, score + linePoints(1));
  run("wait 1.9");
  const Names grid = gridOf(dump());
  for (int r = 0; r < 7; ++r) EXPECT_EQ(grid.at(r), "........") << "row " << r;
  EXPECT_EQ(grid.at(7), "1111....") << "the fallen row keeps what is not in a full line";
  for (int r = 0; r < 8; ++r) {
    const BlockData* d = BlockManager::instance()->findBlock(r, 5);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->block->sprite.empty()) << "the column's pictures are swept too, row " << r;
  }
}

TEST_F(TimeMode, TheFillSurvivesSaveAndResumeAndARestartEmptiesIt) {
  bootMainScreen();
  run("tap TimeButton");
  run("wait 0.6");
  run("tap PlayButton");
  run("wait 1");
  ASSERT_EQ(stack(), (Names{"GamePlayTime"}));
  putPiece(0, "Single");
  run("place 0 7 0");
  run("wait 1");
  setBar(450);
  run("tap PauseButton");
  run("wait 0.6");
  run("tap HomeButton");
  run("wait 1");
  ASSERT_EQ(stack(), (Names{"MainScreen"}));
  EXPECT_EQ(engine->prefs().getString("DataTimeMode_8"), "0.45");
  run("tap PlayButton");
  run("wait 0.2");
  ASSERT_EQ(stack(), (Names{"GamePlayTime"}));
  EXPECT_NE(gridOf(dump()).at(7).at(0), '.') << "the board is back";
  EXPECT_NEAR(shownFill(), 0.45f, 1e-3);
  EXPECT_FALSE(timer().downTimeFill) << "a resumed bar goes on with its idle wait";
  run("wait 3");
  EXPECT_TRUE(timer().downTimeFill);
  run("tap PauseButton");
  run("wait 0.6");
  run("tap RestartButton");
  run("wait 0.2");
  EXPECT_FLOAT_EQ(timer().fill(), 0);
}

TEST_F(TimeMode, AnUnreadableStoredFillIsLoggedAndTheBarStartsEmpty) {
  for (const char* text : {"abc", "1.5", "-0.25", "0.5x", "nan"}) {
    SCOPED_TRACE(text);
    bootMainScreen();
    run("tap TimeButton");
    run("wait 0.6");
    run("tap PlayButton");
    run("wait 1");
    putPiece(0, "Single");
    run("place 0 7 0");
    run("wait 1");
    run("tap PauseButton");
    run("wait 0.6");
    run("tap HomeButton");
    run("wait 1");
    // Home stored the bar again; the damage comes after. Without the record
    // beside it the game is read as an earlier version stored it.
    run(std::string("prefs set DataTimeMode_8 \"") + text + "\"");
    run("prefs delete GameRecordtime");
    dump();
    run("tap PlayButton");
    run("wait 0.2");
    const json d = dump();
    ASSERT_EQ(d["stack"], (Names{"GamePlayTime"}));
    EXPECT_NE(gridOf(d).at(7).at(0), '.') << "the game itself resumes";
    EXPECT_EQ(countOf(d["log"], "Stored DataTimeMode_8"), 1) << d["log"].dump();
    EXPECT_FLOAT_EQ(d["timer"]["fill"].get<float>(), 0);
    EXPECT_FALSE(timer().downTimeFill) << "the bar starts afresh";
    EXPECT_EQ(engine->prefs().getString("DataTimeMode_8", "?"), "") << "the damaged value is cleared";
  }
}

TEST_F(TimeMode, ARestartEndsTheTrailsAndTheCollapseOfTheGameLeft) {
  // Row 0 is completed by the drop; below it a board that takes a while to
  // fall (six rows of seven cells).
  auto setUp = [&] {
    boot("time");
    putPiece(0, "Single");
    for (int c = 0; c < 7; ++c) fill(0, c, 2);
    for (int r = 2; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (c != r) fill(r, c, 1);
    setBar(950);
    run("place 0 0 7");
    run("wait 0.15");
    ASSERT_EQ(trailsInFlight(), 1);
  };
  auto restart = [&] {
    run("tap PauseButton");
    run("wait 0.2");
    run("tap RestartButton");
    run("wait 2.5");
    const json d = dump();
    EXPECT_EQ(trailsInFlight(), 0);
    EXPECT_FLOAT_EQ(d["timer"]["fill"].get<float>(), 0);
    for (const std::string& r : gridOf(d)) EXPECT_EQ(r, "........") << "nothing of the old game lands on the new one";
  };
  {
    SCOPED_TRACE("a trail in the air");
    setUp();
    EXPECT_EQ(trailsInFlight(), 1) << "still in the air";
    restart();
  }
  {
    SCOPED_TRACE("the board falling");
    setUp();
    landTrails();
    ASSERT_FLOAT_EQ(timer().fill(), 0) << "the bar was full";
    restart();
  }
}

// The full bar's collapse and its clear are one move: an undo afterwards, or
// while the board still falls, brings back the board as the drop left it
// (the undone collapse leaves the bar empty), and the rest of the fall is
// not shown.
TEST_F(TimeMode, TheCollapseAndItsClearAreOneMoveForUndo) {
  // Row 0 is completed by the drop; two cells in every column below it fall
  // into two full lines.
  auto setUp = [&] {
    boot("time");
    run("wait 1.1");
    putPiece(0, "Single");
    for (int c = 0; c < 7; ++c) fill(0, c, 2);
    for (int c = 0; c < 7; ++c) {
      fill(2, c, 1);
      fill(4, c + 1, 3);
    }
    fill(5, 0, 3);
    fill(5, 7, 3);
    setBar(950);
    run("place 0 0 7");
    landTrails();
    ASSERT_FLOAT_EQ(timer().fill(), 0) << "the bar was full";
  };
  const Names dropped{"........", "........", "1111111.", "........", ".3333333", "3......3", "........", "........"};
  {
    SCOPED_TRACE("undo after the clear");
    setUp();
    run("wait 2.5");
    for (const std::string& r : gridOf(dump())) ASSERT_EQ(r, "........") << "both fallen lines cleared";
    run("tap btnVideo");
    run("wait 0.6");
    const json d = dump();
    EXPECT_EQ(gridOf(d), dropped);
    EXPECT_EQ(d.at("boosters").at("undo"), 1);
    EXPECT_FLOAT_EQ(d.at("timer").at("fill").get<float>(), 0) << "the undone collapse leaves the bar empty";
  }
  {
    SCOPED_TRACE("undo while the board falls");
    setUp();
    ASSERT_TRUE(GamePlay::instance()->moveInProgress()) << "still falling";
    run("tap btnVideo");
    EXPECT_EQ(gridOf(dump()), dropped) << "at once";
    run("wait 2.5");
    const json d = dump();
    EXPECT_EQ(d.at("boosters").at("undo"), 1);
    EXPECT_EQ(gridOf(d), dropped);
    const GameState& st = GamePlay::instance()->state();
    for (Cell c : st.board.cells())
      EXPECT_EQ(shows(c.row, c.col), st.board.isFilled(c.row, c.col)) << "the picture of " << c.row << "," << c.col;
    EXPECT_FALSE(BlockManager::instance()->moving());
  }
}

// A game left while the board falls comes back as the whole move left it:
// the fall and its clear are stored the moment the bar fills, so it is never
// half-way down.
TEST_F(TimeMode, AGameLeftWhileTheBoardFallsResumesAsItsLastWholeMoveLeftIt) {
  boot("time");
  run("wait 1.1");
  putPiece(0, "Single");
  for (int c = 0; c < 7; ++c) fill(0, c, 2);
  for (int c = 0; c < 7; ++c) {
    fill(2, c, 1);
    fill(4, c + 1, 3);
  }
  fill(5, 0, 3);
  setBar(950);
  run("place 0 0 7");
  landTrails();
  run("wait 0.1");
  // Every column falls to rows 6 and 7 in gem 3; row 7 is full and clears.
  const Names whole{"........", "........", "........", "........", "........", "........", "3333333.", "........"};
  const json left = dump();
  ASSERT_EQ(gridOf(left), whole) << "the game has the whole move at once";
  ASSERT_TRUE(shows(2, 6)) << "still falling on screen";
  ASSERT_FALSE(shows(7, 6));
  run("tap PauseButton");
  run("wait 0.2");
  run("tap HomeButton");
  run("wait 1");
  run("tap PlayButton");
  run("wait 1");
  const json d = dump();
  ASSERT_EQ(d.at("stack"), json::array({"GamePlayTime"}));
  EXPECT_EQ(gridOf(d), whole);
  EXPECT_EQ(d.at("score"), left.at("score"));
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) EXPECT_EQ(shows(r, c), whole[size_t(r)][size_t(c)] != '.') << r << "," << c;
}

}  // namespace
}  // namespace varnel
