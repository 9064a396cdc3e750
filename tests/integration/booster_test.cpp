// Undo and the cell boosters, played through the driver.
#include <unistd.h>

#include <climits>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/button.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/ui_text.h"
#include "game_fixture.h"
#include "modes/boom_mode.h"
#include "persistence/game_doc.h"
#include "rewards/booster_manager.h"
#include "rewards/video_ads.h"
#include "support/test_dir.h"

namespace varnel::testing_support {
namespace {

// An empty slot becomes "" instead of being left out, so two trays compare slot by slot: with the
// piece of slot 0 used up, the result is {"", "BarH2", "BarV2"} and not a list of two.
std::vector<std::string> trayNames(const json& d) {
  std::vector<std::string> out;
  for (const auto& slot : d.at("tray")) out.push_back(slot.is_null() ? "" : slot.at("name").get<std::string>());
  return out;
}

// An 8x8 board with nothing on it, one string per row and '.' for a free cell. It fits the square
// 8x8 grid only, so the 10x10 and hexagonal tests compare with an earlier dump instead.
const std::vector<std::string> kEmpty8(8, "........");

// Fixture for the booster tests. Tests that loop over cases call TearDown themselves after a case,
// so that nothing of the last game reaches the next one; the framework then calls it once more at
// the end. The preferences directory exists only for tests that use launch.
class Boosters : public GameFixture {
 protected:
  // Past the input gate's closure after a tap.
  void tapButton(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }
  // Does not wait after the tap, unlike tapButton, so a test can look at the very next frames. A
  // caller that wants the finished clear has to wait for it.
  void tapCell(int row, int col) { run("tap Block_" + std::to_string(row) + "_" + std::to_string(col)); }
  BoosterManager& boosters() {
    BoosterManager* b = BoosterManager::instance();
    EXPECT_NE(b, nullptr);
    return *b;
  }
  void TearDown() override {
    // The base class shuts its game down first; the directory that held the game's preferences
    // goes after that.
    GameFixture::TearDown();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // A run of the program with its preferences on disk, so a second launch
  // is the next start of the game; `before` edits the store before boot.
  void launch(const std::string& mode, const std::function<void(plat::PrefStore&)>& before = {}) {
    // Only the first launch of a test makes the directory. A later one finds `dir` set and opens
    // the same prefs.sqlite, which is what turns it into a restart of the same installation.
    if (dir.empty()) {
      dir = testing_support::freshTestDir("varnel-boosters");
      std::filesystem::create_directories(dir);
    }
    Boot b;
    b.mode = mode;
    b.board = std::nullopt;
    b.seed = 5;
    b.prefsFile = dir / "prefs.sqlite";
    // Saved even without edits, so the next launch finds the same store.
    b.beforeBoot = [&before](plat::PrefStore& prefs) {
      // The hook holds `before` by reference, so it may run only while launch is still on the
      // stack, that is, inside boot(b). The test for an empty function is needed because calling
      // an empty std::function throws.
      if (before) before(prefs);
    };
    boot(b);
  }
  std::filesystem::path dir;

  // Sets a stock as if it had been stored before the game opened.
  void setStock(int type, int n) {
    // The order matters: the store is written first and then read back into the running manager,
    // which would otherwise go on with the count it already holds. The game must be booted, since
    // both the engine and the manager are used.
    engine->prefs().setInt(BoosterManager::stockKey(type), n);
    boosters().ReadStocks();
  }
};

// Plays two moves and undoes the second, then tries to undo the first as well. The pieces are set
// by hand so that the chosen cells fit them whatever was dealt.
TEST_F(Boosters, UndoTakesBackTheLastMoveOnlyOnce) {
  boot("classic");
  putPiece(0, "Single");
  putPiece(1, "BarH2");
  putPiece(2, "BarV2");
  run("wait 1.1");  // the opening tray is recorded in the first snapshot
  const json opening = dump();

  run("place 0 0 0");
  run("wait 0.5");
  const json afterFirst = dump();
  ASSERT_NE(gridOf(afterFirst), kEmpty8);
  run("place 1 5 5");
  run("wait 0.5");
  ASSERT_NE(gridOf(dump()), gridOf(afterFirst));

  // Despite its name, btnVideo is the undo button: a tap on it takes from the "undo" stock, which
  // is stored under "Videoclassic".
  tapButton("btnVideo");
  json d = dump();
  EXPECT_EQ(gridOf(d), gridOf(afterFirst));
  EXPECT_EQ(d.at("score"), afterFirst.at("score"));
  EXPECT_EQ(trayNames(d), trayNames(afterFirst));
  EXPECT_EQ(d.at("boosters").at("undo"), 1);
  EXPECT_EQ(d.at("boosters").at("armed"), nullptr);
  EXPECT_EQ(engine->prefs().getInt("Videoclassic", -1), 1);

  // The older snapshot is gone: a second undo in a row is refused, changes
  // nothing and spends nothing, and the button shows it.
  EXPECT_FALSE(boosters().btnVideo->interactable());
  tapButton("btnVideo");
  const json again = dump();
  EXPECT_EQ(gridOf(again), gridOf(afterFirst));
  EXPECT_EQ(again.at("score"), afterFirst.at("score"));
  EXPECT_EQ(trayNames(again), trayNames(d));
  EXPECT_EQ(again.at("boosters").at("undo"), 1);
  // The next move can be undone again.
  run("place 2 3 0");
  // The move has to settle before the undo is accepted, so the button is looked at only after this
  // wait.
  run("wait 0.5");
  EXPECT_TRUE(boosters().btnVideo->interactable());
  tapButton("btnVideo");
  EXPECT_EQ(gridOf(dump()), gridOf(afterFirst));
  // Two undos went through and the refused one cost nothing: 2 - 1 - 1 = 0.
  EXPECT_EQ(dump().at("boosters").at("undo"), 0);
}

// Covers the starts from which no move can be taken back. In the last one a move was made, but in
// the game before the restart, so its undo point must not carry over.
TEST_F(Boosters, UndoWithNothingToTakeBackIsRefused) {
  struct Case {
    const char* what;
    const char* before;  // driver commands before the undo, ';' apart
  };
  const Case cases[] = {
      {"a new game", "wait 1.1"},
      {"a new game, before the tray is recorded", "frames 1"},
      {"after a restart", "place 0 3 3;wait 0.5;tap PauseButton;frames 30;tap RestartButton;wait 1.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot("classic");
    std::string line;
    // Splits the text at ';' and runs each part. The loop has no condition of its own: the closing
    // zero byte runs the last part and then breaks, so "wait 1.1", which has no ';', still runs
    // once.
    for (const char* p = c.before;; ++p) {
      if (*p == ';' || *p == 0) {
        run(line);
        line.clear();
        if (*p == 0) break;
      } else {
        line += *p;
      }
    }
    const json before = dump();
    EXPECT_FALSE(boosters().btnVideo->interactable());
    tapButton("btnVideo");
    const json d = dump();
    EXPECT_EQ(gridOf(d), gridOf(before));
    EXPECT_EQ(d.at("score"), before.at("score"));
    EXPECT_EQ(trayNames(d), trayNames(before));
    // Still the full starting stock of two, so the refused tap was not charged.
    EXPECT_EQ(d.at("boosters").at("undo"), 2);
    EXPECT_EQ(d.at("boosters").at("armed"), nullptr);
    TearDown();
  }
}

// The drop is whole in the state at once, so an undo while it is still being
// shown (its cells bouncing, its line sweeping, the refill on its way) takes
// it back at once and cuts the rest of its showing short: nothing of it shows
// up later on the board, the score or the time bar.
TEST_F(Boosters, UndoWhileAMoveIsShownTakesItBackAtOnce) {
  struct Case {
    const char* mode;
    bool clears;     // the drop completes the top row
    int frames;      // after the drop, before the undo
    bool afterUndo;  // an undo before it left nothing to undo, the button faded
  };
  const Case cases[] = {
      {"classic", true, 0, false},  {"classic", true, 5, false}, {"classic", true, 10, false},
      {"classic", false, 3, false}, {"classic", false, 0, true}, {"classic", true, 0, true},
      {"time", true, 5, false},     {"time", true, 10, false},   {"boom", true, 5, false},
      {"boom", false, 3, false},    {"boom", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.clears ? " clearing" : " plain") + " after " + std::to_string(c.frames) +
                 " frames" + (c.afterUndo ? ", after an undo" : ""));
    boot(c.mode);
    fill({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}}, 3);
    GamePlay::instance()->SaveBoardData();
    run("wait 0.6");
    if (c.afterUndo) {
      putPiece(1, "Single");
      run("place 1 7 7");
      run("wait 1");
      tapButton("btnVideo");
      ASSERT_FALSE(GamePlay::instance()->state().canUndo());
      ASSERT_FALSE(boosters().btnVideo->interactable());
    }
    const json before = dump();
    const GameState was = GamePlay::instance()->state();
    putPiece(0, "Single");
    // putPiece dealt a new piece outside a move: the undo brings back the tray as it was then.
    const json dealt = dump();
    run(c.clears ? "place 0 0 0" : "place 0 4 4");
    if (c.frames > 0) run("frames " + std::to_string(c.frames));
    ASSERT_TRUE(GamePlay::instance()->moveInProgress()) << "the move is still being shown";
    run("tap btnVideo");
    const json now = dump();
    EXPECT_EQ(gridOf(now), gridOf(before)) << "taken back at once";
    EXPECT_EQ(now.at("score"), before.at("score"));
    EXPECT_EQ(now.at("boosters").at("undo"), before.at("boosters").at("undo").get<int>() - 1) << "one undo spent";
    run("wait 2");
    const json later = dump();
    EXPECT_EQ(gridOf(later), gridOf(before)) << "nothing of the drop came back";
    EXPECT_EQ(trayNames(later), trayNames(dealt));
    for (Cell cell : was.board.cells())
      EXPECT_EQ(shows(cell.row, cell.col), was.board.isFilled(cell.row, cell.col))
          << "the picture of " << cell.row << "," << cell.col;
    EXPECT_EQ(GamePlay::instance()->txtScore->text, std::to_string(was.score));
    EXPECT_FALSE(GamePlay::instance()->moveInProgress());
    EXPECT_FALSE(BlockManager::instance()->moving());
    EXPECT_EQ(GamePlay::instance()->state().timeFill, was.timeFill) << "no spark of the undone lines counts";
    EXPECT_EQ(GamePlay::instance()->state().bombs.size(), was.bombs.size());
    for (const auto& slot : later.at("tray")) {
      if (!slot.is_null()) {
        EXPECT_TRUE(slot.at("drag").get<bool>());
      }
    }
    TearDown();
  }
}

// A drop that ends the game (here a bomb that goes off) is not taken back,
// not even while it is still being shown: the undo is not spent and the end
// comes as usual.
TEST_F(Boosters, UndoOfADropThatEndedTheGameIsRefusedAtOnce) {
  boot("boom");
  fill(5, 0, 2);
  putBomb(5, 0, 1);
  GamePlay::instance()->SaveBoardData();
  run("wait 0.6");
  putPiece(0, "Single");
  run("place 0 0 7");
  ASSERT_TRUE(GamePlay::instance()->state().over);
  EXPECT_FALSE(boosters().btnVideo->interactable());
  run("tap btnVideo");
  EXPECT_EQ(dump().at("boosters").at("undo"), 2) << "nothing spent";
  EXPECT_TRUE(GamePlay::instance()->state().over);
  run("wait 2.5");
  const json d = dump();
  EXPECT_TRUE(d.at("second_chance").at("open").get<bool>() || d.at("over").get<bool>()) << d.at("stack").dump();
}

// The score counts up after a clear for longer than the move takes to
// settle; an undo in that time shows the score it went back to.
TEST_F(Boosters, UndoWhileTheScoreCountsShowsTheScoreItWentBackTo) {
  boot("classic");
  fill({{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}},
       3);
  GamePlay::instance()->SaveBoardData();
  const int before = dump().at("score");
  putPiece(0, "Single");
  run("place 0 0 0");
  for (int i = 0; i < 200 && GamePlay::instance()->moveInProgress(); ++i) run("frames 1");
  tapButton("btnVideo");
  run("wait 2");
  EXPECT_EQ(dump().at("score"), before);
  EXPECT_EQ(GamePlay::instance()->txtScore->text, std::to_string(before));
}

TEST_F(Boosters, UndoOfTheFirstMoveBringsBackTheOpeningTray) {
  boot("classic", 10);
  run("wait 1.1");
  const json opening = dump();
  run("place 2 4 4");
  run("wait 0.5");
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d), gridOf(opening));
  EXPECT_EQ(d.at("score"), 0);
  EXPECT_EQ(trayNames(d), trayNames(opening));
  // The fit test judges the restored tray.
  EXPECT_EQ(countOf(d.at("log"), "CheckForRestObjectPlacing 2"), 1);
  // Each piece must be free to drag again. The lookup also proves that no slot is empty, because a
  // null slot has no "drag" and at() would throw.
  for (const auto& slot : d.at("tray")) EXPECT_TRUE(slot.at("drag").get<bool>());
}

