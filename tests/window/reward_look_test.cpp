// Pictures of the second-chance offer and of the house video in each theme.
// Set VARNEL_SHOT_DIR to keep them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "presentation/theme_manager.h"
#include "window/look_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

using testing_support::brightness;
using testing_support::shotDir;
using RewardLook = testing_support::LookFixture;

TEST_F(RewardLook, TheOfferAndTheHouseVideoInBothThemes) {
  // A strip of the offer's panel beside its title, and of the video's ground.
  const SDL_Rect panelEdge{90, 300, 30, 30};
  const SDL_Rect videoGround{20, 1150, 40, 40};
  double panel[2] = {0, 0}, ground[2] = {0, 0};
  for (bool dark : {true, false}) {
    boot("boom", 8);
    withCamera();
    if (ThemeManager::instance()->isDarkTheme != dark) ThemeManager::instance()->ToggleThemeStatus(dark);
    const std::string theme = dark ? "dark" : "light";
    fill(3, 3, 2);
    GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
    run("wait 2.6");
    ASSERT_EQ(dump()["second_chance"]["open"], true);
    const fs::path offer = shotDir() / ("varnel_second_chance_" + theme + ".png");
    run("screenshot " + offer.string());
    panel[dark ? 0 : 1] = brightness(offer, panelEdge);
    run("tap SecondChanceButton");
    run("wait 1.5");
    ASSERT_EQ(dump()["video"], true);
    const fs::path video = shotDir() / ("varnel_house_video_" + theme + ".png");
    run("screenshot " + video.string());
    ground[dark ? 0 : 1] = brightness(video, videoGround);
    run("wait 2.4");
    run("screenshot " + (shotDir() / ("varnel_house_video_" + theme + "_later.png")).string());
    TearDown();
  }
  EXPECT_GT(panel[1], panel[0] + 60) << "the offer's panel follows the theme";
  EXPECT_GT(ground[1], ground[0] + 60) << "the video's ground follows the theme";
}

}  // namespace
}  // namespace varnel
