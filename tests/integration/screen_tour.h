#pragma once
// Every screen of the game in turn, as a player reaches them (a few dialogs
// nothing in a short run opens are spawned as the game would), each visited
// once it has settled: the main screen and its notices, the settings, the
// language list, the statistics, the leaderboard, every dialog, a game of
// each mode with its pause panel, the keys' legend, an armed booster, the
// booster's video offer, the banners, the second chance, the house video,
// the guided game's last card and the game over screen.
#include <functional>
#include <string>

#include "engine/resources.h"
#include "engine/ui_text.h"
#include "integration/game_fixture.h"
#include "presentation/score_popup.h"
#include "shell/game_controller.h"

namespace varnel::testing_support {

class ScreenTour : public GameFixture {
 protected:
  // Called on each screen with its name and the top window.
  using Visit = std::function<void(const std::string& name, const plat::Node* top)>;

  // The stores the tour starts from: scores, statistics, a booster spent.
  static void tourPrefs(plat::PrefStore& prefs) {
    prefs.setString("LocalLeaderboard_varnel.leaderboard.classic", "9999999999,8888888888,77");
    prefs.setString("Stats_classic_8", "12,2147483647,2147483660,99999,40,300;2147483647;1200;0;1300");
    prefs.setInt("Boomboom", 0);
  }

  const plat::Node* top() {
    GameController* gc = GameController::instance();
    return gc && !gc->WindowStack.empty() ? gc->WindowStack.back().get() : nullptr;
  }
  void settle() { run("wait 0.8"); }
  void spawn(const char* screen) {
    ASSERT_TRUE(GameController::instance()->SpawnUIScreen(screen, true)) << screen;
    settle();
  }

  void tour(std::optional<std::string> lang, const Visit& visit) {
    boot(Boot{std::nullopt, 8, 7, false, {}, tourPrefs, lang});
    prepare();
    const auto at = [&](const std::string& name) {
      SCOPED_TRACE(name);
      visit(name, top());
    };
    run("frames 2");
    at("main");
    run("tap SettingsButton");
    settle();
    at("settings");
    run("tap LanguageButton");
    settle();
    at("language");
    run("key back");
    settle();
    run("tap StatisticsButton");
    settle();
    at("statistics");
    run("tap NextButton");
    run("frames 2");
    at("statistics_empty");
    run("key back");
    settle();
    run("key back");
    settle();
    run("tap LeaderboardButton");  // signs in
    run("frames 2");
    at("notice_signed_in");
    settle();
    run("tap LeaderboardButton");
    settle();
    at("leaderboard");
    run("key back");
    settle();
    run("tap ShareButton");
    run("frames 2");
    at("notice_copied");
    settle();
    run("key back");
    settle();
    at("quit");
    run("key back");
    settle();
    spawn("Board-Confirm");
    at("board_confirm");
    run("key back");
    settle();
    spawn("RateUs");
    at("rate");
    run("key back");
    settle();
    spawn("ReviewDialog");
    at("review");
    run("key back");
    settle();
    spawn("Classic_HelpIntro_3");
    at("help_intro");

    for (const char* mode : {"classic", "hexa", "time", "boom"}) {
      boot(Boot{mode, 8, 7, false, {}, tourPrefs, lang});
      prepare();
      run("frames 2");
      at(std::string("game_") + mode);
      run("tap PauseButton");
      settle();
      at(std::string("pause_") + mode);
      run("tap ContinueButton");
      settle();
      run("key 1");  // the keys' legend shows while keys play
      run("frames 2");
      at(std::string("keys_") + mode);
      run("key escape");  // passes the input gate, as the back key does
      settle();
    }
    // The boom game: the armed row booster's hint, the bomb's video offer,
    // the banners, the streak.
    run("tap btnClearRow");
    settle();
    at("armed");
    run("tap btnClearRow");
    settle();
    run("tap btnBoom");
    settle();
    at("offer");
    run("key back");
    settle();
    // Each banner once its pop has settled, then the bombs' and the streak's.
    for (const char* banner : {"TwoLines", "ThreeLines", "FourLines"}) {
      plat::Node* n = engine->resources().instantiate(std::string("Effects/") + banner, engine->scene(),
                                                      engine->scene().find("EffectCanvas"));
      ASSERT_TRUE(n) << banner;
      n->setActive(true);
      run("wait 0.5");
      at(std::string("banner_") + banner);
      engine->scene().destroy(n);
      run("frames 1");
    }
    plat::Node* content = const_cast<plat::Node*>(top())->find("GamePlay-Content");
    ASSERT_TRUE(content);
    if (plat::Node* bee = content->find("BeeText")) bee->setActive(true);
    run("frames 2");
    at("banner_bombs");
    if (plat::Node* bee = content->find("BeeText")) bee->setActive(false);
    // Where a drop's points rise: over the board's middle.
    ScorePopup::showStreak(engine->scene(), content, content->find("PlaceBoom")->worldPosition(), 12, true);
    run("frames 2");
    at("streak");
    run("key back");
    settle();
    at("leave");
    run("key back");
    settle();
    spawn("SecondChance");
    at("second_chance");
    run("tap NoThanksButton");
    settle();
    if (top() && top()->name() != "GameOver") spawn("GameOver");
    at("game_over");
    run("tap ShareButton");
    run("frames 2");
    at("game_over_notice");
    spawn("HouseVideo");
    at("house_video");
  }

  // Called after each boot (the look tests take pictures).
  virtual void prepare() {}
};

}  // namespace varnel::testing_support