// A first move made before the opening tray was recorded (within a second
// of the deal) still gets the opening tray back.
TEST_F(Boosters, UndoOfAQuickFirstMoveBringsBackTheOpeningTray) {
  for (const char* mode : {"classic", "time", "boom"}) {
    SCOPED_TRACE(mode);
    boot(mode);
    const json opening = dump();
    // A quick hand: press, lift, one sweep to the cell and let go.
    BlockTrayManager* tray = BlockTrayManager::instance();
    const plat::Camera& cam = engine->camera();
    // The gesture is spelt out by hand here instead of using "place", so that the time between the
    // deal and the drop stays under test control.
    const plat::Vec2 start = driver->screenPointOf(*tray->slots().at(2));
    run("press " + std::to_string(int(start.x)) + " " + std::to_string(int(start.y)));
    run("frames 8");
    // Looked up only after the press and its eight frames, so the position read next is that of
    // the lifted piece and not of the piece at rest.
    Block* b = blockIn(2);
    ASSERT_NE(b, nullptr);
    const plat::Vec2 anchor = cam.worldToScreen(b->ObjectDetails.ColliderObject->worldCentre());
    plat::Node* cell = BlockManager::instance()->node().findChild("Block_4_4");
    // The finger and the piece's anchor are at different points, so the finger is moved by the
    // distance the anchor still has to go. With a start of (100, 50), an anchor at (100, 90) and a
    // cell at (160, 300), the distance is (60, 210) and the finger goes to (160, 260).
    const plat::Vec2 goal = start + (cam.worldToScreen(cell->worldCentre()) - anchor);
    const std::string at = std::to_string(int(goal.x)) + " " + std::to_string(int(goal.y));
    run("move " + at);
    run("move " + at);
    run("release " + at);
    // Kept short on purpose: a longer wait before the drop would let the opening tray be recorded
    // first, and the test would repeat the ordinary case.
    run("wait 0.3");
    ASSERT_NE(gridOf(dump()), gridOf(opening)) << "the piece was dropped";
    tapButton("btnVideo");
    const json d = dump();
    EXPECT_EQ(gridOf(d), gridOf(opening));
    EXPECT_EQ(trayNames(d), trayNames(opening));
    EXPECT_EQ(d.at("boosters").at("undo"), 1);
  }
}

