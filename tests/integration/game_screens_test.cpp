// The window stack, the back key, the confirmation dialogs, the pause panel
// and a tap that does not move a piece, all driven as a player would.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "gameplay/pause_panel.h"
#include "shell/game_controller.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Names = std::vector<std::string>;

class Screens : public GameFixture {
 protected:
  // The input gate lets one back press or button tap through per 0.5 s.
  void pastTheInputGate() { run("frames 31"); }

  // A board with two holes in every row and column, none of them side by
  // side twice: a single fits, a 2x2 square and a vertical bar of 3 never do.
  void fillAllButTwoHolesPerLine() {
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (c != r && c != (r + 1) % 8) fill(r, c);
  }

  void playToGameOver() {
    putPiece(0, "Single");
    putPiece(1, "Square2");
    putPiece(2, "BarV3");
    fillAllButTwoHolesPerLine();
    run("place 0 0 0");
    // The board fades cell by cell, 0.05 s each, before the end screen opens.
    run("wait 4");
  }

  void pressOn(plat::Node* node) {
    plat::Vec2 p = driver->screenPointOf(*node);
    run("press " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  // A whole drag from the piece in slot 0 onto an empty cell while paused:
  // the press only unpauses, so nothing is lifted, placed or sent back.
  void dragFromSlotWhilePaused() {
    plat::Node* piece = pieceIn(0);
    ASSERT_NE(piece, nullptr);
    const json before = dump();
    ASSERT_TRUE(before["paused"].get<bool>());
    pressOn(BlockTrayManager::instance()->slots()[0]);
    EXPECT_FALSE(dump()["paused"].get<bool>());
    releaseOn(BlockManager::instance()->node().findChild("Block_4_4"));
    run("frames 20");
    const json after = dump();
    EXPECT_EQ(after["grid"], before["grid"]);
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_EQ(pieceIn(0), piece);
    EXPECT_EQ(piece->localScale().x, 0.5f);
    EXPECT_EQ(countOf(after["sounds"], "SFX_BlockPlace"), 0);
    EXPECT_EQ(countOf(after["sounds"], "SFX_MissPlace"), 0) << "nothing was picked up";
  }
  void releaseOn(plat::Node* node) {
    plat::Vec2 p = driver->screenPointOf(*node);
    run("move " + std::to_string(p.x) + " " + std::to_string(p.y));
    run("release " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
};

TEST_F(Screens, BackOnTheMainScreenAsksThenBackAgainCloses) {
  bootMainScreen();
  EXPECT_EQ(stack(), (Names{"MainScreen"}));
  run("key back");
  EXPECT_EQ(stack(), (Names{"MainScreen", "Quit-Confirm-Game"}));
  pastTheInputGate();
  run("key back");
  run("frames 40");
  EXPECT_EQ(stack(), (Names{"MainScreen"}));
  EXPECT_EQ(engine->scene().find("Quit-Confirm-Game"), nullptr) << "the dialog is gone, not only popped";
  EXPECT_FALSE(engine->quitRequested());
}

TEST_F(Screens, TheBackGateLetsOnePressThroughPerHalfSecond) {
  bootMainScreen();
  run("key back");
  run("frames 5");
  run("key back");  // too soon: must not close the dialog
  EXPECT_EQ(stack(), (Names{"MainScreen", "Quit-Confirm-Game"}));
}

struct GameScreenCase {
  const char* name;
  const char* mode;
  const char* screen;
  friend void PrintTo(const GameScreenCase& c, std::ostream* os) { *os << c.name; }
};

class BackInAGame : public Screens, public ::testing::WithParamInterface<GameScreenCase> {};

TEST_P(BackInAGame, AsksAndTheNoButtonKeepsTheGameAsItWas) {
  const GameScreenCase& c = GetParam();
  boot(c.mode, 8);
  run("place 0 4 4");
  run("frames 30");
  const json before = dump();
  ASSERT_GT(before["score"].get<int>(), 0);

  run("key back");
  EXPECT_EQ(stack(), (Names{c.screen, "Quit-Confirm-Play"}));
  pastTheInputGate();
  run("tap NoButton");
  run("frames 40");
  const json after = dump();
  EXPECT_EQ(after["stack"], (Names{c.screen}));
  EXPECT_EQ(after["grid"], before["grid"]);
  EXPECT_EQ(after["score"], before["score"]);
  EXPECT_EQ(after["tray"], before["tray"]);
}

TEST_P(BackInAGame, TheYesButtonLeavesForTheMainScreenOnly) {
  const GameScreenCase& c = GetParam();
  boot(c.mode, 8);
  run("key back");
  pastTheInputGate();
  run("tap YesButton");
  run("frames 40");
  EXPECT_EQ(stack(), (Names{"MainScreen"}));
  EXPECT_EQ(GamePlay::instance(), nullptr) << "the game screen is destroyed";
  EXPECT_FALSE(engine->quitRequested());
}

INSTANTIATE_TEST_SUITE_P(Modes, BackInAGame,
                         ::testing::Values(GameScreenCase{"Square", "classic", "GamePlay"},
                                           GameScreenCase{"Hex", "hexa", "GamePlay_hex"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screens, ANoFitMoveEndsTheGameAndBackReturnsToTheMainScreen) {
  boot("classic", 8);
  playToGameOver();
  json over = dump();
  ASSERT_TRUE(over["over"].get<bool>()) << over["stack"].dump();
  EXPECT_EQ(over["stack"], (Names{"GamePlay", "GameOver"}));
  EXPECT_EQ(over["score"], 1);
  EXPECT_EQ(countOf(over["log"], "Game Over "), 1);
  for (int s : {1, 2}) EXPECT_FALSE(over["tray"][s]["drag"].get<bool>()) << "slot " << s << " is greyed out";

  pastTheInputGate();
  run("key back");
  run("frames 40");
  EXPECT_EQ(stack(), (Names{"MainScreen"}));
  EXPECT_EQ(GamePlay::instance(), nullptr) << "the finished game is destroyed";
}

struct OpenCase {
  const char* name;
  const char* modeButton;
  bool largeBoard;
  const char* screen;
  json board;
  friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

class OpenFromMain : public Screens, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFromMain, TheGameReplacesTheMainScreen) {
  const OpenCase& c = GetParam();
  bootMainScreen();
  run(std::string("tap ") + c.modeButton);
  pastTheInputGate();
  if (c.largeBoard) {
    run("tap BoardSizeButton");
    pastTheInputGate();
  }
  run("tap PlayButton");
  run("frames 40");
  const json d = dump();
  EXPECT_EQ(d["stack"], (Names{c.screen}));
  EXPECT_EQ(d["board"], c.board);
  EXPECT_EQ(engine->scene().find("MainScreen"), nullptr);
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(d["tray"][s].is_null()) << "slot " << s << " was dealt";
}

INSTANTIATE_TEST_SUITE_P(Buttons, OpenFromMain,
                         ::testing::Values(OpenCase{"Classic8", "ClassicButton", false, "GamePlay", 8},
                                           OpenCase{"Classic10", "ClassicButton", true, "GamePlay", 10},
                                           OpenCase{"Hexa", "HexaButton", false, "GamePlay_hex", "hex"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screens, ATapOnAPieceReturnsItToItsSlotWithTheMissSound) {
  boot("classic", 8);
  plat::Node* piece = pieceIn(0);
  const json before = dump();
  run("tap objcontainer1");
  run("frames 20");
  const json after = dump();
  ASSERT_EQ(pieceIn(0), piece);
  EXPECT_EQ(piece->localScale().x, 0.5f);
  EXPECT_EQ(piece->localScale().y, 0.5f);
  EXPECT_EQ(piece->anchoredPosition().x, 0.0f);
  EXPECT_EQ(piece->anchoredPosition().y, -50.0f);
  EXPECT_EQ(countOf(after["sounds"], "SFX_MissPlace"), 1);
  EXPECT_EQ(after["grid"], before["grid"]);
  EXPECT_EQ(after["score"], before["score"]);
}

TEST_F(Screens, ThePauseButtonToggles) {
  boot("classic", 8);
  run("tap PauseButton");
  json d = dump();
  EXPECT_TRUE(d["paused"].get<bool>());
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);
  run("frames 30");
  run("tap PauseButton");
  run("frames 30");
  EXPECT_FALSE(dump()["paused"].get<bool>());
}

TEST_F(Screens, APressWhilePausedOnlyClosesThePausePanel) {
  boot("classic", 8);
  putPiece(0, "Single");
  plat::Node* panel = engine->scene().find("GamePause");
  ASSERT_NE(panel, nullptr);
  auto* anim = panel->getComponent<PausePanel>();
  run("tap PauseButton");
  run("frames 30");
  ASSERT_TRUE(dump()["paused"].get<bool>());
  ASSERT_TRUE(anim->GetBool("On"));
  dragFromSlotWhilePaused();
  EXPECT_FALSE(anim->GetBool("On"));

  // Paused with nothing over the tray (as in the second before the end
  // screen opens): the press reaches the slot and must still only unpause.
  GamePlay::instance()->isGamePaused = true;
  dragFromSlotWhilePaused();
}

// A square game screen builds only the board in play, and after a switch
// on the main screen the next game builds only the other one.
TEST_F(Screens, OnlyTheBoardInPlayIsBuilt) {
  struct Case {
    const char* mode;
    int board;
  };
  for (Case c : {Case{"classic", 8}, Case{"classic", 10}, Case{"boom", 8}, Case{"time", 10}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.board));
    boot(c.mode, c.board);
    auto boards = [&] {
      plat::Node* content = GameController::instance()->PeekWindow()->findChild("GamePlay-Content");
      Names out;
      for (plat::Node* n : content->children())
        if (n->name().rfind("BlockBoard", 0) == 0) out.push_back(n->name() + (n->activeSelf() ? "+" : "-"));
      return out;
    };
    EXPECT_EQ(boards(), Names{c.board == 10 ? "BlockBoard+" : "BlockBoard8+"});
    EXPECT_EQ(dump()["board"], c.board);

    run("tap PauseButton");
    pastTheInputGate();
    run("tap HomeButton");
    pastTheInputGate();
    run("tap BoardSizeButton");
    pastTheInputGate();
    run("tap PlayButton");
    run("frames 40");
    EXPECT_EQ(boards(), Names{c.board == 10 ? "BlockBoard8+" : "BlockBoard+"});
    EXPECT_EQ(dump()["board"], c.board == 10 ? 8 : 10);
  }
}

// Should the choice change between building the screen and its first
// frame, the other board is made then, in the same place and scale.
TEST_F(Screens, ABoardChosenAfterTheScreenWasBuiltIsMadeAtItsStart) {
  bootMainScreen();
  MainScreen::isboardFill = false;
  plat::Node* screen = GameController::instance()->SpawnUIScreen("GamePlay", true);
  ASSERT_NE(screen, nullptr);
  plat::Node* content = screen->findChild("GamePlay-Content");
  plat::Node* small = content->findChild("BlockBoard8");
  ASSERT_NE(small, nullptr);
  ASSERT_EQ(content->findChild("BlockBoard"), nullptr);
  const int at = small->siblingIndex();
  MainScreen::isboardFill = true;
  run("frames 10");
  plat::Node* large = content->findChild("BlockBoard");
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(large->activeInHierarchy());
  EXPECT_FALSE(small->activeSelf());
  EXPECT_EQ(large->siblingIndex(), at);
  EXPECT_EQ(large->localScale().x, small->localScale().x);
  EXPECT_EQ(dump()["board"], 10);
}

}  // namespace
}  // namespace varnel
