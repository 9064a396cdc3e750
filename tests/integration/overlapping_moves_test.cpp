// Moves that overlap in time, played through the player's input path: a drop
// while the last one's lines are still being swept, two drops a few frames
// apart, leaving or crashing right after a move, undo and the second chance.
// A move is whole the moment it is made, and it is stored then.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/prefs.h"
#include "game_fixture.h"
#include "modes/boom_mode.h"
#include "modes/timer_mode.h"
#include "modes/trail_time_mode.h"
#include "rewards/booster_manager.h"
#include "rules/time_bar.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;

class OverlappingMoves : public GameFixture {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    if (!dir.empty()) fs::remove_all(dir);
  }

  // A run with its preferences on disk: a second launch is the next start
  // of the program, as after a crash (nothing is saved on the way out).
  void launch(const std::string& mode) {
    if (dir.empty()) {
      dir = testing_support::freshTestDir("varnel-overlap");
      fs::create_directories(dir);
    }
    Boot b;
    b.mode = mode;
    b.prefsFile = dir / "prefs.sqlite";
    boot(b);
  }

  // Press, a short lift, a move over the cell and the release, a few frames
  // in all, as a quick hand makes them; runs `heldFrames` while lifted.
  void quickPlace(int slot, int row, int col, int heldFrames = 7) {
    BlockTrayManager* tray = BlockTrayManager::instance();
    BlockManager* board = BlockManager::instance();
    ASSERT_TRUE(tray && board);
    plat::Node* slotNode = tray->slots().at(size_t(slot));
    plat::Node* piece = BlockTrayManager::pieceIn(slotNode);
    ASSERT_NE(piece, nullptr) << "slot " << slot << " is empty";
    plat::Node* cell = board->node().findChild("Block_" + std::to_string(row) + "_" + std::to_string(col));
    ASSERT_NE(cell, nullptr);
    const plat::Camera& cam = engine->camera();
    const plat::Vec2 start = driver->screenPointOf(*slotNode);
    driver->pressAt(start);
    const plat::Vec2 p = start + plat::Vec2{0, -16};
    driver->moveTo(p);
    driver->frames(heldFrames);
    Block* b = piece->getComponent<Block>();
    ASSERT_NE(b, nullptr);
    plat::Node* anchor = b->ObjectDetails.ColliderObject.get();
    ASSERT_NE(anchor, nullptr);
    // The held piece follows the pointer; two corrections put its anchor
    // on the cell's centre.
    const plat::Vec2 target = cam.worldToScreen(cell->worldCentre());
    plat::Vec2 at = p;
    for (int i = 0; i < 2; ++i) {
      at = at + (target - cam.worldToScreen(anchor->worldCentre()));
      driver->moveTo(at);
    }
    driver->releaseAt(at);
  }

  void tapButton(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }
  int stock(const char* name) { return dump().at("boosters").at(name); }

  fs::path dir;
};

TEST_F(OverlappingMoves, ADropDuringASweepFindsTheLinesGoneAndScoresOnlyItsOwn) {
  // Five rows full but for column 0; a bar down column 0 completes them,
  // and a single dropped a few frames later lands while they are swept.
  launch("time");
  for (int r = 3; r < 8; ++r)
    for (int c = 1; c < 8; ++c) fill(r, c, 2);
  putPiece(0, "BarV5");
  putPiece(1, "Single");
  const int before = dump().at("score");
  quickPlace(0, 5, 0);  // the bar's anchor is its middle cell: rows 3..7
  quickPlace(1, 7, 4);  // on a cell of a row still being swept
  const json mid = dump();
  EXPECT_EQ(mid.at("score"), before + 5 + linePoints(5) + 1) << "each line scores once";
  const std::string row7 = gridOf(mid).at(7);
  EXPECT_NE(row7.at(4), '.') << "the single stays where it landed";
  EXPECT_EQ(row7.substr(0, 4) + row7.substr(5), ".......");
  run("wait 2");
  const json end = dump();
  EXPECT_EQ(end.at("score"), before + 5 + linePoints(5) + 1);
  EXPECT_EQ(gridOf(end).at(7), row7);
  EXPECT_TRUE(shows(7, 4)) << "the sweep does not wipe the single's picture";
  for (int r = 3; r < 7; ++r) EXPECT_EQ(gridOf(end).at(size_t(r)), "........") << "row " << r;
}