// A restarted game is a new game: its first move can be taken back too.
TEST_F(Boosters, UndoOfTheFirstMoveAfterARestartBringsBackItsOpeningTray) {
  boot("classic");
  run("place 0 0 0");
  run("wait 0.5");
  tapButton("PauseButton");
  run("tap RestartButton");
  // Long enough for the restarted game to be dealt and its opening tray recorded, so the dump
  // below shows the state the undo has to bring back.
  run("wait 1.5");
  const json opening = dump();
  ASSERT_EQ(gridOf(opening), kEmpty8);
  run("place 2 4 4");
  run("wait 0.5");
  ASSERT_NE(gridOf(dump()), kEmpty8);
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d), kEmpty8);
  EXPECT_EQ(d.at("score"), 0);
  EXPECT_EQ(trayNames(d), trayNames(opening));
  EXPECT_EQ(d.at("boosters").at("undo"), 1);
}

TEST_F(Boosters, UndoAfterARowClearBringsTheRowBack) {
  boot("classic");
  run("wait 1.1");
  // Three cells lie in row 2 and one at (5, 5) outside it. The outside cell shows that the clear,
  // and later the undo, leave the other rows as they were.
  fill({{2, 0}, {2, 3}, {2, 7}, {5, 5}}, 4);
  // Without this save the undo would return to the board before fill, and the row expected below
  // would be missing.
  GamePlay::instance()->SaveBoardData();  // recorded as the last move
  tapButton("btnClearRow");
  tapCell(2, 3);
  run("wait 1");
  ASSERT_EQ(gridOf(dump())[2], "........");
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d)[2], "4..4...4");
  EXPECT_EQ(gridOf(d)[5], ".....4..");
  EXPECT_EQ(d.at("boosters").at("row"), 1) << "an undo gives no booster back";
}

