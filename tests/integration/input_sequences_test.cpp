// Odd pointer and key sequences through the player's input path: each press
// ends in a placement, the piece back in its slot, or nothing held; the hint
// always shows what a release would fill; the back key closes what is open
// over the board first; the pause panel's buttons act once.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/ui_text.h"
#include "game_fixture.h"
#include "rewards/booster_manager.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Names = std::vector<std::string>;

class InputSequences : public GameFixture {
 protected:
  plat::Vec2 slotPoint(int slot) {
    return driver->screenPointOf(*BlockTrayManager::instance()->slots().at(size_t(slot)));
  }
  plat::Vec2 cellPoint(int row, int col) {
    plat::Node* cell =
        BlockManager::instance()->node().findChild("Block_" + std::to_string(row) + "_" + std::to_string(col));
    EXPECT_NE(cell, nullptr);
    return cell ? engine->camera().worldToScreen(cell->worldCentre()) : plat::Vec2{};
  }
  plat::Vec2 nodePoint(const std::string& name) {
    plat::Node* n = engine->scene().find(name);
    EXPECT_NE(n, nullptr) << name;
    return n ? driver->screenPointOf(*n) : plat::Vec2{};
  }
  std::string at(plat::Vec2 p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }
  // Every tray piece that is not held rests in its slot, unless it is
  // still sliding there.
  void expectPiecesAtRest() {
    GamePlay* gp = GamePlay::instance();
    BlockTrayManager* tray = BlockTrayManager::instance();
    for (int s = 0; s < 3; ++s) {
      plat::Node* p = tray->pieceInSlot(s);
      if (!p || (gp->holding() && gp->heldSlot() == s) || engine->tweens().isTweening(p)) continue;
      EXPECT_NEAR(p->anchoredPosition().x, 0, 1e-3) << "slot " << s;
      EXPECT_NEAR(p->anchoredPosition().y, -50, 1e-3) << "slot " << s;
      EXPECT_NEAR(p->localScale().x, 0.5f, 1e-3) << "slot " << s;
    }
  }
  std::set<std::pair<int, int>> hintCells() {
    std::set<std::pair<int, int>> out;
    const json d = dump();
    for (const auto& c : d.at("hint")) out.insert({c.at(0).get<int>(), c.at(1).get<int>()});
    return out;
  }
};

TEST_F(InputSequences, ASwipeFromAButtonAfterATapMovesNoPiece) {
  boot("classic");
  putPiece(0, "Single");
  putPiece(1, "Single");
  // A tap on the piece without moving: it goes back.
  run("press " + at(slotPoint(0)));
  // The release is at the very point of the press with no move between, so this covers a pick-up
  // that never became a drag.
  run("release " + at(slotPoint(0)));
  run("frames 10");
  EXPECT_FALSE(GamePlay::instance()->holding());
  // A swipe from the pause button onto the board.
  const plat::Vec2 from = nodePoint("PauseButton");
  run("press " + at(from));
  // A first step of 40 pixels leaves the press point before the jump to the board, so the game
  // sees a swipe that began on the button and only later reaches the cells.
  run("move " + at(from + plat::Vec2{0, 40}));
  run("move " + at(cellPoint(4, 4)));
  run("release " + at(cellPoint(4, 4)));
  run("frames 10");
  // The swipe may or may not count as a tap on the pause button; both are accepted here. If the
  // panel did open it has to be closed, or the board below would not take the later moves.
  if (dump().at("paused") == true) run("tap ContinueButton");
  run("wait 0.6");
  EXPECT_FALSE(GamePlay::instance()->holding());
  expectPiecesAtRest();
  EXPECT_TRUE(hintCells().empty());
  // A tap on the board drops nothing, and the next place moves its own slot's piece.
  const json before = dump();
  run("tap Block_4_4");
  EXPECT_EQ(gridOf(dump()), gridOf(before));
  // Slot 1 is used on purpose: had the earlier tap or swipe left slot 0's piece picked up, the
  // wrong piece would land, and the two tray checks below tell the slots apart.
  run("place 1 6 6");
  run("wait 1");
  const json d = dump();
  EXPECT_NE(gridOf(d).at(6).at(6), '.');
  EXPECT_TRUE(d.at("tray").at(1).is_null()) << "slot 1's own piece was placed";
  EXPECT_FALSE(d.at("tray").at(0).is_null()) << "slot 0's piece stayed";
}

// The back key while the pointer holds a piece puts it back and does
// nothing more, as with the keys; the next one asks before leaving.
TEST_F(InputSequences, TheBackKeyWhileHoldingSendsThePieceBack) {
  boot("classic");
  run("drag 0 3 3");
  ASSERT_TRUE(GamePlay::instance()->holding());
  run("key back");
  run("frames 2");
  EXPECT_EQ(stack(), (Names{"GamePlay"})) << "only the piece went back";
  EXPECT_FALSE(GamePlay::instance()->holding());
  expectPiecesAtRest();
  EXPECT_TRUE(dump().at("lit").empty());
  run("drop");  // the finger lifts
  run("wait 0.6");
  EXPECT_EQ(gridOf(dump()), std::vector<std::string>(8, "........")) << "nothing landed";
  run("key back");
  run("frames 2");
  EXPECT_EQ(stack(), (Names{"GamePlay", "Quit-Confirm-Play"})) << "the second asks";
  run("wait 0.6");
  run("tap NoButton");
  run("wait 0.6");
  const json d = dump();
  EXPECT_EQ(gridOf(d), std::vector<std::string>(8, "........")) << "nothing landed";
  EXPECT_FALSE(GamePlay::instance()->holding());
}

