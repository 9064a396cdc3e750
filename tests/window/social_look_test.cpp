// Pictures of the rate-us prompt, the review dialog and the leaderboard in
// each theme. Set VARNEL_SHOT_DIR to keep them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/services.h"
#include "presentation/theme_manager.h"
#include "rewards/rate_us.h"
#include "shell/game_controller.h"
#include "window/look_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

using testing_support::brightness;
using testing_support::shotDir;

// Screenshots feed a brightness comparison: each panel is pictured once per theme, and the numbers
// are compared only after both passes.
class SocialLook : public testing_support::LookFixture {
 protected:
  // The name must differ for each picture, or a later one replaces an earlier one in the shared
  // folder. A missing file fails the test but does not stop it.
  fs::path shoot(const std::string& name) {
    const fs::path shot = shotDir() / ("varnel_" + name + ".png");
    run("screenshot " + shot.string());
    EXPECT_TRUE(fs::exists(shot));
    return shot;
  }
};

TEST_F(SocialLook, PromptReviewAndLeaderboardFollowTheTheme) {
  // A strip of each panel's face beside its title.
  const SDL_Rect face{90, 560, 40, 40};
  // First index 0 is dark and 1 is light; the second is prompt, review, leaderboard.
  double panels[2][3] = {};
  for (bool dark : {true, false}) {
    boot("boom", 8);
    withCamera();
    if (ThemeManager::instance()->isDarkTheme != dark) ThemeManager::instance()->ToggleThemeStatus(dark);
    const std::string theme = dark ? "dark" : "light";
    double* p = panels[dark ? 0 : 1];

    // The counter is static, so each pass sets it again, one short of the limit, and the next
    // decline must return true.
    RateUs::countRateUs = RateUs::maxStepShowRateUs - 1;
    ASSERT_TRUE(RateUs::CountDeclinedSecondChance());
    run("wait 0.8");
    p[0] = brightness(shoot(theme + "_rateus"), face);
    run("tap RateLaterButton");
    run("wait 0.8");
    run("key back");  // the game over screen, back to the main screen
    run("wait 0.8");

    GameController::instance()->SpawnUIScreen("ReviewDialog", true);
    run("wait 0.8");
    p[1] = brightness(shoot(theme + "_review"), face);
    run("tap ReviewNextTimeButton");
    run("wait 0.8");

    engine->services().signIn({});
    // ReportScore takes no score, so the pref is set before each call.
    engine->prefs().setInt("bestscoreboom", 1250);
    GameController::instance()->ReportScore();
    engine->prefs().setInt("bestscoreboom", 310);
    GameController::instance()->ReportScore();
    run("tap LeaderboardButton");
    run("wait 0.8");
    p[2] = brightness(shoot(theme + "_leaderboard"), face);
    // Ends this pass's game before the next boot; the test framework calls TearDown once more
    // after the body, so it must bear repeating.
    TearDown();
  }
  // With a dark face at 40, the light one must exceed 140.
  for (int i = 0; i < 3; ++i) EXPECT_GT(panels[1][i], panels[0][i] + 100) << "panel " << i;
}

}  // namespace
}  // namespace varnel
