// The guided first game of classic and hexa, played through the driver as a
// new player would: the steps, the hand, the card and the real game after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui_image.h"
#include "game_fixture.h"
#include "persistence/game_data_manager.h"
#include "shell/game_controller.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Names = std::vector<std::string>;

// Plays the guided game with text commands and reads the outcome from the JSON that dump()
// returns, plus a few direct looks at GamePlay, the scene and the prefs. Every test boots through
// bootGuided, gives the first step time to settle, then drops pieces from tray slots given by
// number. Table rows drive the full playthrough and the leave-early test, while the other tests
// use fixed positions. The waits depend on one another: a finished step stays for 2 s before the
// next one, so changing one wait can change which step a later check sees.
struct GuidedCase {
  const char* name;
  const char* mode;
  int board;
  Names guidedStack;
  const char* flag;
  // JSON rather than int because the dump reports a number for the classic boards (8 or 10) but
  // the text "hex" for hexa, whose boot size is still 8.
  json boardField;
  // The hand's target per step and the piece the tray holds.
  std::vector<std::pair<int, int>> targets;
  // Runs parallel to targets and kSteps: entry i belongs to step i, and all three tray slots hold
  // that one piece.
  std::vector<std::string> pieces;
};

// In playing order. The texts are compared with the dump letter for letter, so the spelling has to
// match what the game reports.
const std::vector<std::string> kSteps{"Verticle", "Horizontal", "Both"};

class GuidedGame : public GameFixture {
 protected:
  void bootGuided(const std::string& mode, int board = 8) { boot(Boot{mode, board, 7, true}); }
  json help() { return dump().at("help"); }
  // Also false when there is no manager instance, so a true result proves both that the manager
  // exists and that the guided game is on.
  bool running() {
    auto* data = GameDataManager::instance();
    return data && data->isHelpRunning == 1;
  }
  // Counts the digits 1 to 6, which stand for gems; a row such as "..12...." adds 2. Other
  // characters, the '.' of an empty cell among them, add nothing.
  int filledCells(const json& d) {
    int n = 0;
    for (const std::string& row : gridOf(d))
      for (char c : row) n += (c >= '1' && c <= '6');
    return n;
  }
};

class WholeGuidedGame : public GuidedGame, public ::testing::WithParamInterface<GuidedCase> {};

