// Each move's showing is an object of its own that a restart, leaving for
// home or a new game destroys: whatever frame it comes on, nothing of the
// move left shows on the game after it.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "modes/boom_mode.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

class MoveShowing : public GameFixture {
 protected:
  // Bomb pictures anywhere in the scene.
  int bombPictures() {
    int n = 0;
    std::vector<plat::Node*> todo = engine->scene().roots();
    while (!todo.empty()) {
      plat::Node* x = todo.back();
      todo.pop_back();
      if (x->isDestroyed()) continue;
      if (x->getComponent<BoomDetail>() && x->activeInHierarchy()) ++n;
      for (plat::Node* c : x->children()) todo.push_back(c);
    }
    return n;
  }
  // The fifth piece of a boom game, dropped to complete row 7: it clears the
  // row and lays a bomb on (3, 3), which shows once the row is swept.
  void dropTheBombLayingPiece() {
    putPiece(0, "Single");
    GamePlay::instance()->arrange([](GameState& st) {
      for (int c = 1; c < 8; ++c) st.board.setGem(7, c, 2);
      st.board.setGem(3, 3, 1);
      st.bombCells = {{3, 3}};
      st.placements = 4;
    });
    run("place 0 7 0");
    ASSERT_TRUE(GamePlay::instance()->moveInProgress()) << "the row is still being swept";
  }
};

TEST_F(MoveShowing, ABombLayingMoveLeftAnyFrameIntoItsClearShowsNoBombOnTheGameAfter) {
  // The same move played on: its bomb shows once the row is swept.
  boot("boom");
  dropTheBombLayingPiece();
  ASSERT_EQ(GamePlay::instance()->state().bombs.size(), 1u);
  EXPECT_EQ(bombPictures(), 0) << "not before the sweep";
  run("wait 1");
  ASSERT_EQ(bombPictures(), 1) << "the move's bomb shows when its row is swept";

  struct Way {
    const char* what;
    void (*leave)(GamePlay&);
  };
  const Way ways[] = {
      {"restart", [](GamePlay& gp) { gp.OnRestartButtonPressed(); }},
      {"home", [](GamePlay& gp) { gp.OnHomeButtonPressed(); }},
      {"a new game", [](GamePlay& gp) { gp.beginGame(gp.freshGame()); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    for (int frame = 0; frame <= 30; ++frame) {
      SCOPED_TRACE("left on frame " + std::to_string(frame));
      if (std::string(way.what) == "home" || frame == 0) {
        boot("boom");
      } else {
        // The screen the last one left: a fresh game on it.
        GamePlay::instance()->OnRestartButtonPressed();
        run("wait 1");
      }
      dropTheBombLayingPiece();
      if (frame > 0) run("frames " + std::to_string(frame));
      way.leave(*GamePlay::instance());
      for (int after = 0; after < 90; ++after) {
        run("frames 1");
        ASSERT_EQ(bombPictures(), 0) << after << " frames after";
      }
      if (GamePlay* gp = GamePlay::instance()) {
        EXPECT_TRUE(gp->state().bombs.empty()) << "and the game after has none";
      }
    }
  }
}

}  // namespace
}  // namespace varnel
