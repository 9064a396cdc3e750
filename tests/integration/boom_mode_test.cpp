// Boom mode played through the driver: a bomb after every fifth piece, its
// counter going down with each further piece, gone with its cleared line,
// ending the game when it runs out, and kept with a stored game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "game_fixture.h"
#include "modes/boom_mode.h"
#include "presentation/effect_manager.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;

// Cells no two of which share a line, so dropping single cells there clears nothing.
Cell quietCell(int i) { return {(i / 4) * 2, (i % 4) * 2}; }

json bomb(int row, int col, int count) { return {{"row", row}, {"col", col}, {"count", count}}; }

class BoomGame : public GameFixture {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    if (!dir.empty()) fs::remove_all(dir);
  }

  // A run of the program with its preferences on disk: a second launch is
  // the next start of the game.
  void launch() {
    if (dir.empty()) {
      dir = testing_support::freshTestDir("varnel-boom");
      fs::create_directories(dir);
    }
    Boot b;
    b.mode = "boom";
    b.seed = 11;
    b.prefsFile = dir / "prefs.sqlite";
    boot(b);
  }

  BoomMode& boom() {
    GamePlay* gp = GamePlay::instance();
    EXPECT_TRUE(gp && gp->boomMode);
    return *gp->boomMode.get();
  }
  void dropSingle(Cell c) {
    putPiece(0, "Single");
    run("place 0 " + std::to_string(c.row) + " " + std::to_string(c.col));
    run("wait 0.5");
  }
  json bombs() { return dump().at("bombs"); }
  // Every bomb is drawn over the cell it names, at that cell's size.
  void expectBombsOnTheirCells() {
    for (const auto& b : boom().booms) {
      plat::Node* bomb = &b->node();
      plat::Node* cell = BlockManager::instance()->cellNode(b->cell);
      ASSERT_NE(cell, nullptr) << b->cell.row << "," << b->cell.col;
      const plat::Vec3 p = bomb->worldCentre(), q = cell->worldCentre();
      EXPECT_NEAR(p.x, q.x, 1e-3) << bomb->name();
      EXPECT_NEAR(p.y, q.y, 1e-3) << bomb->name();
      const plat::Vec2 bs = bomb->rectSize(), cs = cell->rectSize();
      EXPECT_NEAR(bs.x * bomb->worldScale().x, cs.x * cell->worldScale().x, 1e-3) << bomb->name();
    }
  }

  fs::path dir;
};

TEST_F(BoomGame, ABombLandsAfterEveryFifthPieceAndCountsDownWithEachOne) {
  for (int size : {8, 10}) {
    SCOPED_TRACE("board " + std::to_string(size));
    TearDown();
    boot("boom", size);
    std::vector<Cell> dropped;
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE("piece " + std::to_string(i + 1));
      dropped.push_back(quietCell(i));
      dropSingle(dropped.back());
      const json b = bombs();
      // Piece 5 brings the first bomb at 9; piece 10 brings the second, when the first shows 4.
      ASSERT_EQ(b.size(), size_t(i < 4 ? 0 : i < 9 ? 1 : 2)) << b;
      if (i >= 4) {
        EXPECT_EQ(b[0].at("count"), 9 - (i - 4));
      }
      if (i == 9) {
        EXPECT_EQ(b[1].at("count"), 9);
      }
      // On a cell filled by a dropped piece.
      for (const auto& one : b) {
        const Cell at{one.at("row").get<int>(), one.at("col").get<int>()};
        EXPECT_NE(std::find(dropped.begin(), dropped.end(), at), dropped.end()) << one;
      }
    }
    expectBombsOnTheirCells();
    EXPECT_EQ(dump().at("over"), false);
  }
}

TEST_F(BoomGame, AClearedLineTakesItsBombEvenOnTheMoveItWouldRunOut) {
  boot("boom");
  for (int counter : {5, 1}) {
    SCOPED_TRACE("counter " + std::to_string(counter));
    fill({{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}});
    putBomb(3, 4, counter);
    ASSERT_EQ(bombs(), json::array({bomb(3, 4, counter)}));
    expectBombsOnTheirCells();
    dropSingle({3, 7});
    run("wait 0.5");
    const json d = dump();
    EXPECT_EQ(d.at("bombs"), json::array());
    EXPECT_EQ(gridOf(d).at(3), "........");
    EXPECT_EQ(countOf(d.at("sounds"), "SFX_Boomb"), 0);
    EXPECT_EQ(countOf(d.at("log"), "Game Over"), 0);
  }
  run("wait 4");
  EXPECT_EQ(dump().at("over"), false);
}