TEST_F(OverlappingMoves, APieceDroppedOnACellALineIsAboutToEmptyKeepsAllItsCells) {
  // A single on (7, 0) completes row 7 and column 0; a bar dropped on
  // (7, 0)..(7, 2) at once lands on cells already empty.
  launch("classic");
  for (int c = 1; c < 8; ++c) fill(7, c, 2);
  for (int r = 0; r < 7; ++r) fill(r, 0, 3);
  putPiece(0, "Single");
  putPiece(1, "BarH3");
  const int before = dump().at("score");
  quickPlace(0, 7, 0);
  quickPlace(1, 7, 1);  // the bar's anchor is its middle cell: (7, 0)..(7, 2)
  run("wait 2");
  const json d = dump();
  const int gem = gridOf(d).at(7).at(0) - '0';
  EXPECT_GE(gem, 1);
  EXPECT_EQ(gridOf(d).at(7).substr(0, 3), std::string(3, char('0' + gem))) << "the bar keeps its three cells";
  EXPECT_EQ(gridOf(d).at(7).substr(3), ".....");
  EXPECT_EQ(d.at("score"), before + 1 + linePoints(2) + 3);
  for (int c = 0; c < 3; ++c) EXPECT_TRUE(shows(7, c)) << "and shows them, column " << c;
}

TEST_F(OverlappingMoves, TwoQuickDropsAreTwoMovesAndUndoTakesBackOnlyTheLast) {
  launch("classic");
  putPiece(0, "Single");
  putPiece(1, "Single");
  quickPlace(0, 0, 0);
  const json afterFirst = dump();
  quickPlace(1, 5, 5);
  run("wait 1");
  ASSERT_NE(gridOf(dump()).at(5).at(5), '.');
  const int undos = stock("undo");
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d), gridOf(afterFirst)) << "the first drop stays";
  EXPECT_EQ(d.at("score"), afterFirst.at("score"));
  EXPECT_EQ(stock("undo"), undos - 1);
}