TEST_F(InputSequences, FocusLossWhileHoldingSendsThePieceBack) {
  boot("classic");
  run("drag 0 3 3");
  ASSERT_TRUE(GamePlay::instance()->holding());
  run("focus lost");
  // No frame is run after the focus loss, so the piece must be let go within the handling of the
  // event itself and not on the next update.
  EXPECT_FALSE(GamePlay::instance()->holding());
  expectPiecesAtRest();
  run("focus gained");
  run("drop");
  run("frames 2");
  EXPECT_EQ(gridOf(dump()), std::vector<std::string>(8, "........"));
}

// Each case boots its own game, puts a known piece in slot 0 and compares two sets: the cells
// hinted before the release and the cells that changed because of it.
TEST_F(InputSequences, TheHintIsWhereAReleaseLandsAfterAFlick) {
  struct Case {
    const char* what;
    const char* mode;
    int board;
    const char* piece;
    Cell target;
  };
  const Case cases[] = {
      {"a bar on 8x8", "classic", 8, "BarV4", {4, 3}},
      {"a square on 10x10", "classic", 10, "Square3", {6, 6}},
      {"hex", "hexa", 8, "HexSingle", {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot(c.mode, c.board);
    putPiece(0, c.piece);
    // Press, then one long move straight over the cell and a stop: no step between.
    run("press " + at(slotPoint(0)));
    run("frames 8");
    Block* b = blockIn(0);
    ASSERT_NE(b, nullptr);
    plat::Node* anchor = b->ObjectDetails.ColliderObject.get();
    const plat::Vec2 pointer = engine->input().pointerPosition();
    // The held piece does not sit under the pointer, so the distance is measured and subtracted
    // from the target. With the anchor at (200, 700) and the pointer at (200, 900) the offset is
    // (0, -200), and a cell at (300, 500) needs the pointer at (300, 700).
    const plat::Vec2 offset = engine->camera().worldToScreen(anchor->worldCentre()) - pointer;
    const plat::Vec2 goal = cellPoint(c.target.row, c.target.col) - offset;
    run("move " + at(goal));
    // Read before any further frame is asked for, so a hint that only catches up on a later update
    // would fail here.
    const auto hint = hintCells();
    ASSERT_FALSE(hint.empty()) << "the hint shows in the frame of the move";
    const json before = dump();
    run("release " + at(goal));
    run("frames 2");
    const std::vector<std::string> after = gridOf(dump());
    std::set<std::pair<int, int>> filled;
    // Collects each cell whose character changed. The boards start empty and none of these pieces
    // completes a line, so the changes are just the placed cells; a clearing move would break this
    // comparison.
    for (size_t r = 0; r < after.size(); ++r)
      for (size_t col = 0; col < after[r].size(); ++col)
        if (after[r][col] != gridOf(before)[r][col]) filled.insert({int(r), int(col)});
    EXPECT_EQ(filled, hint) << "the release fills exactly the cells the hint showed";
  }
}

TEST_F(InputSequences, ACellEmptiedUnderAHeldPieceBringsTheHintBack) {
  boot("classic");
  putPiece(0, "Single");
  // The cell is taken before the drag, so the piece arrives over a spot it cannot fill and the
  // hint starts out empty.
  fill(3, 3, 2);
  run("drag 0 3 3");
  EXPECT_TRUE(hintCells().empty()) << "the cell is taken";
  empty(3, 3);  // another move's line took it
  run("frames 1");
  EXPECT_EQ(hintCells(), (std::set<std::pair<int, int>>{{3, 3}})) << "without moving the pointer";
  run("drop");
}

TEST_F(InputSequences, NothingIsLitOnceAMissedDropHasGoneBack) {
  boot("classic");
  putPiece(0, "Single");
  for (int c = 1; c < 8; ++c) fill(3, c, 2);
  fill(6, 6, 2);
  run("drag 0 3 0");
  ASSERT_FALSE(dump().at("lit").empty()) << "the row would complete";
  // Over a cell it cannot take, then let go.
  run("move " +
      at(cellPoint(6, 6) - (engine->camera().worldToScreen(blockIn(0)->ObjectDetails.ColliderObject->worldCentre()) -
                            engine->input().pointerPosition())));
  run("frames 1");
  run("drop");
  run("frames 2");
  const json d = dump();
  EXPECT_TRUE(d.at("lit").empty());
  EXPECT_TRUE(d.at("hint").empty());
  EXPECT_FALSE(GamePlay::instance()->holding());
}

TEST_F(InputSequences, TheBackKeyClosesTheOfferAndThePanelBeforeAskingToLeave) {
  boot("classic");
  // The booster's video offer: an empty stock.
  BoosterManager::instance()->UpdateBoom(2);
  run("tap btnBoom");
  run("wait 0.6");
  ASSERT_TRUE(BoosterManager::instance()->offerOpen());
  run("key back");
  run("wait 0.6");
  EXPECT_FALSE(BoosterManager::instance()->offerOpen());
  // The stack is back to the game alone, which shows that this press was used up by the offer and
  // did not also open the leave dialog. The pause panel is held to the same rule below.
  EXPECT_EQ(stack(), (Names{"GamePlay"}));
  // The pause panel.
  run("tap PauseButton");
  run("wait 0.6");
  ASSERT_TRUE(GamePlay::instance()->pausePanelOpen());
  run("key back");
  run("wait 0.6");
  EXPECT_FALSE(GamePlay::instance()->pausePanelOpen());
  EXPECT_EQ(dump().at("paused"), false);
  EXPECT_EQ(stack(), (Names{"GamePlay"}));
  // Then it asks.
  run("key back");
  run("frames 2");
  EXPECT_EQ(stack(), (Names{"GamePlay", "Quit-Confirm-Play"}));
}

TEST_F(InputSequences, ThePausePanelsButtonsActOnceAndNotWhileItCloses) {
  boot("classic");
  run("place 0 0 0");
  run("wait 1");
  run("tap PauseButton");
  run("wait 0.6");
  run("tap RestartButton");
  run("frames 2");
  run("tap RestartButton");
  run("wait 1");
  // The log line serves as a counter of restarts. The test takes no dump before this one, so the
  // count covers both taps on the button.
  EXPECT_EQ(countOf(dump().at("log"), "Interstitial is not ready yet"), 1) << "one restart";
  // A panel on its way out takes no taps.
  run("tap PauseButton");
  run("wait 0.6");
  run("tap ContinueButton");
  // Home is tapped straight after Continue, with no wait between, while the panel is still
  // closing. Had the tap counted, the main screen would be on the stack instead of the game.
  run("tap HomeButton");
  run("wait 1");
  EXPECT_EQ(stack(), (Names{"GamePlay"}));
}

TEST_F(InputSequences, AHeldPieceStaysClearOfTheFinger) {
  struct Case {
    const char* mode;
    int board;
    const char* piece;
  };
  for (const Case c : {Case{"classic", 8, "BarV5"}, Case{"classic", 10, "BarV5"}, Case{"classic", 8, "Square3"},
                       Case{"hexa", 8, "HexSingle"}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.board) + " " + c.piece);
    boot(c.mode, c.board);
    putPiece(0, c.piece);
    run("drag 0 4 4");
    const plat::Vec2 finger = engine->input().pointerPosition();
    float lowest = -1e9f;  // screen y grows downwards
    float cell = 0;
    for (const auto& r : blockIn(0)->MyBlocks) {
      const plat::Node& n = r->node();
      const plat::Vec2 top =
          engine->camera().worldToScreen(n.worldCentre() + plat::Vec3{0, n.rectSize().y * n.worldScale().y / 2, 0});
      const plat::Vec2 bottom =
          engine->camera().worldToScreen(n.worldCentre() - plat::Vec3{0, n.rectSize().y * n.worldScale().y / 2, 0});
      lowest = std::max(lowest, bottom.y);
      cell = std::max(cell, bottom.y - top.y);
    }
    EXPECT_GT(finger.y - lowest, 0.5f * cell) << "the finger is below the piece's lowest cell";
    run("drop");
  }
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// A piece lifted out of the tray, or flying back to it after an undo, passes
// over the booster buttons just above the tray (it used to slide under
// them); at rest in its slot it is drawn in its place again.
TEST_F(InputSequences, CarriedPiecesAreDrawnOverTheBoosterButtons) {
  for (const char* mode : {"classic", "hexa", "boom"}) {
    SCOPED_TRACE(mode);
    boot(mode);
    const plat::Vec2 from = slotPoint(0);
    run("press " + at(from));
    run("move " + at(from + plat::Vec2{0, -40}));
    run("frames 10");
    ASSERT_TRUE(GamePlay::instance()->holding());
    plat::Node* piece = BlockTrayManager::instance()->pieceInSlot(0);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->drawnOnTop()) << "held";
    for (int s : {1, 2}) {
      plat::Node* other = BlockTrayManager::instance()->pieceInSlot(s);
      EXPECT_TRUE(!other || !other->drawnOnTop()) << s;
    }
    run("release " + at(from));
    run("frames 1");
    EXPECT_FALSE(piece->drawnOnTop()) << "back in its slot";

    run("place 0 3 3");
    run("wait 1");
    run("tap btnVideo");
    run("frames 2");
    plat::Node* back = BlockTrayManager::instance()->pieceInSlot(0);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->drawnOnTop()) << "flying home";
    run("wait 0.5");
    EXPECT_FALSE(back->drawnOnTop()) << "home";
    TearDown();
  }
}

}  // namespace
}  // namespace varnel
