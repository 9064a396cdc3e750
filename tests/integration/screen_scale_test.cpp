// The size of a dragged piece and of the board follow the screen's shape,
// the mode and the board size of the game that opens.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "gameplay/game_play.h"
#include "shell/boot.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"

namespace varnel {
namespace {

struct ScaleCase {
  const char* name;
  int width, height;
  const char* mode;
  int board;
  float scaleBlock;
  float boardScale;  // of "GamePlay-Content/BlockBoard" (and "BlockBoard8" on a square screen)
};

class ScreenScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScreenScale, FollowsTheAspectModeAndBoard) {
  const ScaleCase& c = GetParam();
  GamePlay::GamePlayMode = GameMode::classic;
  MainScreen::isboardFill = false;
  plat::Engine engine(plat::Engine::Config{c.width, c.height, {}});
  engine.prefs().setInt("Classic_playedBefore", 1);
  engine.prefs().setInt("Hex_playedBefore", 1);
  bootGame(engine, BootOptions{c.mode, c.board});

  GameController* gc = GameController::instance();
  ASSERT_NE(gc, nullptr);
  plat::Node* screen = gc->PeekWindow();
  ASSERT_NE(screen, nullptr);
  EXPECT_FLOAT_EQ(gc->scaleBlock, c.scaleBlock);
  for (const char* path : {"GamePlay-Content/BlockBoard", "GamePlay-Content/BlockBoard8"})
    if (plat::Node* board = screen->find(path)) {
      EXPECT_FLOAT_EQ(board->localScale().x, c.boardScale) << path;
      EXPECT_FLOAT_EQ(board->localScale().y, c.boardScale) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ScreenScale,
                         ::testing::Values(
                             // Aspect 0.5: narrower than 0.55, the boards shrink.
                             ScaleCase{"Narrow8", 720, 1440, "classic", 8, 1.1f, 0.9f},
                             ScaleCase{"Narrow10", 720, 1440, "classic", 10, 0.8f, 0.9f},
                             ScaleCase{"NarrowHex", 720, 1440, "hexa", 8, 0.8f, 0.75f},
                             // Aspect 0.5625: the boards keep their size.
                             ScaleCase{"Wide8", 720, 1280, "classic", 8, 1.2f, 1.0f},
                             ScaleCase{"Wide10", 720, 1280, "classic", 10, 1.0f, 1.0f},
                             ScaleCase{"WideHex", 720, 1280, "hexa", 8, 0.9f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