TEST_F(BoomGame, ACounterThatRunsOutEndsTheGameOnceAndEmptiesTheBombCells) {
  struct Case {
    const char* what;
    std::vector<int> counters;  // bombs on (5, 0), (5, 2), ...
    bool ends;
  };
  const Case cases[] = {
      {"one bomb at one", {1}, true},
      {"two bombs at one", {1, 1}, true},
      {"the second of two at one", {4, 1}, true},
      {"one bomb at two", {2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    boot("boom");
    for (size_t k = 0; k < c.counters.size(); ++k) {
      fill(5, int(2 * k));
      putBomb(5, int(2 * k), c.counters[k]);
    }
    dropSingle({0, 0});
    json d = dump();
    EXPECT_EQ(countOf(d.at("sounds"), "SFX_Boomb"), c.ends ? 1 : 0);
    EXPECT_EQ(countOf(d.at("log"), "Game Over 1"), c.ends ? 1 : 0);
    if (c.ends) {
      EXPECT_EQ(d.at("bombs"), json::array()) << "every bomb flies off";
      EXPECT_EQ(gridOf(d).at(5), "........") << "their cells are emptied";
      // The desktop's house video is always ready: the second chance comes
      // first, and declining it ends the game.
      run("wait 2.1");
      ASSERT_EQ(dump().at("second_chance").at("open"), true);
      run("tap NoThanksButton");
      run("wait 0.6");
      d = dump();
      EXPECT_EQ(d.at("over"), true);
      EXPECT_EQ(countOf(d.at("stack"), "GameOver"), 1);
      EXPECT_FALSE(d.at("saved").at("boom").get<bool>()) << "the game over screen drops the stored game";
    } else {
      EXPECT_EQ(d.at("bombs"), json::array({bomb(5, 0, 1)}));
      EXPECT_EQ(gridOf(d).at(5), "1.......");
    }
  }
}

TEST_F(BoomGame, NoPieceGoesDownBetweenTheBangAndTheOffer) {
  boot("boom");
  fill(5, 0);
  putBomb(5, 0, 1);
  dropSingle({0, 0});
  json d = dump();
  ASSERT_EQ(countOf(d.at("sounds"), "SFX_Boomb"), 1);
  const json grid = d.at("grid");
  const json score = d.at("score");
  const double bang = d.at("t").get<double>();
  // Pieces that would fit, tried twice over while the end is under way: the
  // first press must not unlock the second, nor start a fifth-piece bomb.
  for (int i = 0; i < 2; ++i) {
    putPiece(1, "Single");
    run("place 1 " + std::to_string(quietCell(i + 2).row) + " " + std::to_string(quietCell(i + 2).col));
  }
  d = dump();
  ASSERT_LT(d.at("t").get<double>() - bang, 1.9) << "still before the offer";
  EXPECT_EQ(d.at("grid"), grid);
  EXPECT_EQ(d.at("score"), score);
  EXPECT_EQ(d.at("bombs"), json::array());
  ASSERT_NE(pieceIn(1), nullptr) << "the piece went back to its slot";
  run("wait 2.1");
  ASSERT_EQ(dump().at("second_chance").at("open"), true);

  // Taken: the game is the player's again.
  run("tap SecondChanceButton");
  run("wait 5.5");
  d = dump();
  ASSERT_EQ(d.at("second_chance").at("open"), false);
  ASSERT_EQ(d.at("over"), false);
  dropSingle({7, 7});
  EXPECT_NE(gridOf(dump()).at(7).back(), '.');
}

TEST_F(BoomGame, AGameThatBlewUpDoesNotComeBackAfterACrashUnlessItWasSaved) {
  struct Case {
    const char* what;
    bool takeTheSecondChance;  // and play on once before the crash
  };
  for (const Case c : {Case{"crash on the offer", false}, Case{"crash after playing on", true}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    launch();
    dropSingle(quietCell(1));
    fill(5, 0);
    putBomb(5, 0, 1);
    dropSingle(quietCell(2));
    ASSERT_EQ(countOf(dump().at("sounds"), "SFX_Boomb"), 1);
    run("wait 2.1");
    ASSERT_EQ(dump().at("second_chance").at("open"), true);
    json before;
    if (c.takeTheSecondChance) {
      run("tap SecondChanceButton");
      run("wait 5.5");
      dropSingle({7, 7});
      before = dump();
      ASSERT_EQ(before.at("stack"), json::array({"GamePlayBoom"}));
    }
    run("focus lost");

    launch();
    const json d = dump();
    ASSERT_EQ(d.at("stack"), json::array({"GamePlayBoom"}));
    if (c.takeTheSecondChance) {
      EXPECT_EQ(d.at("score"), before.at("score"));
      EXPECT_EQ(d.at("grid"), before.at("grid"));
    } else {
      EXPECT_EQ(d.at("score"), 0) << "the bang is not undone by a restart of the app";
      EXPECT_EQ(d.at("bombs"), json::array());
    }
  }
}

TEST_F(BoomGame, TheStoredGameHasTheBombOfTheMoveThatBroughtIt) {
  // Lines that take longer to clear than the move's record waits.
  for (int lines : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    TearDown();
    launch();
    for (int i = 0; i < 4; ++i) dropSingle({7, 2 * i});
    for (int r = 0; r < lines; ++r)
      for (int c = 1; c < 8; ++c) fill(r, c);
    putPiece(0, lines == 3 ? "BarV3" : "Single");
    run("place 0 " + std::to_string(lines == 3 ? 2 : 0) + " 0");
    run("wait 1");
    const json d = dump();
    ASSERT_EQ(d.at("bombs").size(), 1u);
    // A kill now resumes this very state.
    launch();
    EXPECT_EQ(dump().at("bombs"), d.at("bombs"));
  }
}

TEST_F(BoomGame, FocusLostWhileLinesClearStoresAWholeMove) {
  struct Case {
    const char* what;
    bool runOn;  // the game goes on after the focus loss, else it is killed there
  };
  for (const Case c : {Case{"killed at once", false}, Case{"running on", true}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    launch();
    for (int r = 0; r < 3; ++r)
      for (int col = 1; col < 8; ++col) fill(r, col);
    dropSingle({7, 7});
    putPiece(0, "BarV3");
    run("place 0 2 0");
    run("frames 6");  // part way through the three rows
    run("focus lost");
    if (c.runOn) run("wait 1");
    launch();
    const json d = dump();
    const std::vector<std::string> grid = gridOf(d);
    // The move is stored whole the moment it is made: never a row half cleared.
    EXPECT_EQ(d.at("score"), 1 + 3 + 60);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(grid.at(size_t(r)), "........") << "row " << r;
    EXPECT_NE(grid.at(7).back(), '.');
  }
}

TEST_F(BoomGame, TheBeesAndTheBannerGoWithTheGameTheyCameFrom) {
  auto flying = [] {
    int n = 0;
    if (EffectManager* fx = EffectManager::instance())
      for (auto& bee : fx->effectDetails.at(2).particles) n += bee && bee->activeSelf();
    return n;
  };
  auto banner = [this] {
    plat::Node* b = engine->scene().find("BeeText");
    return b && b->activeInHierarchy();
  };
  struct Case {
    const char* what;
    std::vector<std::string> leave;
    const char* screen;
  };
  const Case cases[] = {
      {"restart", {"tap PauseButton", "tap PauseButton", "tap RestartButton"}, "GamePlayBoom"},
      {"home", {"tap PauseButton", "tap PauseButton", "tap HomeButton"}, "MainScreen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    boot("boom");
    fill(5, 0);
    fill(5, 2);
    putBomb(5, 0, 1);
    putBomb(5, 2, 3);
    dropSingle({0, 0});
    ASSERT_EQ(flying(), 2);
    ASSERT_TRUE(banner());
    for (const std::string& tap : c.leave) {
      run(tap);
      run("wait 0.5");
    }
    ASSERT_EQ(stack().back(), c.screen);
    EXPECT_EQ(flying(), 0);
    EXPECT_FALSE(banner());
  }
}

TEST_F(BoomGame, RestartTakesTheBombsAndStartsTheCountAgain) {
  boot("boom");
  for (int i = 0; i < 6; ++i) dropSingle(quietCell(i));
  ASSERT_EQ(bombs().size(), 1u);
  run("tap PauseButton");
  run("wait 0.6");
  run("tap RestartButton");
  run("wait 1");
  EXPECT_EQ(bombs(), json::array());
  for (int i = 0; i < 5; ++i) {
    dropSingle(quietCell(i));
    EXPECT_EQ(bombs().size(), i < 4 ? 0u : 1u) << "after piece " << i + 1 << " of the new game";
  }
}

TEST_F(BoomGame, BombsAndTheirCountSurviveAStoredGame) {
  launch();
  for (int i = 0; i < 7; ++i) dropSingle(quietCell(i));
  const json before = dump();
  ASSERT_EQ(before.at("bombs").size(), 1u);
  ASSERT_EQ(before.at("bombs")[0].at("count"), 7);
  run("focus lost");

  launch();
  json d = dump();
  ASSERT_EQ(d.at("stack"), json::array({"GamePlayBoom"}));
  EXPECT_EQ(d.at("bombs"), before.at("bombs"));
  EXPECT_EQ(d.at("grid"), before.at("grid"));
  EXPECT_EQ(d.at("score"), before.at("score"));
  // Two pieces since the bomb went with it: three more bring the next one.
  for (int i = 7; i < 10; ++i) dropSingle(quietCell(i));
  d = dump();
  ASSERT_EQ(d.at("bombs").size(), 2u) << d.at("bombs");
  const json& first = before.at("bombs")[0];
  EXPECT_EQ(d.at("bombs")[0], bomb(first.at("row"), first.at("col"), 4));
  EXPECT_EQ(d.at("bombs")[1].at("count"), 9);
}

}  // namespace
}  // namespace varnel