// Each pass of the loop settles, checks the step, drops, and checks again 1 s later while the old
// step is still up. After a further 1.5 s, 2.5 s past the drop, the next step must be showing.
TEST_P(WholeGuidedGame, EachStepAdvancesThenTheCardThenTheRealGame) {
  const GuidedCase& c = GetParam();
  bootGuided(c.mode, c.board);
  json d = dump();
  EXPECT_EQ(d["stack"], c.guidedStack);
  EXPECT_EQ(d["board"], c.boardField);
  EXPECT_TRUE(running());
  // Set at the start and not at the end, so a player who leaves half way gets a normal game next
  // time, which LeaveEarly relies on.
  EXPECT_EQ(engine->prefs().getInt(c.flag, 0), 1) << "stored when the guided game starts";
  plat::Node* boosters = GamePlay::instance()->node().find("GamePlay-Content/BoosterBar");
  ASSERT_NE(boosters, nullptr);
  EXPECT_FALSE(boosters->activeInHierarchy()) << "no boosters to break the steps' patterns";

  for (size_t step = 0; step < kSteps.size(); ++step) {
    SCOPED_TRACE(kSteps[step]);
    run("wait 1.2");  // the new step's pieces and hand are in place
    d = dump();
    ASSERT_EQ(d["help"]["step"], kSteps[step]);
    EXPECT_TRUE(d["help"]["hand"].get<bool>()) << "the hand shows the move";
    const auto [row, col] = c.targets[step];
    EXPECT_EQ(d["help"]["target"], json::array({row, col}));
    for (int s = 0; s < 3; ++s) {
      ASSERT_FALSE(d["tray"][s].is_null()) << "slot " << s;
      EXPECT_EQ(d["tray"][s]["name"], c.pieces[step]);
    }
    const int before = d["score"].get<int>();
    // Takes the middle slot, so slots 0 and 2 keep their pieces. That is how the checks below can
    // tell a tray left alone from one that was dealt again.
    run("place 1 " + std::to_string(row) + " " + std::to_string(col));
    run("wait 1");  // a cell clears per frame: up to 40 cells
    d = dump();
    EXPECT_GT(d["score"].get<int>(), before + 3) << "the drop closed lines";
    EXPECT_EQ(filledCells(d), 0) << "the right drop leaves a clean board";
    EXPECT_EQ(d["help"]["step"], kSteps[step]) << "the step waits 2 s";
    EXPECT_TRUE(d["tray"][1].is_null()) << "the tray does not refill";
    EXPECT_FALSE(d["tray"][0].is_null());
    // The last step has no successor, so its 1.5 s wait is skipped and the card's timing below
    // counts from 1 s after the last drop.
    if (step + 1 < kSteps.size()) {
      run("wait 1.5");
      EXPECT_EQ(help()["step"], kSteps[step + 1]);
    }
  }

  // Now 2.1 s after the last drop: just past the step's 2 s and early in the card's one second.
  // The checks at 2.6 s and 3.2 s then fall before and after the card closes.
  run("wait 1.1");
  d = dump();
  EXPECT_EQ(d["stack"].back(), "Classic_HelpIntro_3");
  EXPECT_TRUE(d["help"].is_null());
  plat::Node* card = engine->scene().find("Classic_HelpIntro_3");
  ASSERT_NE(card, nullptr);
  EXPECT_FLOAT_EQ(card->getComponent<plat::Image>()->color.a, 1.0f) << "nothing shows through the card";
  EXPECT_EQ(card->find("Panel/Ready")->getComponent<plat::Image>(), nullptr) << "plain words, not a button's pill";
  EXPECT_FALSE(running());
  run("key back");  // the card closes itself; back does not strand the player
  run("wait 0.5");
  EXPECT_EQ(stack().back(), "Classic_HelpIntro_3") << "shown for a second";
  run("wait 0.6");
  d = dump();
  // Hexa ends here too, with the MainScreen that lay under its guided game gone. A hexa game
  // opened from the main screen is on GamePlay_hex instead, as LeaveEarly shows.
  EXPECT_EQ(d["stack"], (Names{"GamePlay"}));
  EXPECT_EQ(d["mode"], c.mode);
  EXPECT_EQ(d["board"], c.boardField);
  EXPECT_EQ(d["score"], 0);
  EXPECT_TRUE(d["help"].is_null());
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1) << "the card's click";
  // The key is the mode appended to a prefix, for example bestscoreclassic. The default of 0 means
  // a key that was never written passes as well.
  EXPECT_EQ(engine->prefs().getInt(std::string("bestscore") + c.mode, 0), 0) << "scripted points are no best";
  EXPECT_EQ(GamePlay::instance()->BestScore, 0);
  // The sign-in comes before the report, so that a missing log entry cannot be put down to nobody
  // being signed in.
  engine->services().signIn({});
  GameController::instance()->ReportScore();  // as a sign-in now would
  EXPECT_EQ(countOf(dump()["log"], "New Score:"), 0) << "nothing reported";
  d = dump();
  // A few frames for the deal, since the tray is filled by the running game and not looked at
  // before then.
  run("frames 5");
  d = dump();
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(d["tray"][s].is_null()) << "the real game deals slot " << s;
  EXPECT_EQ(filledCells(d), 0) << "on an empty board";
  EXPECT_EQ(engine->prefs().getInt(c.flag, 0), 1);
}