// The "lastMoveData" key is shared by every mode and board size; a stored
// snapshot of another game must never be laid onto this one.
TEST_F(Boosters, UndoRefusesASnapshotOfAnotherGame) {
  auto snapshot = [](const char* modeId, const char* board, int row) {
    plat::XmlDocument doc = gamedoc::fresh();
    plat::XmlElement mode = gamedoc::fixed(doc, "currentMode");
    mode.setAttribute("modeId", modeId);
    if (board) mode.setAttribute("board", board);
    gamedoc::fixed(doc, "currentScore").setAttribute("score", "40");
    for (int c = 0; c < 8; ++c) gamedoc::writeCell(doc, row, c, 2);
    return doc.toText();
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a hexa game", snapshot("3", nullptr, 4)},  {"a boom game", snapshot("6", "8", 4)},
      {"the 10x10 board", snapshot("0", "10", 4)}, {"an 8x8 snapshot with cells off this board", snapshot("0", "8", 9)},
      {"no mode", snapshot("", "8", 4)},           {"text that does not parse", "<resources><block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot("classic");
    putPiece(0, "Single");  // fits at the corner whatever the deal
    run("place 0 0 0");
    run("wait 0.5");
    ASSERT_NE(gridOf(dump())[0][0], '.') << "the move to take back was made";
    // The stored undo point is another game's when the game comes back.
    leaveAndResumeWithUndo(c.text);
    const json before = dump();
    tapButton("btnVideo");
    const json d = dump();
    EXPECT_EQ(gridOf(d), gridOf(before));
    EXPECT_EQ(d.at("score"), before.at("score"));
    EXPECT_EQ(trayNames(d), trayNames(before));
    EXPECT_EQ(d.at("boosters").at("undo"), 2) << "no undo is spent on it";
    EXPECT_EQ(countOf(before.at("log"), "nothing is undone") + countOf(before.at("log"), "no move to undo"), 1)
        << "the resume says why";
    EXPECT_EQ(GameDataManager::instance()->lastMoveData, "");
    TearDown();
  }
}

TEST_F(Boosters, UndoInANewGameOfAnotherModeKeepsTheOldGameOut) {
  boot("classic");
  run("place 0 0 0");
  run("wait 0.5");
  run("place 1 4 4");
  run("wait 0.5");
  run("tap PauseButton");
  run("frames 30");
  run("tap HomeButton");  // stores the classic game and its undo snapshot
  run("frames 40");
  // Makes sure there is something that could leak into the next game. With an empty key the checks
  // further down would hold without proving anything.
  ASSERT_NE(engine->prefs().getString("lastMoveData"), "") << "the classic game's undo point is stored";
  run("tap HexaButton");
  run("frames 31");
  run("tap PlayButton");
  run("frames 40");
  // The switch of mode really happened; otherwise the comparison would be between two dumps of the
  // classic game.
  ASSERT_EQ(dump().at("board"), "hex");
  const json before = dump();
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d), gridOf(before));
  EXPECT_EQ(d.at("score"), 0);
  EXPECT_EQ(trayNames(d), trayNames(before));
  EXPECT_EQ(d.at("boosters").at("undo"), 2);
  EXPECT_FALSE(BoosterManager::undoAvailable()) << "the new game has nothing to take back";
  EXPECT_EQ(GameDataManager::instance()->lastMoveData, "");
}

// One cell booster and what using it on cell (2, 3) should leave behind. `stock` serves twice: as
// the name of the count and as the value of "armed" while the booster waits for its touch.
struct CellBooster {
  const char* what;
  const char* button;
  const char* stock;  // the dump's name
  const char* key;
  // The whole grid after the clear, one string per row.
  std::vector<std::string> after;
  const char* sound;
};

TEST_F(Boosters, EachCellBoosterClearsItsCellsAndTakesOneFromItsStock) {
  // All three start from "1..1...1" in row 2 and "...1...." in row 3. The bomb takes (2, 3) alone,
  // the row clear takes all three cells of row 2, and the column clear takes (2, 3) and (3, 3) but
  // leaves columns 0 and 7.
  const CellBooster cases[] = {
      {"bomb",
       "btnBoom",
       "bomb",
       "Boomclassic",
       {"........", "........", "1......1", "...1....", "........", "........", "........", "........"},
       "SFX_Boomb"},
      {"row",
       "btnClearRow",
       "row",
       "Rowclassic",
       {"........", "........", "........", "...1....", "........", "........", "........", "........"},
       "SFX_DestroySingleLine"},
      {"column",
       "btnClearColumn",
       "column",
       "Columnclassic",
       {"........", "........", "1......1", "........", "........", "........", "........", "........"},
       "SFX_DestroySingleLine"},
  };
  for (const CellBooster& c : cases) {
    SCOPED_TRACE(c.what);
    boot("classic");
    fill({{2, 0}, {2, 3}, {2, 7}, {3, 3}}, 1);
    // Gives the undo at the end of the case a state with these four cells in it.
    GamePlay::instance()->SaveBoardData();
    tapButton(c.button);
    EXPECT_EQ(dump().at("boosters").at("armed"), c.stock);
    tapCell(2, 3);
    // Read before any wait: the booster is put away by the touch itself and not when the cells
    // have finished clearing, so a second touch cannot use it again.
    EXPECT_EQ(dump().at("boosters").at("armed"), nullptr) << "disarmed by the touch";
    run("wait 1");
    const json d = dump();
    EXPECT_EQ(gridOf(d), c.after);
    EXPECT_EQ(d.at("boosters").at(c.stock), 1);
    EXPECT_EQ(engine->prefs().getInt(c.key, -1), 1);
    EXPECT_EQ(d.at("score"), 0) << "boosters give no score";
    EXPECT_EQ(countOf(d.at("sounds"), c.sound), 1);
    // The other stocks are untouched.
    int total = 0;
    for (const char* k : {"bomb", "row", "column", "undo"}) total += d.at("boosters").at(k).get<int>();
    // Four stocks of two make 8, and one booster was used. It is added up before the undo below,
    // which would take one more.
    EXPECT_EQ(total, 7);
    // Recorded as a move: undo brings the cells back.
    tapButton("btnVideo");
    EXPECT_EQ(gridOf(dump())[2], "1..1...1");
    EXPECT_EQ(gridOf(dump())[3], "...1....");
    TearDown();
  }
}

