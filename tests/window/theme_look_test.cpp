// Pictures of a game in each theme while a line breaks, and of its game
// over screen. Set VARNEL_SHOT_DIR to keep them.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "modes/timer_mode.h"
#include "presentation/theme_manager.h"
#include "window/look_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

using testing_support::brightness;
using testing_support::shotDir;

using Look = testing_support::LookFixture;

TEST_F(Look, BothThemesWhileALineBreaksAndAtTheEnd) {
  double corner[2] = {0, 0};
  for (bool dark : {true, false}) {
    boot("classic", 8);
    withCamera();
    if (ThemeManager::instance()->isDarkTheme != dark) ThemeManager::instance()->ToggleThemeStatus(dark);
    const std::string theme = dark ? "dark" : "light";
    // Two lines at once: the banner and the breaking cells.
    putPiece(0, "Single");
    for (int c = 1; c < 8; ++c) fill(4, c, 1 + c % 6);
    for (int r = 0; r < 8; ++r)
      if (r != 4) fill(r, 0, 5);
    run("place 0 4 0");
    run("frames 6");
    const fs::path shot = shotDir() / ("varnel_" + theme + "_clear.png");
    run("screenshot " + shot.string());
    ASSERT_TRUE(fs::exists(shot));
    corner[dark ? 0 : 1] = brightness(shot, {10, 200, 40, 40});
    run("wait 2");
    // The end: the board fades and the game over screen opens over it.
    GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
    run("wait 2");
    run("screenshot " + (shotDir() / ("varnel_" + theme + "_fading.png")).string());
    run("wait 1");
    ASSERT_TRUE(dump()["over"].get<bool>());
    run("screenshot " + (shotDir() / ("varnel_" + theme + "_over.png")).string());
    TearDown();
  }
  EXPECT_GT(corner[1], corner[0] + 60) << "the light theme's ground is clearly lighter";
}

// The time bar in each theme: empty, then glowing at 0.8 with trails on
// their way from a row and a column, then the board falling under a full bar.
TEST_F(Look, TheTimeBarReadsInBothThemes) {
  for (bool dark : {true, false}) {
    boot("time", 8);
    withCamera();
    // The fill's middle, between its fourth and fifth ticks, wherever the
    // screen's layout puts the bar.
    plat::Node* fillNode = GamePlay::instance()->node().find("GamePlay-Content/TimeBar/Fill");
    ASSERT_NE(fillNode, nullptr);
    const plat::Rect r = fillNode->localRect();
    const plat::Affine m = fillNode->worldMatrix();
    const plat::Vec2 a = engine->camera().worldToScreen(m.apply({r.x + r.w * 0.42f, r.y + r.h * 0.3f, 0}));
    const plat::Vec2 b = engine->camera().worldToScreen(m.apply({r.x + r.w * 0.48f, r.y + r.h * 0.7f, 0}));
    const SDL_Rect fillMiddle{int(std::min(a.x, b.x)), int(std::min(a.y, b.y)), std::max(2, int(std::fabs(b.x - a.x))),
                              std::max(2, int(std::fabs(b.y - a.y)))};
    if (ThemeManager::instance()->isDarkTheme != dark) ThemeManager::instance()->ToggleThemeStatus(dark);
    const std::string theme = dark ? "dark" : "light";
    auto shot = [&](const char* what) {
      const fs::path p = shotDir() / ("varnel_time_" + theme + "_" + what + ".png");
      run("screenshot " + p.string());
      return p;
    };
    const testing_support::Rgb empty = testing_support::meanColor(shot("empty"), fillMiddle);
    TimerMode* timer = GamePlay::instance()->node().getComponentInChildren<TimerMode>(true);
    ASSERT_NE(timer, nullptr);
    putPiece(0, "Single");
    for (int c = 0; c < 8; ++c)
      if (c != 3) fill(7, c, 1 + c % 6);
    for (int r = 0; r < 7; ++r) fill(r, 3, 2);
    for (int c : {0, 1, 5, 6}) fill(2 + c % 4, c, 4);
    // A bar well on its way: the drop's two lines take it near the top.
    setBar(600);
    run("place 0 7 3");
    run("wait 0.33");
    const testing_support::Rgb filled = testing_support::meanColor(shot("trails"), fillMiddle);
    EXPECT_GT(testing_support::colorDistance(filled, empty), 120)
        << theme << ": the fill stands out from the empty groove";
    run("wait 1");
    // A full bar collapses the board at once.
    setBar(1000);
    run("frames 8");
    shot("collapse");
    run("wait 1.4");
    shot("cleared");
    TearDown();
  }
}

}  // namespace
}  // namespace varnel