// Both classic sizes share targets and pieces. Hexa differs in its stack, flag and shapes. The
// name becomes part of the test's name, so it must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Boards, WholeGuidedGame,
                         ::testing::Values(GuidedCase{"Classic8",
                                                      "classic",
                                                      8,
                                                      {"GamePlay_help"},
                                                      "Classic_playedBefore",
                                                      8,
                                                      {{6, 6}, {2, 5}, {4, 5}},
                                                      {"BarV3", "BarH3", "Square2"}},
                                           GuidedCase{"Classic10",
                                                      "classic",
                                                      10,
                                                      {"GamePlay_help"},
                                                      "Classic_playedBefore",
                                                      10,
                                                      {{6, 6}, {2, 5}, {4, 5}},
                                                      {"BarV3", "BarH3", "Square2"}},
                                           GuidedCase{"Hexa",
                                                      "hexa",
                                                      8,
                                                      {"MainScreen", "GamePlay_help"},
                                                      "Hex_playedBefore",
                                                      "hex",
                                                      {{4, 3}, {3, 4}, {5, 3}},
                                                      {"HexBarCol3", "HexBarRow3", "HexTriangleDown"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuidedGame, TheFrameMarksTheGapOnTheHexagonalBoardOnly) {
  bootGuided("hexa");
  run("wait 0.2");
  EXPECT_TRUE(help()["frame"].get<bool>());
  run("place 1 4 3");
  run("wait 0.3");
  EXPECT_FALSE(help()["frame"].get<bool>()) << "hidden by the row";
  // With the 0.3 s above this is 2.3 s after the drop, past the step's 2 s wait.
  run("wait 2");
  EXPECT_TRUE(help()["frame"].get<bool>()) << "back for the second step";

  bootGuided("classic");
  run("wait 0.2");
  EXPECT_FALSE(help()["frame"].get<bool>());
}

TEST_F(GuidedGame, AColumnInTheRowStepDoesNothing) {
  bootGuided("classic");
  run("wait 0.2");
  // Rows 4 to 6 lose a cell each and column 6 fills up to the step's gap, so
  // the hand's drop now closes the column alone.
  for (int r = 4; r <= 6; ++r) empty(r, 0);
  // The upright bar dropped at row 6 covers rows 4 to 6. Column 6 then has 5 + 3 = 8 cells and
  // clears, while rows 4 to 6 stop at 7 because column 0 was emptied.
  fill({{0, 6}, {1, 6}, {2, 6}, {3, 6}, {7, 6}});
  run("place 1 6 6");
  run("wait 0.5");
  json d = dump();
  EXPECT_GT(d["score"].get<int>(), 10) << "the column cleared and scored";
  for (const std::string& row : gridOf(d)) EXPECT_EQ(row[6], '.');
  // 3 s after the drop in total, well past the 2 s after which a finished step would have moved
  // on.
  run("wait 2.5");
  d = dump();
  EXPECT_EQ(d["help"]["step"], "Verticle") << "a column does not finish this step";
  EXPECT_FALSE(d["tray"][0].is_null());
  EXPECT_FALSE(d["tray"][2].is_null());
  EXPECT_TRUE(d["tray"][1].is_null()) << "and nothing is dealt";
}

TEST_F(GuidedGame, ASecondRowWithinTheWaitAdvancesOnlyOneStep) {
  bootGuided("classic");
  run("wait 0.2");
  run("place 1 6 6");
  run("wait 0.5");  // its rows have cleared
  // Within the 2 s wait, another row: row 4 filled but for its first cell,
  // which the next upright bar closes.
  fill({{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}});
  // Slot 0 still holds an upright bar from this step. At (6, 0) it covers rows 4 to 6 of column 0,
  // and of these just row 4 is otherwise full.
  run("place 0 6 0");
  run("wait 0.3");
  EXPECT_EQ(help()["step"], "Verticle");
  EXPECT_EQ(dump()["grid"][4], "........") << "the second row cleared";
  // 2.3 s after the first drop, so the first row's wait has run out. The 3 s that follow would
  // expose a second advance started by the second row.
  run("wait 1.5");
  EXPECT_EQ(help()["step"], "Horizontal");
  run("wait 3");
  EXPECT_EQ(help()["step"], "Horizontal") << "the second row does not skip a step";
}

TEST_F(GuidedGame, ADragHidesTheHandForTheRestOfTheStep) {
  bootGuided("classic");
  run("wait 1.2");
  ASSERT_TRUE(help()["hand"].get<bool>());
  run("drag 1 1 1");
  EXPECT_FALSE(help()["hand"].get<bool>());
  run("drop");  // off the pattern: back to the tray
  // Long enough to show that idling does not bring the hand back within the same step.
  run("wait 5");
  json d = dump();
  EXPECT_FALSE(d["help"]["hand"].get<bool>());
  EXPECT_EQ(d["help"]["step"], "Verticle");
  EXPECT_FALSE(d["tray"][1].is_null()) << "the piece went back";
  run("place 1 6 6");
  // 2 s for the step to end and the same 1.2 s that the full playthrough allows for the new hand
  // to appear.
  run("wait 3.2");
  EXPECT_TRUE(help()["hand"].get<bool>()) << "the next step shows it again";
}

TEST_F(GuidedGame, APieceHeldWhenTheStepChangesLeavesThePlayerFree) {
  bootGuided("classic");
  run("wait 0.2");
  run("place 1 6 6");
  run("drag 0 1 1");  // still held when the step's pieces are replaced
  run("wait 1.5");
  ASSERT_EQ(help()["step"], "Horizontal");
  // Lets go of a piece whose step is over. If it still counted as held, the next place command
  // could not pick up another.
  run("drop");
  run("wait 0.5");
  const int before = dump()["score"].get<int>();
  // The classic target of the second step, so this drop closes lines and must raise the score.
  run("place 1 2 5");
  run("wait 0.5");
  EXPECT_GT(dump()["score"].get<int>(), before) << "the next drop is taken";
}

struct LeaveCase {
  const char* mode;
  const char* normalScreen;
};

class LeaveEarly : public GuidedGame, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveEarly, ThenPlayingAgainOpensANormalGame) {
  bootGuided(GetParam().mode);
  run("wait 0.5");
  // The first step's target for the mode. Wrapping one side in std::string makes this compare
  // text; two const char pointers would compare addresses. The drop gives the guided game a move,
  // so there is something that could wrongly be saved.
  run("place 1 " + std::string(GetParam().mode == std::string("hexa") ? "4 3" : "6 6"));
  run("tap PauseButton");
  run("wait 0.6");
  run("tap HomeButton");
  run("wait 0.6");
  ASSERT_EQ(stack(), (Names{"MainScreen"}));
  EXPECT_FALSE(running());
  EXPECT_FALSE(dump()["saved"][GetParam().mode].get<bool>()) << "the guided game is not stored";
  run("tap PlayButton");
  run("wait 0.6");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{GetParam().normalScreen}));
  EXPECT_TRUE(d["help"].is_null());
  EXPECT_EQ(d["score"], 0);
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(d["tray"][s].is_null()) << "dealt as usual, slot " << s;
}