TEST_F(Boosters, TheBombFallsOnItsCellBeforeTheCellBreaks) {
  boot("classic");
  fill(5, 2, 3);
  tapButton("btnBoom");
  tapCell(5, 2);
  // Only a few frames, so the bomb is caught on its way down. By the end of the 0.3 s wait further
  // on it has gone.
  run("frames 3");
  // The object that falls on the cell belongs to the game and is switched on and off, so the same
  // pointer can be checked again after the fall.
  plat::Node* hammer = GamePlay::instance()->hammerBreakBlock.get();
  ASSERT_NE(hammer, nullptr);
  EXPECT_TRUE(hammer->activeInHierarchy());
  const plat::Vec3 cell = engine->scene().find("Block_5_2")->worldPosition();
  // The bomb is placed 0.1 to the right of the cell's position and at the same height.
  EXPECT_NEAR(hammer->worldPosition().x, cell.x + 0.1f, 0.01f);
  EXPECT_NEAR(hammer->worldPosition().y, cell.y, 0.01f);
  // The grid and the picture differ for a moment: the cell no longer counts as filled, while its
  // block stays visible until the bomb has landed.
  EXPECT_EQ(gridOf(dump())[5], "........") << "out of play at once";
  EXPECT_TRUE(shows(5, 2)) << "still shown while the bomb falls";
  run("wait 0.3");
  EXPECT_FALSE(hammer->activeInHierarchy());
  EXPECT_FALSE(shows(5, 2));
}

TEST_F(Boosters, TheFitTestRunsAfterACellBooster) {
  for (const char* button : {"btnBoom", "btnClearRow", "btnClearColumn"}) {
    SCOPED_TRACE(button);
    boot("classic");
    std::vector<Cell> all;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) all.push_back({r, c});
    // With all 64 cells taken, not even a single cell fits, so any piece that can be dragged
    // afterwards owes it to the booster.
    fill(all, 5);
    for (int s = 0; s < 3; ++s) {
      putPiece(s, "Single");
      // Blocked by hand, so that only a new fit test can release the pieces. All three are single
      // cells because the bomb opens just one cell, (4, 4), and that has to be enough for each of
      // them.
      blockIn(s)->CanDrag = false;
    }
    tapButton(button);
    tapCell(4, 4);
    run("wait 1");
    const json d = dump();
    for (const auto& slot : d.at("tray")) EXPECT_TRUE(slot.at("drag").get<bool>());
    EXPECT_FALSE(d.at("over").get<bool>());
    TearDown();
  }
}

// The two boosters treat an empty target differently: the bomb needs a block and stays at 2, while
// the row clear is charged whatever the row holds and goes from 2 to 1.
TEST_F(Boosters, ABombOnAnEmptyCellSpendsNothingButARowClearOnAnEmptyRowDoes) {
  boot("classic");
  tapButton("btnBoom");
  tapCell(4, 4);
  run("wait 1");
  EXPECT_EQ(dump().at("boosters").at("bomb"), 2);
  tapButton("btnClearRow");
  tapCell(4, 4);
  run("wait 1");
  EXPECT_EQ(dump().at("boosters").at("row"), 1);
}

// A video-ads service with nothing to show.
class NoVideos : public VideoAds {
 public:
  bool IsReady(const std::string&) const override { return false; }
  // Answers before it returns, so the caller gets its result while it is still inside Show.
  void Show(const std::string&, std::function<void(ShowResult)> done) override { done(ShowResult::Failed); }
};

// Ends the use of a test's own service when the scope is left. A destructor does this also when a
// failed ASSERT returns early, so the replacement does not reach the tests that follow.
struct RestoreVideoAds {
  ~RestoreVideoAds() { setVideoAds(nullptr); }
};

TEST_F(Boosters, AnEmptyStockOffersAVideoAndWithoutOneTheButtonIsOff) {
  RestoreVideoAds restore;
  // Put in place before the boot, so the game never sees another service in this test.
  setVideoAds(std::make_unique<NoVideos>());
  boot("classic");
  fill(2, 2);
  setStock(BoosterManager::kClearRow, 0);
  json d = dump();
  ASSERT_EQ(d.at("boosters").at("row"), 0);
  tapButton("btnClearRow");
  plat::Node* offer = boosters().popUpOffer.get();
  ASSERT_NE(offer, nullptr);
  EXPECT_TRUE(offer->activeInHierarchy());
  // The booster counts as armed while its offer is open, although its stock is 0. Closing the
  // offer disarms it, as checked below.
  EXPECT_EQ(dump().at("boosters").at("armed"), "row");
  EXPECT_FALSE(boosters().btnOfferVideo->interactable());
  EXPECT_EQ(boosters().txtOfferNotice->text, "No video available right now");
  tapCell(2, 2);  // the offer lies over the board
  run("wait 1");
  // The block is still there, so the tap did not go through the offer to the armed row clear.
  EXPECT_EQ(gridOf(dump())[2], "..1.....");
  tapButton("CloseButton");
  EXPECT_FALSE(offer->activeInHierarchy());
  d = dump();
  EXPECT_EQ(d.at("boosters").at("armed"), nullptr);
  EXPECT_EQ(d.at("boosters").at("row"), 0);
}

