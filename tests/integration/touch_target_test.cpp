// Every button a screen shows is large enough to tap: 44 pixels on a
// phone-sized screen, 48 elsewhere, in tall and wide windows, on the main
// screen, the game screens and every dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/camera.h"
#include "game_fixture.h"
#include "presentation/game_layout.h"
#include "shell/game_controller.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

struct Size {
  int w, h;
};
const Size kSizes[] = {{390, 844}, {720, 1280}, {1280, 720}, {1920, 1080}, {844, 390}};

class TouchTargets : public GameFixture {
 protected:
  // Changes the window through the automation driver, then runs two frames so that check()
  // measures the layout made for the new size.
  void resize(const Size& s) {
    run("resize " + std::to_string(s.w) + " " + std::to_string(s.h));
    run("frames 2");
  }
  // The smaller side of every active button on the top screen, in pixels.
  void check(const std::string& what, const Size& s) {
    // Puts a label such as "settings 390x844" on any failure below, since the same expectations
    // run for many screens and sizes.
    SCOPED_TRACE(what + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
    // The half pixel of slack allows for rounding in the float transforms: with a target of 44, a
    // side of 43.5 still passes.
    const float least = touchTargetPixels(float(s.w), float(s.h)) - 0.5f;
    GameController* gc = GameController::instance();
    // A failed ASSERT returns from check() only, before the walk could use a null controller or
    // window; the calling test carries on.
    ASSERT_TRUE(gc && gc->PeekWindow());
    int seen = 0;
    const plat::Camera& cam = engine->camera();
    // Declared as a std::function because the lambda calls itself by name through its reference
    // capture.
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      // An inactive node ends the whole branch here. A disabled button is only left out of the
      // measuring below, and its children are still visited.
      if (!n->activeInHierarchy()) return;
      if (const auto* b = n->getComponent<plat::Button>(); b && b->enabled()) {
        ++seen;
        const plat::Rect r = n->localRect();
        const plat::Affine m = n->worldMatrix();
        // Two opposite corners go from the button's own space through the world matrix and the
        // camera, so scaling by parents and zoom counts. Corners at (100, 200) and (160, 150) give
        // 60 by 50, a side of 50; fabs makes the direction of either axis irrelevant.
        const plat::Vec2 a = cam.worldToScreen(m.apply({r.x, r.y, 0}));
        const plat::Vec2 c = cam.worldToScreen(m.apply({r.x + r.w, r.y + r.h, 0}));
        const float side = std::min(std::fabs(c.x - a.x), std::fabs(c.y - a.y));
        EXPECT_GE(side, least) << n->name() << " is " << side << " pixels across";
      }
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    walk(gc->PeekWindow());
    // Without this, a screen that showed no active button would pass with nothing measured.
    EXPECT_GT(seen, 0);
  }
};

TEST_F(TouchTargets, EveryButtonOfEveryScreenIsLargeEnough) {
  for (const Size& s : kSizes) {
    bootMainScreen();
    resize(s);
    check("main", s);
    run("tap SettingsButton");
    run("wait 0.8");
    check("settings", s);
    run("tap StatisticsButton");
    run("wait 0.8");
    check("statistics", s);
    run("key back");
    run("wait 0.8");
    run("tap LanguageButton");
    run("wait 0.8");
    check("language", s);
    run("key back");
    run("wait 0.8");
    run("key back");
    run("wait 0.8");
    run("tap LeaderboardButton");
    run("wait 0.8");
    run("tap LeaderboardButton");
    run("wait 0.8");
    check("leaderboard", s);
    run("key back");
    run("wait 0.8");
    run("key back");
    run("wait 0.8");
    check("quit", s);
    run("key back");
    run("wait 0.8");
    for (const char* dialog : {"Board-Confirm", "SecondChance", "RateUs", "GameOver"}) {
      // The dialogs are spawned by name instead of being reached by play, and the loop closes none
      // of them. check() starts from PeekWindow(), so it measures the one that is then on top.
      ASSERT_TRUE(GameController::instance()->SpawnUIScreen(dialog, true));
      run("wait 0.8");
      check(dialog, s);
    }
    for (const char* mode : {"classic", "hexa", "boom", "time"}) {
      boot(mode);
      // The size is applied again after every boot, so the result does not depend on the size a
      // boot starts with.
      resize(s);
      check(mode, s);
      run("tap PauseButton");
      run("wait 0.8");
      check(std::string(mode) + " paused", s);
      run("key back");
      run("wait 0.8");
      run("key back");
      run("wait 0.8");
      check(std::string(mode) + " leave", s);
    }
    boot(Boot{"classic", 8, 7, true});
    resize(s);
    check("guided", s);
    // No bombs left: the booster offers a video, which plays as the house's.
    boot(Boot{"classic", 8, 7, false, {}, [](plat::PrefStore& p) { p.setInt("Boomclassic", 0); }});
    resize(s);
    run("tap btnBoom");
    run("wait 0.8");
    check("offer", s);
    run("tap VideoButton");
    run("wait 0.8");
    check("video", s);
  }
}

}  // namespace
}  // namespace varnel
