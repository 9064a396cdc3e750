// Every screen in a tall and in two wide windows: no label spills out of its
// box or the window, none runs into another or into a button, even with
// ten-digit scores; wide windows get the landscape layout and switch live.
// Set VARNEL_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gameplay/game_play.h"
#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/prefs.h"
#include "platform/renderer.h"
#include "platform/ui_text.h"
#include "rewards/game_over.h"
#include "shell/game_controller.h"
#include "shell/main_screen.h"
#include "window/look_fixture.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::gridOf;
using testing_support::shotDir;

constexpr const char* kTenDigits = "9999999999";

struct Size {
  int w, h;
  bool landscape;
};
// The reference, two wide screens, and the tall windows the game used to
// open on 720p and 1080p screens, where small type wrapped titles.
const Size kSizes[] = {{720, 1280, false}, {1280, 720, true}, {1920, 1080, true}, {364, 648, false}, {546, 972, false}};

bool inside(const plat::Node* n, const plat::Node* ancestor) {
  for (; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

bool overlap(const plat::Rect& a, const plat::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The glyphs of a line fill its height only between ascent and descent:
// the line gap above and below is not ink.
plat::Rect glyphs(plat::Rect ink) {
  ink.y += ink.h * 0.15f;
  ink.h *= 0.7f;
  return ink;
}

class LayoutLook : public testing_support::LookFixture {
 protected:
  // Draws the frame offscreen and checks the labels of the top screen, or
  // of the part of it at `within` (a panel over the rest of the screen).
  void checkLabels(const std::string& what, const char* within = nullptr) {
    SCOPED_TRACE(what);
    const int w = engine->screen().width(), h = engine->screen().height();
    plat::Renderer::Options options;
    options.fontsDir = engine->assets().path("fonts");
    auto renderer = plat::Renderer::offscreen(w, h, engine->sprites(), options);
    ASSERT_TRUE(renderer);
    renderer->recordTexts(true);
    renderer->draw(engine->scene(), engine->camera());
    if (const char* keep = std::getenv("VARNEL_SHOT_DIR")) {
      (void)keep;
      renderer->screenshot(shotDir() / ("varnel_layout_" + what + ".png"));
    }
    GameController* gc = GameController::instance();
    ASSERT_TRUE(gc && !gc->WindowStack.empty());
    const plat::Node* top = gc->WindowStack.back().get();
    ASSERT_TRUE(top);
    if (within) top = top->find(within);
    ASSERT_TRUE(top) << within;

    std::vector<plat::Renderer::DrawnText> labels;
    for (const auto& t : renderer->drawnTexts())
      if (inside(t.node, top) && !t.text.empty()) labels.push_back(t);
    ASSERT_FALSE(labels.empty());
    for (const auto& t : labels) {
      EXPECT_TRUE(t.fits) << "\"" << t.text << "\" does not fit its box";
      EXPECT_GE(t.ink.x, t.box.x - 1) << "\"" << t.text << "\" runs out of its box on the left";
      EXPECT_LE(t.ink.x + t.ink.w, t.box.x + t.box.w + 1) << "\"" << t.text << "\" runs out of its box on the right";
      const plat::Rect g = glyphs(t.ink);
      EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= w && g.y + g.h <= h) << "\"" << t.text << "\" is cut by the window";
    }
    for (size_t i = 0; i < labels.size(); ++i)
      for (size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_FALSE(overlap(glyphs(labels[i].ink), glyphs(labels[j].ink)))
            << "\"" << labels[i].text << "\" runs into \"" << labels[j].text << "\"";

    // Buttons: their own labels aside, no label touches one.
    std::vector<const plat::Node*> buttons;
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      if (!n->activeInHierarchy()) return;
      if (n->getComponent<plat::Button>()) buttons.push_back(n);
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    walk(top);
    for (const plat::Node* b : buttons) {
      const plat::Rect px = screenRect(b);
      for (const auto& t : labels) {
        if (inside(t.node, b)) continue;
        EXPECT_FALSE(overlap(glyphs(t.ink), px)) << "\"" << t.text << "\" touches the button " << b->name();
      }
    }
  }

  // A node's box on the screen, in pixels.
  plat::Rect screenRect(const plat::Node* n) const {
    const plat::Rect r = n->localRect();
    const plat::Affine m = n->worldMatrix();
    const plat::Vec2 p0 = engine->camera().worldToScreen(m.apply({r.x, r.y, 0}));
    const plat::Vec2 p1 = engine->camera().worldToScreen(m.apply({r.x + r.w, r.y + r.h, 0}));
    return {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)};
  }
  // The main screen's notice, showing, lies over no button.
  void checkNoticeCoversNoButton(const std::string& what) {
    SCOPED_TRACE(what);
    plat::Node* main = engine->scene().find("MainScreen");
    ASSERT_TRUE(main);
    plat::Node* notice = main->find("Top/Notice");
    ASSERT_TRUE(notice && notice->activeInHierarchy()) << "the notice shows";
    const plat::Rect box = screenRect(notice);
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      if (!n->activeInHierarchy()) return;
      if (n->getComponent<plat::Button>()) {
        EXPECT_FALSE(overlap(box, screenRect(n))) << "the notice covers the button " << n->name();
      }
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    walk(main);
  }

  // The main screen's cog overlaps no other button and none of the title's
  // pictures; in a wide window it keeps to the top left corner (a cog's
  // width from either edge at most).
  void checkCogInACorner(const std::string& what, bool landscape) {
    SCOPED_TRACE(what);
    plat::Node* main = engine->scene().find("MainScreen");
    ASSERT_TRUE(main);
    plat::Node* cog = main->find("Top/SettingsButton");
    ASSERT_TRUE(cog && cog->activeInHierarchy());
    const plat::Rect box = screenRect(cog);
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      if (!n->activeInHierarchy()) return;
      const bool title = n->name() == "Title" || n->name() == "TitleLogo" || n->name() == "Best";
      if (n != cog && (title || n->getComponent<plat::Button>())) {
        EXPECT_FALSE(overlap(box, screenRect(n))) << "the cog runs into " << n->name();
      }
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    walk(main);
    if (landscape) {
      EXPECT_LE(box.x, box.w) << "near the left edge";
      EXPECT_LE(box.y, box.h) << "near the top edge";
      EXPECT_GE(box.x, 0);
      EXPECT_GE(box.y, 0);
    }
  }

  void resize(const Size& s) { run("resize " + std::to_string(s.w) + " " + std::to_string(s.h)); }
  static std::string sizeName(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
  void bigGameScores() {
    GamePlay* gp = GamePlay::instance();
    ASSERT_TRUE(gp);
    gp->txtScore->text = kTenDigits;
    gp->txtBestScore->text = kTenDigits;
  }
};

TEST_F(LayoutLook, GameScreensKeepEveryLabelInPlaceWithTenDigitScores) {
  struct Game {
    const char* mode;
    int board;
  };
  for (const Game g : {Game{"classic", 8}, Game{"classic", 10}, Game{"hexa", 8}, Game{"boom", 8}, Game{"time", 10}}) {
    boot(g.mode, g.board);
    withCamera();
    for (const Size& s : kSizes) {
      resize(s);
      bigGameScores();
      run("frames 2");
      const std::string name = std::string(g.mode) + std::to_string(g.board) + "_" + sizeName(s);
      EXPECT_EQ(engine->scene().find("Canvas")->getComponent<plat::Canvas>()->landscape(), s.landscape) << name;
      checkLabels(name);
      run("tap PauseButton");
      run("wait 0.8");
      checkLabels(name + "_pause", "GamePlay-Content/GamePause");
      run("tap ContinueButton");
      run("wait 0.8");
    }
  }
}

TEST_F(LayoutLook, MainScreenAndDialogsKeepEveryLabelInPlace) {
  for (const Size& s : kSizes) {
    // Ten-digit scores on the leaderboard too.
    boot(Boot{std::nullopt, 8, 7, false, {}, [](plat::PrefStore& prefs) {
                prefs.setString("LocalLeaderboard_varnel.leaderboard.classic", "9999999999,8888888888,77");
                prefs.setString("LocalLeaderboard_varnel.leaderboard.hexa", "9999999999");
                prefs.setString("Stats_classic_8", "12,2147483647,2147483660,99999,40,300;2147483647;1200;0;1300");
              }});
    withCamera();
    resize(s);
    const std::string name = sizeName(s);
    MainScreen* main = engine->scene().find("MainScreen")->getComponent<MainScreen>();
    main->txtBestScore->text = kTenDigits;
    run("frames 2");
    checkLabels("main_" + name);
    checkCogInACorner("main_" + name, s.landscape);
    // The first tap signs in, the second opens the leaderboard.
    run("tap LeaderboardButton");
    run("frames 2");
    checkNoticeCoversNoButton("signed_in_" + name);
    checkLabels("notice_" + name);
    run("tap ShareButton");  // the notice leaves the share button free
    run("frames 2");
    checkNoticeCoversNoButton("copied_" + name);
    run("wait 0.8");
    run("tap LeaderboardButton");
    run("wait 0.8");
    checkLabels("leaderboard_" + name);
    run("key back");
    run("wait 0.8");
    run("key back");  // the quit question
    run("wait 0.8");
    checkLabels("quit_" + name);
    run("key back");
    run("wait 0.8");
    ASSERT_TRUE(GameController::instance()->SpawnUIScreen("Board-Confirm", true));
    run("wait 0.8");
    checkLabels("board_confirm_" + name);
    run("key back");
    run("wait 0.8");
    run("tap SettingsButton");
    run("wait 0.8");
    checkLabels("settings_" + name);
    run("tap StatisticsButton");
    run("wait 0.8");
    checkLabels("statistics_" + name);
    run("key back");
    run("wait 0.8");
    run("key back");
    run("wait 0.8");

    run("tap PlayButton");
    run("wait 0.8");
    run("key back");  // leave the game?
    run("wait 0.8");
    checkLabels("leave_" + name);
    run("key back");
    run("wait 0.8");
    plat::Node* over = GameController::instance()->SpawnUIScreen("GameOver", true);
    ASSERT_TRUE(over);
    run("wait 0.8");
    GameOver* g = over->getComponent<GameOver>();
    g->txtScore->text = kTenDigits;
    g->txtBestScore->text = kTenDigits;
    run("frames 2");
    checkLabels("gameover_" + name);
  }
}

TEST_F(LayoutLook, TheLayoutFollowsTheWindowBackAndForth) {
  boot("classic", 8);
  withCamera();
  plat::Node* tray = engine->scene().find("NextBlocks");
  plat::Node* board = engine->scene().find("BlockBoard8");
  ASSERT_TRUE(tray && board);
  const plat::Vec3 tallTray = tray->worldPosition();
  for (int round = 0; round < 2; ++round) {
    run("resize 1280 720");
    // Beside the board, not under it; the same size as in portrait.
    EXPECT_GT(tray->worldPosition().x, board->worldPosition().x);
    EXPECT_NEAR(tray->worldPosition().y, board->worldPosition().y, 1.0f);
    const float wideScale = engine->scene().find("Canvas")->getComponent<plat::Canvas>()->scaleFactor();
    run("resize 720 1280");
    EXPECT_NEAR(tray->worldPosition().x, tallTray.x, 1e-3f);
    EXPECT_NEAR(tray->worldPosition().y, tallTray.y, 1e-3f);
    EXPECT_LT(tray->worldPosition().y, board->worldPosition().y);
    EXPECT_FLOAT_EQ(engine->scene().find("Canvas")->getComponent<plat::Canvas>()->scaleFactor(), wideScale);
  }
  // A piece still drops where the pointer puts it after the switch.
  run("resize 1280 720");
  run("place 0 3 3");
  run("wait 1");
  const auto grid = gridOf(dump());
  EXPECT_TRUE(std::any_of(grid.begin(), grid.end(), [](const std::string& row) {
    return row.find_first_not_of('.') != std::string::npos;
  }));
}

}  // namespace
}  // namespace varnel