// The desktop's house video: watched to its end it credits two; closed
// early it credits nothing and the offer stays, with one video fewer.
TEST_F(Boosters, TheOfferPlaysTheHouseVideoAndAWatchedOneCreditsTwo) {
  boot("classic");
  setStock(BoosterManager::kClearRow, 0);
  tapButton("btnClearRow");
  EXPECT_TRUE(boosters().btnOfferVideo->interactable());
  EXPECT_EQ(boosters().txtOfferNotice->text, "2 videos left in this game");
  tapButton("VideoButton");
  json d = dump();
  ASSERT_EQ(d.at("video"), true);
  EXPECT_EQ(d.at("stack").back(), "HouseVideo");
  run("tap VideoCloseButton");
  // Enough for the close to take effect, but shorter than the time the input gate stays shut. That
  // is why another wait comes before the next tap on a button.
  run("frames 2");
  d = dump();
  EXPECT_EQ(d.at("video"), false);
  EXPECT_EQ(countOf(d.at("log"), "The ad was skipped before reaching the end."), 1);
  EXPECT_EQ(countOf(d.at("log"), "The ad was successfully shown."), 0);
  EXPECT_EQ(d.at("boosters").at("row"), 0);
  EXPECT_EQ(d.at("boosters").at("armed"), "row");
  EXPECT_TRUE(boosters().popUpOffer->activeInHierarchy());
  // A skipped video uses up one of the two offers even though it credits nothing.
  EXPECT_EQ(boosters().txtOfferNotice->text, "1 video left in this game");

  run("wait 0.6");
  tapButton("VideoButton");  // and 0.6 s of it
  // Together with the 0.6 s inside tapButton this makes 4.6 s of video without a reward. The next
  // 0.5 s brings it to 5.1 s, so the end has to fall between the two.
  run("wait 4");
  EXPECT_EQ(dump().at("boosters").at("row"), 0) << "nothing before the end";
  run("wait 0.5");
  d = dump();
  EXPECT_EQ(d.at("video"), false);
  EXPECT_EQ(d.at("boosters").at("row"), 2);
  EXPECT_EQ(d.at("boosters").at("armed"), "row") << "still armed after the reward";
  // The video-ads path writes the line twice: its result, then the reward.
  EXPECT_EQ(countOf(d.at("log"), "The ad was successfully shown."), 2);
  EXPECT_FALSE(boosters().popUpOffer->activeInHierarchy());
  EXPECT_TRUE(boosters().popUpReward->activeInHierarchy());
  EXPECT_EQ(engine->prefs().getInt("Rowclassic", -1), 2);
  // The video's screen has left the stack and only the game remains.
  EXPECT_EQ(d.at("stack"), json::array({"GamePlay"}));
}

// A service that answers at once, watched to the end or not.
class ReadyVideos : public VideoAds {
 public:
  explicit ReadyVideos(bool finish) : finish_(finish) {}
  // Ready for the rewarded placement alone, so a request under another name would find the offer
  // button off.
  bool IsReady(const std::string& placement) const override { return placement == kRewardedPlacement; }
  void Show(const std::string&, std::function<void(ShowResult)> done) override {
    // The callback runs inside Show. The game therefore has to cope with a reward that arrives
    // before its own request has returned.
    done(finish_ ? ShowResult::Finished : ShowResult::Skipped);
  }

 private:
  bool finish_;
};

// Runs the same requests with a service whose videos are watched to the end and with one whose
// videos are skipped. The count of offers grows in both, the stock only in the first.
TEST_F(Boosters, AWatchedVideoCreditsTwoAndOnlyTwoOffersAreMadePerGame) {
  RestoreVideoAds restore;
  for (bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "watched" : "skipped");
    setVideoAds(std::make_unique<ReadyVideos>(finish));
    boot("classic");
    setStock(BoosterManager::kBomb, 0);
    tapButton("btnBoom");
    EXPECT_TRUE(boosters().btnOfferVideo->interactable());
    tapButton("VideoButton");
    json d = dump();
    EXPECT_EQ(d.at("boosters").at("bomb"), finish ? 2 : 0);
    if (finish) {
      EXPECT_EQ(boosters().countWatchAdsBooster[BoosterManager::kBomb], 1);
      EXPECT_EQ(d.at("boosters").at("armed"), "bomb") << "still armed after the reward";
      EXPECT_TRUE(boosters().popUpReward->activeInHierarchy());
      EXPECT_EQ(countOf(d.at("log"), "The ad was successfully shown."), 2);
    } else {
      EXPECT_EQ(countOf(d.at("log"), "The ad was skipped before reaching the end."), 1);
    }
    // The second and a refused third request.
    boosters().OnBoosterShowAdsPressed(BoosterManager::kBomb);
    // The count is already at 2, so this request changes nothing. The stock shows it as well:
    // after watched videos it is 2 + 2 = 4 and not 6.
    boosters().OnBoosterShowAdsPressed(BoosterManager::kBomb);
    EXPECT_EQ(boosters().countWatchAdsBooster[BoosterManager::kBomb], 2);
    EXPECT_EQ(dump().at("boosters").at("bomb"), finish ? 4 : 0);
    // A new game makes the offers again; the stock stays.
    boosters().Reset();
    // Only the count of offers goes back to 0; what the videos credited belongs to the stock and
    // outlives the game.
    EXPECT_EQ(boosters().countWatchAdsBooster[BoosterManager::kBomb], 0);
    EXPECT_EQ(dump().at("boosters").at("bomb"), finish ? 4 : 0);
    TearDown();
  }
}

TEST_F(Boosters, StocksAreKeptPerMode) {
  boot("classic");
  EXPECT_EQ(dump().at("boosters"), json::parse(R"({"bomb":2,"row":2,"column":2,"undo":2,"armed":null})"));
  tapButton("btnClearRow");
  // No cells are needed for this, since a row clear is charged on an empty row too.
  tapCell(0, 0);
  run("wait 1");
  EXPECT_EQ(engine->prefs().getInt("Rowclassic", -1), 1);
  run("tap PauseButton");
  run("frames 30");
  run("tap HomeButton");
  run("frames 40");
  run("tap HexaButton");
  run("frames 31");
  run("tap PlayButton");
  run("frames 40");
  ASSERT_EQ(dump().at("mode"), "hexa");
  EXPECT_EQ(dump().at("boosters").at("row"), 2);
  // The two shown for this mode are the default. Nothing is written for a mode until its stock
  // changes, so the key must not exist yet.
  EXPECT_FALSE(engine->prefs().hasKey("Rowhexa"));
  EXPECT_EQ(dump().at("boosters").at("undo"), 2);
}

