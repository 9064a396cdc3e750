// The statistics of a finished game come from its record: a game left and
// resumed counts the lines it cleared before, an undone clear counts none,
// and the earlier version's statistics count on.
#include "game_fixture.h"

namespace varnel::testing_support {
namespace {

class FinishedStats : public GameFixture {
 protected:
  // Every row and column holds a hole but row 0 and column 0, whose one
  // hole is (0,0); a 2x2 hole at rows 4-5, columns 4-5. The tray: two
  // single cells and a 3x3 square, which fits nowhere. A single at (0,0)
  // clears row 0 and column 0; one at (4,4) or (5,5) clears nothing.
  void setUpBoard() {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    gp->arrange([](GameState& st) {
      for (Cell c : st.board.cells()) {
        const bool hole = (c.row == c.col && c.row != 0) || (c.row >= 4 && c.row <= 5 && c.col >= 4 && c.col <= 5) ||
                          (c.row == 0 && c.col == 0);
        if (hole)
          st.board.clearCell(c.row, c.col);
        else
          st.board.setGem(c.row, c.col, 2);
      }
    });
    putPiece(0, "Single");
    putPiece(1, "Single");
    putPiece(2, "Square3");
  }
  void place(int slot, int row, int col) {
    run("place " + std::to_string(slot) + " " + std::to_string(row) + " " + std::to_string(col));
    run("wait 1");
  }
  void tapGated(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }
  json classic8() { return dump().at("stats").at("classic_8"); }
  // The last piece fits nowhere: the game ends and its screen opens.
  void waitForTheEnd() {
    for (int i = 0; i < 20 && dump().at("over") != true; ++i) run("wait 0.5");
    ASSERT_EQ(dump().at("over"), true);
  }
};

TEST_F(FinishedStats, AGameLeftAndResumedCountsTheLinesItClearedBefore) {
  boot("classic");
  setUpBoard();
  place(0, 0, 0);
  EXPECT_EQ(GamePlay::instance()->state().board.isFilled(0, 5), false) << "row 0 cleared";
  tapGated("PauseButton");
  tapGated("HomeButton");
  ASSERT_EQ(stack(), std::vector<std::string>{"MainScreen"});
  tapGated("PlayButton");
  ASSERT_EQ(stack(), std::vector<std::string>{"GamePlay"});
  place(1, 4, 4);
  waitForTheEnd();
  const json s = classic8();
  EXPECT_EQ(s.at("games"), 1);
  EXPECT_EQ(s.at("lines"), 2) << "row 0 and column 0, cleared before the resume";
  EXPECT_EQ(s.at("longest_streak"), 1);
  EXPECT_EQ(s.at("best"), dump().at("score"));
  EXPECT_EQ(s.at("recent"), json::array({dump().at("score")}));
}

TEST_F(FinishedStats, AnUndoneClearCountsNoLines) {
  boot("classic");
  setUpBoard();
  place(0, 0, 0);
  tapGated("btnVideo");  // undo
  run("wait 1");
  EXPECT_EQ(GamePlay::instance()->state().board.isFilled(0, 0), false) << "the clear is taken back";
  EXPECT_EQ(GamePlay::instance()->state().board.isFilled(0, 5), true);
  place(0, 4, 4);
  place(1, 5, 5);
  waitForTheEnd();
  const json s = classic8();
  EXPECT_EQ(s.at("games"), 1);
  EXPECT_EQ(s.at("lines"), 0);
  EXPECT_EQ(s.at("longest_streak"), 0);
}

TEST_F(FinishedStats, TheEarlierVersionsStatisticsCountOn) {
  Boot b{"classic", 8};
  b.beforeBoot = [](plat::PrefStore& prefs) { prefs.setString("Stats_classic_8", "12,900,4800,60,4,100;200;300"); };
  boot(b);
  json s = classic8();
  EXPECT_EQ(s.at("games"), 12);
  EXPECT_EQ(s.at("average"), 400);
  setUpBoard();
  place(0, 0, 0);
  place(1, 4, 4);
  waitForTheEnd();
  s = classic8();
  const int score = dump().at("score");
  EXPECT_EQ(s.at("games"), 13);
  EXPECT_EQ(s.at("best"), 900);
  EXPECT_EQ(s.at("lines"), 62);
  EXPECT_EQ(s.at("longest_streak"), 4);
  EXPECT_EQ(s.at("recent"), json::array({100, 200, 300, score}));
  EXPECT_EQ(engine->prefs().getString("Stats_classic_8"), "12,900,4800,60,4,100;200;300") << "left as it was";
}

}  // namespace
}  // namespace varnel::testing_support