TEST_F(OverlappingMoves, ACrashRightAfterADropKeepsTheWholeMove) {
  struct Case {
    const char* what;
    int framesAfter;
  };
  for (const Case c : {Case{"the same frame", 0}, Case{"mid sweep", 4}, Case{"before the refill", 20}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    dir.clear();
    launch("classic");
    // Two rows and two columns: the drop clears four lines.
    for (int i = 0; i < 8; ++i)
      for (int k : {3, 4}) {
        if (i != 3 && i != 4) fill(k, i, 2);
        if (i != 3 && i != 4) fill(i, k, 2);
      }
    putPiece(0, "Square2");
    quickPlace(0, 3, 4);  // anchor top right: (3, 3)..(4, 4)
    if (c.framesAfter > 0) run("frames " + std::to_string(c.framesAfter));
    const json played = dump();
    ASSERT_EQ(played.at("score"), 4 + linePoints(4));
    launch("classic");
    const json back = dump();
    EXPECT_EQ(back.at("score"), played.at("score"));
    EXPECT_EQ(gridOf(back), gridOf(played));
    EXPECT_EQ(back.at("best"), played.at("score"));
  }
}

// Time mode: a cleared line's spark reaches the bar a moment after the
// move; a crash before it lands must not take it from the resumed game.
TEST_F(OverlappingMoves, ACrashBeforeTheSparksLandKeepsTheirFill) {
  struct Case {
    const char* what;
    int framesAfter;
  };
  for (const Case c :
       {Case{"the same frame", 0}, Case{"mid sweep", 6}, Case{"sparks flying", 40}, Case{"landed", 150}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    dir.clear();
    launch("time");
    // Rows 6 and 7 full but for column 0: a vertical bar there clears both.
    for (int r : {6, 7})
      for (int col = 1; col < 8; ++col) fill(r, col, 2);
    putPiece(0, "BarV2");
    const float gain = 2 * barFraction(kBarPerLine);
    quickPlace(0, 6, 0);  // the anchor is the bar's top cell: rows 6 and 7
    if (c.framesAfter > 0) run("frames " + std::to_string(c.framesAfter));
    ASSERT_EQ(gridOf(dump()).at(7), "........") << "the move cleared its lines";
    launch("time");
    const json back = dump();
    EXPECT_EQ(gridOf(back).at(7), "........");
    EXPECT_NEAR(back.at("timer").at("fill").get<double>(), gain, 0.02) << "both sparks are in the resumed bar";
  }
}

// The same when those sparks fill the bar: the resumed game drops the board
// as their landing would have, and ends where the uninterrupted one does.
TEST_F(OverlappingMoves, ACrashBeforeTheSparksFillTheBarStillDropsTheBoard) {
  json played, resumed;
  for (bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "killed before the sparks land" : "played on");
    TearDown();
    dir.clear();
    launch("time");
    for (int r : {6, 7})
      for (int col = 1; col < 8; ++col) fill(r, col, 2);
    for (int r : {1, 2, 3}) fill(r, 5, 4);  // something for the full bar to drop
    fill(2, 6, 3);
    putPiece(0, "BarV2");
    setBar(kBarFull - kBarPerLine);  // one spark short of full
    quickPlace(0, 6, 0);
    if (crash) launch("time");
    run("wait 5");
    (crash ? resumed : played) = dump();
  }
  EXPECT_EQ(gridOf(resumed), gridOf(played));
  EXPECT_EQ(resumed.at("score"), played.at("score"));
  // Both bars emptied as they dropped the board. (A spark past the full bar
  // is not kept by a crash: the stored fill stays a number from 0 to 1.)
  EXPECT_LT(played.at("timer").at("fill").get<double>(), 0.5);
  EXPECT_LT(resumed.at("timer").at("fill").get<double>(), 0.5);
}

TEST_F(OverlappingMoves, AnUndoAndABoosterAreStoredWithTheStockTheySpent) {
  launch("classic");
  putPiece(0, "Single");
  quickPlace(0, 2, 2);
  run("wait 1");
  fill(6, 6, 4);
  tapButton("btnVideo");  // takes the single back
  const json undone = dump();
  EXPECT_EQ(gridOf(undone).at(2), "........");
  launch("classic");
  json back = dump();
  EXPECT_EQ(gridOf(back).at(2), "........") << "the undo was stored";
  EXPECT_EQ(back.at("boosters").at("undo"), undone.at("boosters").at("undo"));

  putPiece(0, "Single");
  quickPlace(0, 1, 1);
  run("wait 1");
  tapButton("btnBoom");
  run("tap Block_1_1");
  const json bombed = dump();
  EXPECT_EQ(gridOf(bombed).at(1), "........") << "out of play at once";
  launch("classic");
  back = dump();
  EXPECT_EQ(gridOf(back).at(1), "........") << "the booster's move was stored at once";
  EXPECT_EQ(back.at("boosters").at("bomb"), bombed.at("boosters").at("bomb"));
}

TEST_F(OverlappingMoves, ATakenSecondChanceIsStoredAndLeavesNothingToUndo) {
  launch("boom");
  // A bomb about to go off: the next drop ends the game.
  fill(5, 0, 2);
  putBomb(5, 0, 1);
  putPiece(0, "Single");
  quickPlace(0, 0, 7);
  run("wait 2.1");
  ASSERT_EQ(dump().at("second_chance").at("open"), true);
  run("tap SecondChanceButton");
  run("frames 2");
  const json taken = dump();
  EXPECT_TRUE(taken.at("bombs").empty());
  // The video plays on; the game is stored already.
  launch("boom");
  const json back = dump();
  EXPECT_EQ(gridOf(back), gridOf(taken));
  EXPECT_TRUE(back.at("bombs").empty()) << "the exploded bomb does not come back";
  EXPECT_FALSE(GamePlay::instance()->state().canUndo()) << "nothing before the second chance to go back to";
}

}  // namespace
}  // namespace varnel