TEST_F(Boosters, TheLabelsShowTheStocksAndTheLastOneLeavesAnOffer) {
  boot("classic");
  fill(3, 3);
  setStock(BoosterManager::kBomb, 1);
  // setStock changes the count behind the labels, so they are refreshed by hand before their text
  // is read.
  boosters().UpdateInforBooster();
  EXPECT_EQ(boosters().textBoom->text, "1");
  EXPECT_EQ(boosters().textClearRow->text, "2");
  tapButton("btnBoom");
  tapCell(3, 3);
  run("wait 1");
  json d = dump();
  EXPECT_EQ(d.at("boosters").at("bomb"), 0);
  // A stock of zero is shown as "+" and not as "0", since the button now leads to the offer.
  EXPECT_EQ(boosters().textBoom->text, "+");
  EXPECT_EQ(engine->prefs().getInt("Boomclassic", -1), 0);
  // Empty now: the button opens the offer instead of arming.
  tapButton("btnBoom");
  EXPECT_TRUE(boosters().popUpOffer->activeInHierarchy());
  tapButton("CloseButton");
  d = dump();
  EXPECT_EQ(d.at("boosters").at("bomb"), 0);
  EXPECT_EQ(d.at("boosters").at("armed"), nullptr);
  // A reward on the largest stock stays there.
  setStock(BoosterManager::kClearRow, INT_MAX);
  // The argument is the amount to take away, so -2 credits two. INT_MAX + 2 does not fit in an
  // int; the stock has to stay at its limit instead of wrapping to a negative number.
  boosters().UpdateClearRow(-2);
  EXPECT_EQ(dump().at("boosters").at("row"), INT_MAX);
}

TEST_F(Boosters, ArmingRingsItsButtonAndSaysWhatItWaitsFor) {
  boot("classic");
  plat::Node* hint = boosters().armedHint.get();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->activeInHierarchy());
  struct Case {
    const char* button;
    const char* line;
  };
  const Case cases[] = {{"btnBoom", "Tap a block to break it"},
                        {"btnClearRow", "Tap a row to clear it"},
                        {"btnClearColumn", "Tap a column to clear it"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    tapButton(c.button);
    EXPECT_TRUE(hint->activeInHierarchy());
    EXPECT_EQ(boosters().txtArmedHint->text, c.line);
    // Goes through all three buttons each time, so the ring of the booster armed before must have
    // gone out as well.
    for (const char* b : {"btnBoom", "btnClearRow", "btnClearColumn"}) {
      plat::Node* button = engine->scene().find(b);
      plat::Node* ring = button ? button->findChild("Selected") : nullptr;
      ASSERT_NE(ring, nullptr);
      // Compares both ways: the ring is on for the armed button and off for the other two.
      EXPECT_EQ(ring->activeInHierarchy(), std::string(b) == c.button);
    }
    // Undo is closed while a booster waits for its touch.
    EXPECT_FALSE(boosters().btnVideo->interactable());
    // Its own button puts it away again.
    tapButton(c.button);
    EXPECT_FALSE(hint->activeInHierarchy());
    EXPECT_EQ(dump().at("boosters").at("armed"), nullptr);
  }
}

TEST_F(Boosters, StocksSurviveARestartAndABadStoredStockReadsAsTwo) {
  launch("classic");
  fill(1, 1);
  tapButton("btnBoom");
  tapCell(1, 1);
  run("wait 1");
  ASSERT_EQ(dump().at("boosters").at("bomb"), 1);
  // The process ends without a save of its own, as a crash would.
  launch("classic");
  EXPECT_EQ(dump().at("boosters").at("bomb"), 1);

  // A stored value, the stock the game should make of it, and whether it should report the value
  // as bad.
  struct Case {
    const char* what;
    std::function<void(plat::PrefStore&)> store;
    int expected;
    bool logged;
  };
  // Bad values fall back to the default of 2. The last two are good ones: "5" is text but reads as
  // a number, and 0 is an honest empty stock that must not be topped up to 2.
  const Case cases[] = {
      {"text", [](plat::PrefStore& p) { p.setString("Rowclassic", "lots"); }, 2, true},
      {"below zero", [](plat::PrefStore& p) { p.setInt("Rowclassic", -4); }, 2, true},
      {"a number as text", [](plat::PrefStore& p) { p.setString("Rowclassic", "5"); }, 5, false},
      {"zero", [](plat::PrefStore& p) { p.setInt("Rowclassic", 0); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Started before the launch, because the stored stock is read while the game boots and the
    // line would otherwise be missed.
    plat::LogCapture log;
    launch("classic", c.store);
    EXPECT_EQ(dump().at("boosters").at("row"), c.expected);
    EXPECT_EQ(log.contains("Stored booster stock Rowclassic"), c.logged);
    if (c.logged) {
      // The default replaces the bad value in the store too, so the next start reads a proper
      // number.
      EXPECT_EQ(engine->prefs().getInt("Rowclassic", -1), 2) << "put right in the store";
    }
  }
}

TEST_F(Boosters, AResumedGameUndoesTheLastMovePlayedBeforeIt) {
  launch("classic");
  run("place 0 0 0");
  run("wait 0.5");
  const json afterFirst = dump();
  // The second move is the one to take back; the first gives the state to return to, which has to
  // survive the restart along with the board.
  run("place 1 5 4");
  run("wait 0.5");
  ASSERT_NE(gridOf(dump()), gridOf(afterFirst));
  run("focus lost");  // the app goes to the background and is closed
  launch("classic");
  ASSERT_NE(gridOf(dump()), gridOf(afterFirst)) << "resumed after the second move";
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d), gridOf(afterFirst));
  EXPECT_EQ(d.at("score"), afterFirst.at("score"));
  EXPECT_EQ(trayNames(d), trayNames(afterFirst));
  EXPECT_EQ(d.at("boosters").at("undo"), 1);
}