INSTANTIATE_TEST_SUITE_P(Modes, LeaveEarly,
                         ::testing::Values(LeaveCase{"classic", "GamePlay"}, LeaveCase{"hexa", "GamePlay_hex"}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(GuidedGame, IsNeverStoredNotEvenUnderItsQuitDialog) {
  struct Case {
    const char* what;
    const char* mode;
    const char* drop;
    // The two flags place the back key either before or after the 0.6 s wait, so the dialog is up
    // while the move is recorded or appears once that is done.
    bool backRightAfterTheDrop;  // the move's own save comes with the dialog up
    bool backBeforeFocus;
  };
  const Case cases[] = {
      {"classic, focus lost", "classic", "6 6", false, false},
      {"classic, focus lost under the quit dialog", "classic", "6 6", false, true},
      {"classic, the move recorded under the quit dialog", "classic", "6 6", true, false},
      {"hexa, focus lost under the quit dialog", "hexa", "4 3", false, true},
      {"hexa, the move recorded under the quit dialog", "hexa", "4 3", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One test runs several games, so the previous one is shut down by hand. The first pass gets
    // here before its boot and GoogleTest calls TearDown once more at the end, so it must cope
    // with both.
    TearDown();
    bootGuided(c.mode);
    run("wait 0.2");
    run(std::string("place 1 ") + c.drop);
    if (c.backRightAfterTheDrop) run("key back");
    run("wait 0.6");
    if (c.backBeforeFocus) run("key back");
    // Proves that the drop counted; with no move made, finding nothing stored would mean little.
    ASSERT_GT(dump()["score"].get<int>(), 0);
    if (c.backRightAfterTheDrop || c.backBeforeFocus) {
      ASSERT_EQ(stack().back(), "Quit-Confirm-Play");
    }
    run("focus lost");
    // Looks twice: at the raw key, for example GameDatahexa, and at the saved flag that the dump
    // gives for the mode.
    EXPECT_TRUE(driver->execute(std::string("prefs get GameData") + c.mode).text == "null");
    EXPECT_FALSE(dump()["saved"][c.mode].get<bool>());
  }
}

}  // namespace
}  // namespace varnel
