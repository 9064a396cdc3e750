// The focus ring's order on each screen, dialog and panel, walked with Tab
// until it comes round again; every button of the screen is reachable. The
// end of a game (second chance, rate-us, game over), the leaderboard and the
// booster offer are among them.
#include <gtest/gtest.h>

#include <functional>

#include "game_fixture.h"
#include "rewards/booster_manager.h"
#include "rewards/rate_us.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::json;

struct FocusCase {
  const char* name;
  std::optional<std::string> mode;  // empty: the main screen
  // Commands that open the screen.
  std::vector<std::string> open;
  std::string top;  // the top of the stack once open
  std::vector<std::string> order;
  // Setup the commands cannot do, run after the boot.
  std::function<void()> arrange = nullptr;
  friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

// Ends the game on the spot; a boom game then offers its second chance.
void endTheGame() { GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver()); }

class FocusOrder : public GameFixture, public ::testing::WithParamInterface<FocusCase> {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    RateUs::countRateUs = 0;
  }
  std::vector<std::string> walk() {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
      run("key tab");
      const json f = dump()["focus"];
      if (f.is_null()) break;
      const std::string name = f.get<std::string>();
      if (!names.empty() && name == names.front()) break;
      names.push_back(name);
    }
    return names;
  }
};

TEST_P(FocusOrder, TabWalksTheButtonsInReadingOrder) {
  const FocusCase& c = GetParam();
  if (c.mode)
    boot(*c.mode, 8);
  else
    bootMainScreen();
  if (c.arrange) c.arrange();
  for (const std::string& line : c.open) run(line);
  run("wait 0.6");
  json d = dump();
  ASSERT_EQ(d["stack"].back(), c.top);
  EXPECT_TRUE(d["focus"].is_null()) << "no ring before a key";
  EXPECT_EQ(walk(), c.order);
  // Back with the arrows: Up from the first goes round to the last.
  run("key up");
  d = dump();
  if (c.order.empty()) {
    EXPECT_TRUE(d["focus"].is_null());
  } else {
    EXPECT_EQ(d["focus"], c.order.back());
  }
  // A pointer press hides the ring.
  run("press 2 2");
  run("release 2 2");
  EXPECT_TRUE(dump()["focus"].is_null());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FocusOrder,
    ::testing::Values(
        FocusCase{"MainScreen",
                  std::nullopt,
                  {},
                  "MainScreen",
                  {"SettingsButton", "ClassicButton", "HexaButton", "BoomButton", "TimeButton", "BoardSizeButton",
                   "PlayButton", "ShareButton", "LeaderboardButton", "RateButton"}},
        // A wide window: the cog in the top left corner comes first, then the
        // cards and the board size on the right; play shares the service
        // buttons' row at the bottom.
        FocusCase{"MainScreenWide",
                  std::nullopt,
                  {"resize 1280 720", "frames 2"},
                  "MainScreen",
                  {"SettingsButton", "ClassicButton", "HexaButton", "BoomButton", "TimeButton", "BoardSizeButton",
                   "ShareButton", "LeaderboardButton", "RateButton", "PlayButton"}},
        FocusCase{"QuitGame", std::nullopt, {"key back", "frames 30"}, "Quit-Confirm-Game", {"YesButton", "NoButton"}},
        FocusCase{"Board", "classic", {}, "GamePlay", {}},
        FocusCase{"PausePanel",
                  "classic",
                  {"tap PauseButton", "frames 30"},
                  "GamePlay",
                  {"ContinueButton", "RestartButton", "HomeButton", "SoundButton", "MusicButton", "ThemeButton",
                   "RateButton", "ReduceMotionButton", "KeyLegendButton"}},
        FocusCase{"QuitPlay", "classic", {"key back", "frames 30"}, "Quit-Confirm-Play", {"YesButton", "NoButton"}},
        FocusCase{"Settings",
                  std::nullopt,
                  {"tap SettingsButton"},
                  "Settings",
                  {"SoundButton", "MusicButton", "ThemeButton", "ReduceMotionButton", "HighContrastButton",
                   "LargeGemsButton", "LanguageButton", "StatisticsButton", "CloseButton"}},
        FocusCase{"Language",
                  std::nullopt,
                  {"tap SettingsButton", "wait 0.6", "tap LanguageButton"},
                  "Language",
                  {"Language_system", "Language_en", "Language_de", "Language_es", "Language_fr", "Language_it",
                   "Language_pl", "Language_pt_BR", "Language_ru", "Language_tr", "Language_uk", "CloseButton"}},
        FocusCase{"Leaderboard",
                  std::nullopt,
                  {"tap LeaderboardButton", "wait 0.6", "tap LeaderboardButton"},
                  "Leaderboard",
                  {"LeaderboardCloseButton"}},
        FocusCase{
            "SecondChance", "boom", {"wait 2.6"}, "SecondChance", {"SecondChanceButton", "NoThanksButton"}, endTheGame},
        FocusCase{"GameOver",
                  "boom",
                  {"wait 2.6", "tap NoThanksButton", "wait 1"},
                  "GameOver",
                  {"CloseButton", "RetryButton", "HomeButton", "WatchButton", "SaveReplayButton", "ShareButton",
                   "RateButton", "LeaderboardButton", "SoundButton", "MusicButton", "ThemeButton"},
                  endTheGame},
        FocusCase{"RateUs",
                  "boom",
                  {"wait 2.6", "tap NoThanksButton", "frames 2"},
                  "RateUs",
                  {"RateNowButton", "RateLaterButton"},
                  [] {
                    RateUs::countRateUs = 5;
                    endTheGame();
                  }},
        FocusCase{"BoosterOffer",
                  "classic",
                  {"tap btnClearRow"},
                  "GamePlay",
                  {"VideoButton", "CloseButton"},
                  [] {
                    BoosterManager* b = BoosterManager::instance();
                    b->scene().engine()->prefs().setInt(BoosterManager::stockKey(BoosterManager::kClearRow), 0);
                    b->ReadStocks();
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

class FocusKeys : public GameFixture {};

// Enter presses the focused button: the quit question's No goes back to the
// game, and from the main screen a game is started with keys only.
TEST_F(FocusKeys, EnterPressesTheFocusedButton) {
  boot("classic", 8);
  run("key back");
  run("frames 30");
  run("wait 0.6");
  run("key tab");
  run("key tab");
  ASSERT_EQ(dump()["focus"], "NoButton");
  run("key return");
  run("frames 30");
  json d = dump();
  EXPECT_EQ(d["stack"].back(), "GamePlay");
  EXPECT_TRUE(d["focus"].is_null()) << "the board takes the keys as moves";
  run("key 1");
  EXPECT_FALSE(dump()["cursor"].is_null());
}

TEST_F(FocusKeys, KeysAloneStartAGame) {
  bootMainScreen();
  run("wait 0.6");
  // Hexa (after the settings cog and Classic), then Play: the board-size
  // switch is hidden for Hexa, so the ring passes over it.
  for (int i = 0; i < 3; ++i) run("key tab");
  ASSERT_EQ(dump()["focus"], "HexaButton");
  run("key return");
  run("wait 0.6");
  for (int i = 0; i < 3; ++i) run("key down");
  ASSERT_EQ(dump()["focus"], "PlayButton");
  run("key space");
  run("wait 1");
  const json d = dump();
  EXPECT_EQ(d["stack"].back(), "GamePlay_hex");
  EXPECT_EQ(d["board"], "hex");
}

// The pause panel's switches for players who need them: pressed with keys,
// stored, and the legend follows its switch and the device used last.
TEST_F(FocusKeys, SettingsSwitchesAndTheLegend) {
  boot("classic", 8);
  auto legendShows = [&] {
    plat::Node* text = engine->scene().find("KeyLegend");
    return text && text->childCount() > 0 && text->child(0)->activeInHierarchy();
  };
  EXPECT_FALSE(legendShows()) << "no legend before a key";
  run("key 1");
  EXPECT_TRUE(legendShows());
  run("key escape");
  run("press 2 2");
  run("release 2 2");
  EXPECT_FALSE(legendShows()) << "the pointer hides it";
  run("wait 0.6");
  run("tap PauseButton");
  run("frames 30");
  run("wait 0.6");
  for (int i = 0; i < 8; ++i) run("key tab");
  ASSERT_EQ(dump()["focus"], "ReduceMotionButton");
  run("key return");
  EXPECT_EQ(execute("prefs get ReduceMotion").text, "1");
  run("key tab");
  run("key return");
  EXPECT_EQ(execute("prefs get KeyLegend").text, "0");
  run("key escape");
  run("frames 30");
  run("key 1");
  EXPECT_FALSE(legendShows()) << "switched off";
}

// A stored switch that is neither 0 nor 1 reads as its default (and is logged).
TEST_F(FocusKeys, UnknownSwitchValueIsItsDefault) {
  boot(Boot{"classic", 8, 7, false, {}, [](plat::PrefStore& p) { p.setString("KeyLegend", "maybe"); }});
  run("key 1");
  plat::Node* text = engine->scene().find("KeyLegend");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->child(0)->activeInHierarchy());
  EXPECT_EQ(execute("prefs get KeyLegend").text, "\"maybe\"") << "what was stored is left alone";
}

}  // namespace
}  // namespace varnel
