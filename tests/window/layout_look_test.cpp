// Every screen in a tall and in two wide windows: no label spills out of its
// box or the window, none runs into another or into a button, even with
// ten-digit scores; wide windows get the landscape layout and switch live.
// Set VARNEL_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/prefs.h"
#include "engine/renderer.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "gameplay/game_play.h"
#include "presentation/theme_manager.h"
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
// The reference, two wide screens, the tall windows the game used to open
// on 720p and 1080p screens, where small type wrapped titles, and a phone
// held either way.
const Size kSizes[] = {{720, 1280, false}, {1280, 720, true}, {1920, 1080, true}, {364, 648, false},
                       {546, 972, false},  {390, 844, false}, {844, 390, true}};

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
      EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= w && g.y + g.h <= h)
          << "\"" << t.text << "\" is cut by the window";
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
    plat::Node* cog = main->find("SettingsButton");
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

  // The panel picture's body within its box (panel.svg: 8..592 x 4..684 of
  // 600x700, a shadow below), on the screen.
  plat::Rect panelBody(const plat::Node* panel) const {
    const plat::Rect r = screenRect(panel);
    return {r.x + r.w * 8 / 600, r.y + r.h * 4 / 700, r.w * 584 / 600, r.h * 680 / 700};
  }
  // Every button shown on a panel lies on its body, `margin` reference units
  // (scaled as the canvas is) or more from its edges.
  void checkButtonsOnPanel(const std::string& what, const plat::Node* panel, float margin) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(panel && panel->activeInHierarchy());
    const float m = margin * engine->scene().find("Canvas")->getComponent<plat::Canvas>()->scaleFactor();
    plat::Rect body = panelBody(panel);
    body = {body.x + m, body.y + m, body.w - 2 * m, body.h - 2 * m};
    int seen = 0;
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      if (!n->activeInHierarchy()) return;
      if (n->getComponent<plat::Button>()) {
        ++seen;
        const plat::Rect b = screenRect(n);
        EXPECT_TRUE(b.x >= body.x - 1 && b.y >= body.y - 1 && b.x + b.w <= body.x + body.w + 1 &&
                    b.y + b.h <= body.y + body.h + 1)
            << n->name() << " at " << b.x << "," << b.y << " " << b.w << "x" << b.h << " leaves the panel's body "
            << body.x << "," << body.y << " " << body.w << "x" << body.h << " (margin taken off)";
      }
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    walk(panel);
    EXPECT_GT(seen, 0);
  }
  // Every label drawn straight on a dialog's panel (not on a button or a
  // badge of its own) stands out from it: a contrast ratio of 2.5 at least
  // (the light theme's amber on paper is 2.7; its gold would be 1.4).
  void checkPanelTextsRead(const std::string& what) {
    SCOPED_TRACE(what);
    const auto luminance = [](plat::Color c) {
      const auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
      return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    GameController* gc = GameController::instance();
    ASSERT_TRUE(gc && !gc->WindowStack.empty());
    int seen = 0;
    std::function<void(const plat::Node*)> walk = [&](const plat::Node* n) {
      if (!n->activeInHierarchy()) return;
      const auto* t = n->getComponent<plat::Text>();
      if (t && !t->text.empty() && t->color.a > 0.5f && !n->getComponent<plat::Image>()) {
        const plat::Node* ground = n->parent();
        while (ground && !ground->getComponent<plat::Image>()) ground = ground->parent();
        const auto* img = ground ? ground->getComponent<plat::Image>() : nullptr;
        if (img && img->sprite == "panel") {
          ++seen;
          // The body's paper runs from white to 0.91 grey under the tint.
          plat::Color paper = img->color;
          paper.r *= 0.95f;
          paper.g *= 0.95f;
          paper.b *= 0.95f;
          const float a = luminance(t->color), b = luminance(paper);
          const float ratio = (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
          EXPECT_GE(ratio, 2.5f) << "\"" << t->text << "\" (" << n->name() << ") on its panel";
        }
      }
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    walk(gc->WindowStack.back().get());
    EXPECT_GT(seen, 0) << "no label on a panel";
  }

  void resize(const Size& s) { run("resize " + std::to_string(s.w) + " " + std::to_string(s.h)); }
  static std::string sizeName(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }
  void bigGameScores() {
    GamePlay* gp = GamePlay::instance();
    ASSERT_TRUE(gp);
    gp->txtScore->text = plat::Label::verbatim(kTenDigits);
    gp->txtBestScore->text = plat::Label::verbatim(kTenDigits);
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
    main->txtBestScore->text = plat::Label::verbatim(kTenDigits);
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
    g->txtScore->text = plat::Label::verbatim(kTenDigits);
    g->txtBestScore->text = plat::Label::verbatim(kTenDigits);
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
  EXPECT_TRUE(std::any_of(grid.begin(), grid.end(),
                          [](const std::string& row) { return row.find_first_not_of('.') != std::string::npos; }));
}

// The pause panel and the booster's video offer hold all of their buttons
// with a margin, the small switches of the pause panel's last row too, in
// tall, wide and odd windows, in a game and in the guided one.
TEST_F(LayoutLook, DialogPanelsHoldTheirButtons) {
  constexpr float kMargin = 16;
  const Size sizes[] = {{720, 1280, false}, {1280, 720, true}, {1024, 768, true}, {480, 960, false}};
  for (bool guided : {false, true}) {
    boot(Boot{"classic", 8, 7, guided});
    withCamera();
    const auto content = [] { return GameController::instance()->WindowStack.back()->find("GamePlay-Content"); };
    for (const Size& s : sizes) {
      resize(s);
      run("tap PauseButton");
      run("wait 0.8");
      const std::string name = std::string(guided ? "guided_" : "classic_") + sizeName(s);
      ASSERT_TRUE(dump()["paused"].get<bool>()) << name;
      checkButtonsOnPanel(name, content()->find("GamePause/Panel"), kMargin);
      run("key back");
      run("wait 0.8");
    }
    if (!guided) {
      // Two bombs spent, the third tap offers a video.
      for (int i = 0; i < 2; ++i) {
        fill(3, 3);
        run("tap btnBoom");
        run("wait 0.6");
        run("tap Block_3_3");
        run("wait 1.5");
      }
      run("tap btnBoom");
      run("wait 0.8");
      for (const Size& s : sizes) {
        resize(s);
        run("frames 2");
        checkButtonsOnPanel("offer_" + sizeName(s), content()->find("BoosterOffer/Panel"), kMargin);
      }
    }
    TearDown();
  }
}

// The main screen's dialogs, the second chance, the rate prompt and the
// game over screen hold their buttons on their panels too (the close cross
// sits on the corner, as a badge, and is left out).
TEST_F(LayoutLook, EveryDialogHoldsItsButtons) {
  constexpr float kMargin = 16;
  const Size sizes[] = {{720, 1280, false}, {1280, 720, true}, {1024, 768, true}, {480, 960, false}};
  const auto check = [&](const std::string& what, const char* cross = nullptr) {
    plat::Node* panel = GameController::instance()->WindowStack.back()->findChild("Panel");
    ASSERT_TRUE(panel) << what;
    plat::Node* badge = cross ? panel->findChild(cross) : nullptr;
    ASSERT_TRUE(!cross || badge) << cross;
    if (badge) badge->setActive(false);
    checkButtonsOnPanel(what, panel, kMargin);
    if (badge) badge->setActive(true);
  };
  for (const Size& s : sizes) {
    bootMainScreen();
    withCamera();
    resize(s);
    const std::string name = sizeName(s);
    run("tap SettingsButton");
    run("wait 0.8");
    check("settings_" + name);
    run("tap StatisticsButton");
    run("wait 0.8");
    check("statistics_" + name);
    run("key back");
    run("wait 0.8");
    run("key back");
    run("wait 0.8");
    run("key back");  // the quit question
    run("wait 0.8");
    check("quit_" + name);
    run("key back");
    run("wait 0.8");
    ASSERT_TRUE(GameController::instance()->SpawnUIScreen("Board-Confirm", true));
    run("wait 0.8");
    check("board_confirm_" + name);
    run("key back");
    run("wait 0.8");
    ASSERT_TRUE(GameController::instance()->SpawnUIScreen("SecondChance", true));
    run("wait 0.8");
    check("second_chance_" + name);
    ASSERT_TRUE(GameController::instance()->SpawnUIScreen("RateUs", true));
    run("wait 0.8");
    check("rate_" + name);
    TearDown();
    boot("classic", 8);
    withCamera();
    resize(s);
    run("key back");  // leave the game?
    run("wait 0.8");
    check("leave_" + name);
    run("key back");
    run("wait 0.8");
    ASSERT_TRUE(GameController::instance()->SpawnUIScreen("GameOver", true));
    run("wait 0.8");
    check("gameover_" + name, "CloseButton");
    TearDown();
  }
}

// In both themes the labels of the dialogs stand out from their panels: the
// game over screen with a new best, the pause panel, the main screen's
// dialogs.
TEST_F(LayoutLook, PanelLabelsReadInBothThemes) {
  for (bool dark : {true, false}) {
    const std::string theme = dark ? "dark" : "light";
    boot(Boot{std::nullopt, 8, 7, false, {}, [dark](plat::PrefStore& prefs) {
                prefs.setInt("isDarkTheme", dark ? 0 : 1);
                prefs.setInt("bestscoreclassic", 1);
                prefs.setString("LocalLeaderboard_varnel.leaderboard.classic", "1250,310");
                prefs.setString("Stats_classic_8", "3,400,700,9,4,30;310;120;80");
              }});
    withCamera();
    ASSERT_EQ(dump()["theme"], theme);
    run("tap SettingsButton");
    run("wait 0.8");
    checkPanelTextsRead("settings_" + theme);
    run("tap StatisticsButton");
    run("wait 0.8");
    checkPanelTextsRead("statistics_" + theme);
    run("key back");
    run("wait 0.8");
    run("key back");
    run("wait 0.8");
    run("tap LeaderboardButton");
    run("wait 0.8");
    run("tap LeaderboardButton");
    run("wait 0.8");
    checkPanelTextsRead("leaderboard_" + theme);
    run("key back");
    run("wait 0.8");
    run("tap PlayButton");
    run("wait 0.8");
    run("tap PauseButton");
    run("wait 0.8");
    checkPanelTextsRead("pause_" + theme);
    run("key back");
    run("wait 0.8");
    // A board of single holes but for three along the top: the bar scores 3,
    // beating the best of 1 ("New best!"), and the two upright ones fit nowhere.
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if ((r + c) % 2 && !(r == 0 && c < 3)) fill(r, c, 1 + (r + c) % 6);
    putPiece(0, "BarH3");
    putPiece(1, "BarV3");
    putPiece(2, "BarV3");
    run("place 0 0 1");
    run("wait 5");
    ASSERT_TRUE(dump()["over"].get<bool>());
    plat::Node* best = GameController::instance()->WindowStack.back()->find("Panel/NewBest");
    ASSERT_TRUE(best && best->activeInHierarchy()) << dump().dump();
    checkPanelTextsRead("gameover_" + theme);
    TearDown();
  }
}

}  // namespace
}  // namespace varnel
