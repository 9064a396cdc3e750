// The tray's refill rules and the saved game document, seen through real
// moves made with the automation driver.
#include <gtest/gtest.h>

#include "game_fixture.h"

#include "app/driver.h"
#include "app/game_commands.h"
#include "board/block.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/node.h"
#include "engine/random.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "persistence/game_doc.h"
#include "shell/boot.h"

namespace varnel {
namespace {

class TrayAndDocument : public testing_support::GameFixture {
 protected:
  std::string pieceName(int slot) {
    plat::Node* p = pieceIn(slot);
    return p ? p->name() : "";
  }
};

TEST_F(TrayAndDocument, FreshEightByEightDocumentThenAFourCellDrop) {
  boot("classic", 8);
  auto& doc = GameDataManager::instance()->GameDoc;
  auto children = doc.root().children();
  ASSERT_EQ(children.size(), 7u + 64u);
  const char* fixed[] = {"totalScore",       "currentScore",     "timerValue",      "currentMode",
                         "suggestedObject1", "suggestedObject2", "suggestedObject3"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(children[i].name(), fixed[i]);
  for (int r = 0, k = 7; r < 8; ++r)
    for (int c = 0; c < 8; ++c, ++k) {
      EXPECT_EQ(children[k].attribute("row"), std::to_string(r));
      EXPECT_EQ(children[k].attribute("col"), std::to_string(c));
      EXPECT_EQ(children[k].firstChild("image").attribute("id"), "0");
    }
  // The tray's names are in the document, each a template name plus "(Clone)".
  for (int s = 0; s < 3; ++s) EXPECT_EQ(gamedoc::trayName(doc, s), pieceName(s));

  putPiece(0, "BarH4");
  // The piece's colour is the game's: BLUE, GemBlue, id 1.
  GamePlay::instance()->arrange([](GameState& st) { st.tray[0].colour = 2; });
  BlockTrayManager::instance()->showTray();
  run("frames 2");
  auto* block = BlockTrayManager::pieceIn(BlockTrayManager::instance()->slots()[0])->getComponent<Block>();
  ASSERT_EQ(block->ObjectDetails.MyGemSprite, "GemBlue") << "the piece shows the colour it leaves";
  // BarH4's anchor: find where its cells land when anchored at row 3.
  int minCol = 0;
  for (auto& d : block->ObjectDetails.objectBlocksids) minCol = std::min(minCol, d.columnId);
  run("place 0 3 " + std::to_string(2 - minCol));
  // The document and the move snapshot hold the move the moment it is made,
  // and still hold it once it has been shown.
  for (const char* when : {"at once", "after the move's showing"}) {
    SCOPED_TRACE(when);
    const auto& now = GameDataManager::instance()->GameDoc;
    children = now.root().children();
    ASSERT_EQ(children.size(), 7u + 64u) << "a drop adds no element";
    for (int c = 0; c < 8; ++c) {
      auto e = gamedoc::findCell(now, 3, c);
      EXPECT_EQ(e.firstChild("image").attribute("id"), (c >= 2 && c <= 5) ? "1" : "0") << "col " << c;
    }
    EXPECT_EQ(gamedoc::fixed(now, "currentScore").attribute("score"), "4");
    auto snap = plat::XmlDocument::parse(GameDataManager::instance()->currentMoveData);
    ASSERT_TRUE(snap.ok);
    EXPECT_EQ(gamedoc::fixed(snap.document, "currentScore").attribute("score"), "4");
    run("frames 30");
  }
}

TEST_F(TrayAndDocument, AllEmptyRefillDealsOnlyAfterTheThirdPiece) {
  boot("classic", 10);
  putPiece(0, "Single");
  putPiece(1, "Single");
  putPiece(2, "Single");
  const std::string third = pieceName(2);
  run("place 0 0 0");
  run("frames 20");
  EXPECT_EQ(pieceName(0), "");
  EXPECT_EQ(pieceName(2), third);
  run("place 1 0 2");
  run("frames 20");
  EXPECT_EQ(pieceName(1), "");
  run("place 2 0 4");
  run("frames 20");
  for (int s = 0; s < 3; ++s) EXPECT_NE(pieceName(s), "") << "slot " << s;
}

TEST_F(TrayAndDocument, AnyUseRefillClosesUpAndDealsIntoTheLastSlot) {
  boot("classic", 10);
  // The refill rule is the game's from its start: a new game takes it on.
  GamePlay::instance()->upcomingBlockFillMode = UpcomingBlockFillMode::AddNewOnAnyUse;
  run("tap PauseButton");
  run("wait 0.6");
  run("tap RestartButton");
  run("wait 1");
  putPiece(0, "Single");
  putPiece(1, "BarH2");
  putPiece(2, "BarV2");
  plat::Node* second = BlockTrayManager::pieceIn(BlockTrayManager::instance()->slots()[1]);
  plat::Node* third = BlockTrayManager::pieceIn(BlockTrayManager::instance()->slots()[2]);
  run("place 0 5 5");
  run("frames 40");
  auto slots = BlockTrayManager::instance()->slots();
  EXPECT_EQ(BlockTrayManager::pieceIn(slots[0]), second);
  EXPECT_EQ(BlockTrayManager::pieceIn(slots[1]), third);
  ASSERT_NE(BlockTrayManager::pieceIn(slots[0]), nullptr);
  ASSERT_NE(BlockTrayManager::pieceIn(slots[1]), nullptr);
  ASSERT_NE(BlockTrayManager::pieceIn(slots[2]), nullptr);
  EXPECT_NE(BlockTrayManager::pieceIn(slots[2]), third);
  // Pieces that moved slid back to the slot's middle.
  EXPECT_NEAR(second->localPosition().x, 0, 0.5f);
  auto& doc = GameDataManager::instance()->GameDoc;
  for (int s = 0; s < 3; ++s) EXPECT_EQ(gamedoc::trayName(doc, s), BlockTrayManager::pieceIn(slots[s])->name());
}

}  // namespace
}  // namespace varnel