// Boom mode: the bomb booster takes a bomb with its cell, and an undo puts
// the bombs back as the move before left them.
class BoomBoosters : public Boosters {
 protected:
  BoomMode& boom() { return *GamePlay::instance()->boomMode.get(); }
};

TEST_F(BoomBoosters, TheBombBoosterTakesTheBombAndUndoBringsItBack) {
  boot("boom");
  fill({{2, 3}, {5, 5}}, 2);
  putBomb(2, 3, 6);
  // Saved after both the cells and the bomb are in place, so that the snapshot contains the bomb
  // with its counter of 6.
  GamePlay::instance()->SaveBoardData();
  tapButton("btnBoom");
  tapCell(2, 3);
  run("wait 1");
  json d = dump();
  EXPECT_EQ(gridOf(d)[2], "........");
  EXPECT_EQ(d.at("bombs"), json::array());
  tapButton("btnVideo");
  d = dump();
  EXPECT_EQ(gridOf(d)[2], "...2....");
  EXPECT_EQ(d.at("bombs"), json::parse(R"([{"row":2,"col":3,"count":6}])"));
}

TEST_F(BoomBoosters, UndoOfADropPutsTheCountersBack) {
  boot("boom");
  fill({{2, 3}}, 2);
  putBomb(2, 3, 6);
  GamePlay::instance()->SaveBoardData();
  putPiece(0, "Single");
  run("place 0 6 6");
  run("wait 0.5");
  // The drop has counted the bomb down from 6 to 5. Without this check a counter that never moved
  // would pass the test as well.
  ASSERT_EQ(dump().at("bombs").at(0).at("count"), 5);
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d)[6], "........");
  EXPECT_EQ(d.at("bombs"), json::parse(R"([{"row":2,"col":3,"count":6}])"));
}

TEST_F(BoomBoosters, UndoToASnapshotWithoutBombsKeepsOnlyBombsOnFilledCells) {
  boot("boom");
  fill({{1, 1}, {4, 4}}, 2);
  // This state has (1, 1) and (4, 4) filled but not yet (6, 6), and it is the one the undo will
  // restore.
  GamePlay::instance()->SaveBoardData();
  // A snapshot from before bombs travelled with the move.
  auto parsed = plat::XmlDocument::parse(GameDataManager::instance()->currentMoveData);
  ASSERT_TRUE(parsed.ok);
  plat::XmlDocument doc = std::move(parsed.document);
  // The bombs are stored in the "boom" attribute of the mode element. With it removed, the
  // snapshot still fits this game but says nothing about bombs.
  gamedoc::fixed(doc, "currentMode").removeAttribute("boom");
  // A move that scores, so the game left is one that comes back.
  putPiece(0, "Single");
  run("place 0 6 6");
  run("wait 0.5");
  ASSERT_NE(gridOf(dump())[6][6], '.');
  putBomb(4, 4, 7);
  putBomb(6, 6, 3);
  // Saves the game with both bombs, so they are in play again after the resume and the undo has to
  // decide about each.
  GamePlay::instance()->SaveBoardData();
  leaveAndResumeWithUndo(doc.toText());
  tapButton("btnVideo");
  const json d = dump();
  EXPECT_EQ(gridOf(d)[6], "........");
  // The undo empties (6, 6), and the bomb there goes with its cell. The one on (4, 4) keeps its
  // block and its present counter of 7, since the snapshot has no other to offer.
  EXPECT_EQ(d.at("bombs"), json::parse(R"([{"row":4,"col":4,"count":7}])"));
}

TEST_F(Boosters, RowAndColumnClearsFollowTheHexagonsLines) {
  struct Case {
    const char* what;
    const char* button;
    Cell touched;
    std::vector<Cell> line;  // in clearing order
    float sweepAngle;
  };
  // Row r of the hexagon runs from column max(0, r - 4) to min(8, r + 4). Row 6 therefore has
  // columns 2 to 8, and column 6 has rows 2 to 8 in the same way: seven cells each.
  std::vector<Cell> row6, column6;
  for (int c = 2; c <= 8; ++c) row6.push_back({6, c});
  for (int r = 2; r <= 8; ++r) column6.push_back({r, 6});
  const Case cases[] = {
      {"row", "btnClearRow", {6, 5}, row6, 0.0f},
      {"column", "btnClearColumn", {4, 6}, column6, -120.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot("hexa");
    fill(c.line, 5);
    fill(0, 0, 1);  // on neither line
    tapButton(c.button);
    tapCell(c.touched.row, c.touched.col);
    // Early enough that the sweep has taken the first cell but is still far from the last, which
    // is what the two checks on the picture below rely on.
    run("frames 3");
    plat::Node* sweep = engine->scene().find("ClearRow");
    ASSERT_NE(sweep, nullptr);
    // The sweep is turned to lie along the line it clears: 0 degrees for a row and -120 for a
    // column, which is slanted on this board.
    EXPECT_NEAR(sweep->localRotationZ(), c.sweepAngle, 0.5f);
    // One cell every 0.05 s, from the line's first end.
    BlockManager* board = BlockManager::instance();
    EXPECT_FALSE(shows(c.line.front().row, c.line.front().col));
    EXPECT_TRUE(shows(c.line.back().row, c.line.back().col));
    EXPECT_FALSE(board->findBlock(c.line.back().row, c.line.back().col)->isFilled) << "out of play at once";
    // Seven cells at 0.05 s each take about 0.35 s, so the whole line is finished well within this
    // wait.
    run("wait 1");
    for (Cell cell : c.line) EXPECT_FALSE(board->findBlock(cell.row, cell.col)->isFilled);
    EXPECT_TRUE(board->findBlock(0, 0)->isFilled);
    TearDown();
  }
}

}  // namespace
}  // namespace varnel::testing_support
