// The end of a boom game: the second-chance offer, its countdown, the
// house video that pays for it, and the ad facade's reward routing.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui_image.h"
#include "game_fixture.h"
#include "gameplay/pause_panel.h"
#include "modes/boom_mode.h"
#include "persistence/game_doc.h"
#include "persistence/mode_state.h"
#include "rewards/ad_facade.h"
#include "rewards/rate_us.h"
#include "rewards/second_chance.h"
#include "rewards/video_ads.h"

namespace varnel::testing_support {
namespace {

class SecondChanceGame : public GameFixture {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    setAdNetwork(nullptr);
    setVideoAds(nullptr);
    RateUs::countRateUs = 0;
  }

  // Every cell filled but `holes` and `target`; then a single dropped on
  // `target` leaves a tray of pieces that fit nowhere, and the game ends.
  void endOn(const std::vector<Cell>& holes, Cell target) {
    const bool hex = BlockManager::instance()->isHex();
    putPiece(0, hex ? "HexSingle" : "Single");
    putPiece(1, hex ? "HexBarRow2" : "Square2");
    putPiece(2, hex ? "HexBarCol2" : "BarV3");
    auto isHole = [&](int r, int c) {
      if (r == target.row && c == target.col) return true;
      for (Cell h : holes)
        if (h.row == r && h.col == c) return true;
      return false;
    };
    for (const BlockData& d : std::vector<BlockData>(BlockManager::instance()->BlockList))
      if (!isHole(d.rowId, d.columnId)) fill(d.rowId, d.columnId);
    // Boom deals a new piece after every drop, which may fit: there the end
    // comes from a bomb that goes off with the drop, emptying its cell.
    if (GamePlay::GamePlayMode == GameMode::boom) putBomb(bombCell(target));
    run("place 0 " + std::to_string(target.row) + " " + std::to_string(target.col));
    // The drop's line check, then the bomb or the fit test ends the game.
    json d = dump();
    for (int i = 0; i < 10 && countOf(d.at("log"), "Game Over ") == 0; ++i) {
      run("frames 1");
      d = dump();
    }
    ASSERT_EQ(countOf(d.at("log"), "Game Over "), 1) << "the drop ends the game";
    endedAt = d.at("t").get<double>();
  }
  double endedAt = 0;

  // A filled cell off the lines of `target`.
  static Cell bombCell(Cell target) {
    for (const BlockData& d : BlockManager::instance()->BlockList)
      if (d.isFilled && d.rowId != target.row && d.columnId != target.col) return {d.rowId, d.columnId};
    return {0, 0};
  }
  // A bomb that goes off with the next drop.
  void putBomb(Cell at) { GameFixture::putBomb(at.row, at.col, 1); }

  // No two holes side by side (on either board) and every line keeps one.
  static std::vector<Cell> spacedHoles(int rows, int cols) {
    std::vector<Cell> out;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (((c - 2 * r) % 3 + 3) % 3 == 0) out.push_back({r, c});
    return out;
  }

  // A game over on the 8x8 board or the hexagon. (4, 5) and (1, 2) are
  // holes whose lines all keep another, so the drop clears nothing; a
  // second end in the same game drops on (1, 2), (4, 5) being filled.
  void endGame(Cell target = {4, 5}, std::vector<Cell> alsoFilled = {}) {
    const BlockManager* board = BlockManager::instance();
    std::vector<Cell> holes = spacedHoles(board->TotalRows, board->TotalColumns);
    alsoFilled.push_back(target);
    std::erase_if(holes, [&](Cell h) {
      for (Cell f : alsoFilled)
        if (f.row == h.row && f.col == h.col) return true;
      return false;
    });
    endOn(holes, target);
  }

  // A boom game on the 10x10 board left with `filled` cells (85 or 79)
  // once the drop has filled its cell and the bomb emptied its own.
  void endGame10(int filled) {
    std::vector<Cell> holes;
    for (int r = 0; r < 10; ++r) holes.push_back({r, r});
    const int shifted = filled == 85 ? 4 : 10;
    for (int r = 0; r < shifted; ++r) holes.push_back({r, (r + 3) % 10});
    endOn(holes, filled == 85 ? Cell{5, 8} : Cell{5, 9});
    int count = 0;
    for (const BlockData& d : BlockManager::instance()->BlockList) count += d.isFilled ? 1 : 0;
    ASSERT_EQ(count, filled);
  }

  json offer() { return dump().at("second_chance"); }
  int filledCells() {
    int n = 0;
    for (const std::string& row : gridOf(dump()))
      for (char ch : row) n += (ch >= '1' && ch <= '6') ? 1 : 0;
    return n;
  }
  void tapPast(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }
};

TEST_F(SecondChanceGame, OnlyBoomOffersAndTheOtherModesFadeToTheGameOver) {
  for (const char* mode : {"classic", "hexa", "time", "boom"}) {
    SCOPED_TRACE(mode);
    TearDown();
    boot(mode);
    endGame();
    run("wait 2.1");
    const json early = dump();
    const bool boom = std::string(mode) == "boom";
    ASSERT_EQ(early.at("second_chance").at("open"), boom);
    if (boom) continue;
    run("wait 2.5");
    const json d = dump();
    EXPECT_EQ(d.at("over"), true);
    EXPECT_EQ(d.at("stack").size(), 2u);
    EXPECT_EQ(d.at("second_chance"), json::parse(R"({"open":false,"left":null})"));
    // The game over screen asks twice for an interstitial; the desktop has none.
    EXPECT_EQ(countOf(early.at("log"), "Interstitial is not ready yet") +
                  countOf(d.at("log"), "Interstitial is not ready yet"),
              2);
  }
}

TEST_F(SecondChanceGame, TheOfferOpensTwoSecondsAfterTheEndAndItsRingEmptiesInFive) {
  boot("boom");
  endGame();
  // Frame by frame from the end of the game to the offer.
  const double ended = endedAt;
  json d = dump();
  while (!d.at("second_chance").at("open").get<bool>() && d.at("t").get<double>() < ended + 3) {
    EXPECT_EQ(d.at("paused"), true);
    EXPECT_EQ(d.at("bombs"), json::array());
    run("frames 1");
    d = dump();
  }
  ASSERT_EQ(d.at("second_chance").at("open"), true);
  const double opened = d.at("t").get<double>();
  EXPECT_NEAR(opened - ended, 2.0, 0.04);
  EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "SecondChance"}));
  SecondChance* sc = SecondChance::open();
  ASSERT_NE(sc, nullptr);
  EXPECT_GT(sc->timeFill->fillAmount, 0.99f) << "the ring starts full";
  EXPECT_GT(d.at("second_chance").at("left").get<double>(), 4.95);
  run("wait 2.5");
  EXPECT_NEAR(offer().at("left").get<double>(), 2.5, 0.04);
  EXPECT_NEAR(sc->timeFill->fillAmount, 0.5f, 0.01f);
  while (d.at("second_chance").at("open").get<bool>() && d.at("t").get<double>() < opened + 6) {
    run("frames 1");
    d = dump();
  }
  EXPECT_NEAR(d.at("t").get<double>() - opened, 5.0, 0.04) << "the ring empties in 5 s";
  EXPECT_EQ(d.at("over"), true);
  EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "GameOver"})) << "the offer leaves the stack";
  // The decline's own clip, then the game over screen's.
  int clips = countOf(d.at("sounds"), "SFX_GameOver");
  run("frames 2");
  clips += countOf(dump().at("sounds"), "SFX_GameOver");
  EXPECT_EQ(clips, 2);
  EXPECT_FALSE(dump().at("saved").at("boom").get<bool>());
  EXPECT_EQ(RateUs::countRateUs, 1);
}

TEST_F(SecondChanceGame, NoThanksAndTheBackKeyDecline) {
  for (const char* action : {"tap NoThanksButton", "key back"}) {
    SCOPED_TRACE(action);
    TearDown();
    boot("boom");
    endGame();
    run("wait 2.6");
    ASSERT_EQ(offer().at("open"), true);
    run(action);
    run("frames 2");
    const json d = dump();
    EXPECT_EQ(d.at("second_chance").at("open"), false);
    EXPECT_EQ(d.at("over"), true);
    EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "GameOver"}));
    EXPECT_EQ(d.at("video"), false);
    // Out of the gate's closure, the game over screen's buttons answer.
    run("wait 0.6");
    run("tap RetryButton");
    run("wait 0.6");
    EXPECT_EQ(dump().at("stack"), json::array({"GamePlayBoom"}));
    EXPECT_EQ(dump().at("score"), 0);
  }
}

TEST_F(SecondChanceGame, TheSixthDeclineAsksForARatingAndItsAnswerEndsTheGame) {
  boot("boom");
  RateUs::countRateUs = 5;
  endGame();
  run("wait 2.6");
  run("tap NoThanksButton");
  run("frames 2");
  EXPECT_EQ(dump().at("stack"), json::array({"GamePlayBoom", "RateUs"}));
  EXPECT_EQ(RateUs::countRateUs, 0) << "the count starts again";
  run("wait 0.6");
  run("tap RateLaterButton");
  run("frames 2");
  EXPECT_EQ(dump().at("stack"), json::array({"GamePlayBoom", "GameOver"}));
}

// On a 10x10 board, accepting empties ten cells of 80 or more, none of
// fewer; the tray is replaced either way, and both at the press.
TEST_F(SecondChanceGame, AcceptingClearsTenCellsOnlyOnANearlyFullBoard) {
  struct Case {
    int filled, after;
  };
  for (Case c : {Case{85, 75}, Case{79, 79}}) {
    SCOPED_TRACE(c.filled);
    TearDown();
    boot("boom", 10);
    endGame10(c.filled);
    run("wait 2.1");
    ASSERT_EQ(offer().at("open"), true);
    run("tap SecondChanceButton");
    json d = dump();
    EXPECT_EQ(filledCells(), c.after);
    EXPECT_EQ(d.at("tray"), json::array({nullptr, nullptr, nullptr}));
    EXPECT_EQ(d.at("paused"), false);
    EXPECT_EQ(d.at("video"), true) << "the house video pays for it";
    EXPECT_EQ(d.at("second_chance").at("open"), true) << "until the video is watched";
    // Written through to the saved game document as it goes.
    const plat::XmlDocument& doc = GameDataManager::instance()->GameDoc;
    int stored = 0;
    for (const BlockData& b : BlockManager::instance()->BlockList) {
      const plat::XmlElement cell = gamedoc::findCell(doc, b.rowId, b.columnId);
      const bool filled = cell && cell.firstChild("image").attribute("id") != "0";
      EXPECT_EQ(filled, b.isFilled) << b.rowId << "," << b.columnId;
      stored += filled ? 1 : 0;
    }
    EXPECT_EQ(stored, c.after);
    run("wait 0.6");
    const json later = dump();
    for (const auto& slot : later.at("tray")) EXPECT_FALSE(slot.is_null()) << "dealt anew 0.5 s later";
  }
}

TEST_F(SecondChanceGame, AWatchedVideoClosesTheOfferAndASecondEndGoesStraightToTheGameOver) {
  boot("boom");
  const json stocks = dump().at("boosters");
  endGame();
  run("wait 2.1");
  // Room for whatever the new tray brings, so the game goes on.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 8; ++c) empty(r, c);
  run("tap SecondChanceButton");
  run("wait 4.9");
  ASSERT_EQ(dump().at("video"), true);
  run("wait 0.2");
  json d = dump();
  EXPECT_EQ(d.at("video"), false);
  EXPECT_EQ(d.at("second_chance").at("open"), false);
  EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom"}));
  EXPECT_EQ(countOf(d.at("log"), "The ad was successfully shown."), 2);
  EXPECT_EQ(d.at("boosters"), stocks) << "no booster was pending: none is credited";
  EXPECT_FALSE(engine->scene().find("SecondChance"));

  endGame({1, 2}, {{4, 5}});
  run("wait 2.1");
  EXPECT_EQ(offer().at("open"), false) << "one offer per game";
  run("wait 2.5");
  d = dump();
  EXPECT_EQ(d.at("over"), true);
  EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "GameOver"}));

  // A new game makes the offer again.
  run("tap RetryButton");
  run("wait 0.6");
  endGame();
  run("wait 2.1");
  EXPECT_EQ(offer().at("open"), true);
}

// The fresh tray of an accepted offer may fit nowhere either: the game then
// ends again, but not over the video that is being watched for it.
TEST_F(SecondChanceGame, ASecondEndDuringTheVideoWaitsForTheVideo) {
  for (const char* close : {"wait 1", "tap VideoCloseButton", "key back"}) {
    SCOPED_TRACE(close);
    TearDown();
    boot("boom");
    endGame();
    run("wait 2.1");
    ASSERT_EQ(offer().at("open"), true);
    // Nothing the new tray brings can fit.
    for (const BlockData& d : std::vector<BlockData>(BlockManager::instance()->BlockList))
      if (!d.isFilled) fill(d.rowId, d.columnId);
    run("tap SecondChanceButton");
    run("wait 4.5");
    json d = dump();
    EXPECT_EQ(countOf(d.at("log"), "Game Over "), 1) << "the new tray fits nowhere";
    EXPECT_EQ(d.at("video"), true);
    EXPECT_EQ(d.at("over"), false) << "no game over screen over the video";
    EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "SecondChance", "HouseVideo"}));
    run(close);
    run("wait 4");
    d = dump();
    EXPECT_EQ(d.at("video"), false);
    EXPECT_EQ(d.at("over"), true);
    EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "GameOver"}));
    EXPECT_EQ(engine->scene().findWithTag("GameOver").size(), 1u);
    run("wait 0.6");
    run("key back");
    run("wait 0.6");
    EXPECT_EQ(stack(), std::vector<std::string>{"MainScreen"});
    EXPECT_EQ(GamePlay::instance(), nullptr);
  }
}

// Closing the house video early, by its button or the back key, pays for
// nothing: the game ends.
TEST_F(SecondChanceGame, ASkippedVideoEndsTheGame) {
  for (const char* close : {"tap VideoCloseButton", "key back"}) {
    SCOPED_TRACE(close);
    TearDown();
    boot("boom");
    endGame();
    run("wait 2.1");
    run("tap SecondChanceButton");
    run("wait 1");
    run(close);
    run("frames 1");
    const json d = dump();
    EXPECT_EQ(d.at("video"), false);
    EXPECT_EQ(d.at("second_chance").at("open"), false);
    EXPECT_EQ(d.at("over"), true);
    EXPECT_EQ(d.at("stack"), json::array({"GamePlayBoom", "GameOver"}));
    EXPECT_EQ(countOf(d.at("log"), "The ad was skipped before reaching the end."), 1);
    EXPECT_EQ(countOf(d.at("log"), "The ad was successfully shown."), 0);
    EXPECT_EQ(RateUs::countRateUs, 0) << "not a press of no thanks";
  }
}

// An ad network with a rewarded video loaded, which answers from a thread
// of its own as a real one may.
class LoadedNetwork : public DesktopAdNetwork {
 public:
  void initialize(const std::string&, Listener l) override { listener = std::move(l); }
  bool rewardedVideoLoaded() const override { return true; }
  void showRewardedVideo() override { ++shown; }
  void requestRewardedVideo(const std::string&) override { ++requested; }
  Listener listener;
  int shown = 0, requested = 0;
};

// A video-ads service that only counts what it is asked to show.
class CountingVideos : public VideoAds {
 public:
  explicit CountingVideos(int& shows) : shows_(shows) {}
  bool IsReady(const std::string&) const override { return true; }
  void Show(const std::string&, std::function<void(ShowResult)>) override { ++shows_; }

 private:
  int& shows_;
};

TEST_F(SecondChanceGame, TheAdNetworksVideoComesFirstAndItsRewardReachesTheGameOnTheMainThread) {
  for (bool rewarded : {true, false}) {
    SCOPED_TRACE(rewarded ? "rewarded" : "closed early");
    TearDown();
    auto owned = std::make_unique<LoadedNetwork>();
    LoadedNetwork* net = owned.get();
    setAdNetwork(std::move(owned));
    int serviceShows = 0;
    setVideoAds(std::make_unique<CountingVideos>(serviceShows));
    boot("boom");
    const int requestedAtStart = net->requested;
    endGame();
    run("wait 2.1");
    run("tap SecondChanceButton");
    EXPECT_EQ(net->shown, 1);
    EXPECT_EQ(serviceShows, 0) << "the video-ads service is not asked";
    std::thread network([net, rewarded] {
      if (rewarded) net->listener.rewarded();
      net->listener.closed();
    });
    network.join();
    EXPECT_EQ(offer().at("open"), true) << "nothing runs off the main thread";
    run("frames 1");
    const json d = dump();
    EXPECT_EQ(countOf(d.at("log"), "Handle Reward Based Video Rewarded"), rewarded ? 1 : 0);
    EXPECT_EQ(countOf(d.at("log"), "The ad was successfully shown."), rewarded ? 1 : 0);
    EXPECT_EQ(d.at("second_chance").at("open"), false);
    EXPECT_EQ(d.at("over"), !rewarded);
    EXPECT_EQ(net->requested, requestedAtStart + 1) << "the next video is asked for";
  }
}

// From the end of a game until its end screen opens, the board stays shut:
// neither a press on it nor the pause panel gives the boosters back.
TEST_F(SecondChanceGame, AnEndedGameTakesNoBoosterUntilItsEndScreenOpens) {
  struct Case {
    const char* mode;
    std::vector<std::string> opener;
  };
  const std::vector<Case> cases = {
      {"classic", {"tap Block_4_0"}},
      {"classic", {"tap PauseButton"}},
      {"classic", {"tap PauseButton", "wait 0.4", "tap ContinueButton"}},
      {"boom", {"tap Block_4_0"}},
      {"boom", {"tap PauseButton", "wait 0.4", "tap PauseButton"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.opener.front() + " x" + std::to_string(c.opener.size()));
    TearDown();
    boot(c.mode);
    endGame();
    const json before = dump();
    for (const std::string& line : c.opener) run(line);
    run("wait 0.6");
    run("tap btnClearRow");
    run("wait 0.6");
    // A cell at the board's edge: no button of the pause panel lies over it.
    run("tap Block_4_0");
    run("wait 0.6");
    const json d = dump();
    EXPECT_EQ(d.at("paused"), true);
    EXPECT_EQ(d.at("boosters"), before.at("boosters")) << "nothing armed, nothing spent";
    EXPECT_EQ(d.at("grid"), before.at("grid"));
    run("wait 3");
    const json end = dump();
    if (std::string(c.mode) == "boom")
      EXPECT_EQ(end.at("second_chance").at("open"), true);
    else
      EXPECT_EQ(end.at("over"), true);
  }
}

// The pause panel's restart during the end starts a game that is not paused.
TEST_F(SecondChanceGame, RestartingFromThePanelAsTheGameEndsPlaysOn) {
  for (const char* mode : {"classic", "boom"}) {
    SCOPED_TRACE(mode);
    TearDown();
    boot(mode);
    endGame();
    run("tap PauseButton");
    run("wait 0.4");
    run("tap RestartButton");
    run("wait 1");
    json d = dump();
    EXPECT_EQ(d.at("paused"), false);
    EXPECT_EQ(d.at("score"), 0);
    run("place 0 4 4");
    run("wait 4");
    d = dump();
    EXPECT_GT(d.at("score").get<int>(), 0) << "the first press places a piece";
    EXPECT_EQ(d.at("over"), false);
    EXPECT_EQ(d.at("second_chance").at("open"), false);
  }
}

// The pause panel opened while the game ended does not outlive the end: a
// retry or an accepted second chance plays on without it.
TEST_F(SecondChanceGame, ThePausePanelOfAnEndedGameClosesWhenPlayGoesOn) {
  struct Case {
    const char* mode;
    const char* goOn;
  };
  for (Case c : {Case{"classic", "tap RetryButton"}, Case{"boom", "tap SecondChanceButton"}}) {
    SCOPED_TRACE(c.mode);
    TearDown();
    boot(c.mode);
    endGame();
    run("tap PauseButton");
    run("wait 4");
    auto* panel = GamePlay::instance()->node().find("GamePlay-Content/GamePause")->getComponent<PausePanel>();
    ASSERT_TRUE(panel->GetBool("On")) << "the panel is up under the end";
    if (std::string(c.mode) == "boom")  // room for the fresh tray
      for (int r = 0; r < 5; ++r)
        for (int col = 0; col < 8; ++col) empty(r, col);
    run(c.goOn);
    run("wait 0.7");
    panel = GamePlay::instance()->node().find("GamePlay-Content/GamePause")->getComponent<PausePanel>();
    EXPECT_FALSE(panel->GetBool("On"));
    EXPECT_EQ(dump().at("paused"), false);
  }
}

// The back key while the game ends asks whether to leave it; the end screen
// that follows takes the question away, so leaving it leaves the game too.
TEST_F(SecondChanceGame, AQuitQuestionAskedAsTheGameEndsGoesWithIt) {
  for (const char* mode : {"classic", "boom"}) {
    SCOPED_TRACE(mode);
    TearDown();
    boot(mode);
    const std::string game = dump().at("stack").at(0).get<std::string>();
    endGame();
    run("wait 0.2");
    run("key back");
    ASSERT_EQ(stack(), (std::vector<std::string>{game, "Quit-Confirm-Play"}));
    run("wait 3");
    const bool boom = std::string(mode) == "boom";
    EXPECT_EQ(stack(), (std::vector<std::string>{game, boom ? "SecondChance" : "GameOver"}));
    if (boom) {
      run("tap NoThanksButton");
      run("frames 2");
      EXPECT_EQ(stack(), (std::vector<std::string>{game, "GameOver"}));
    }
    run("wait 0.6");
    run("key back");
    run("wait 0.6");
    EXPECT_EQ(stack(), std::vector<std::string>{"MainScreen"});
    EXPECT_EQ(GamePlay::instance(), nullptr) << "the finished game is gone";
  }
}

// A network with one interstitial loaded; showing it uses it up.
class OneInterstitial : public DesktopAdNetwork {
 public:
  bool interstitialLoaded() const override { return loaded; }
  void showInterstitial() override {
    loaded = false;
    ++shown;
  }
  void requestInterstitial(const std::string&) override { ++requested; }
  bool loaded = true;
  int shown = 0, requested = 0;
};

TEST_F(SecondChanceGame, TheGameOverScreenShowsALoadedInterstitialOnce) {
  auto owned = std::make_unique<OneInterstitial>();
  OneInterstitial* net = owned.get();
  setAdNetwork(std::move(owned));
  boot("classic");
  EXPECT_EQ(net->requested, 1) << "asked for when the facade starts";
  endGame();
  run("wait 4");
  const json d = dump();
  ASSERT_EQ(d.at("over"), true);
  EXPECT_EQ(net->shown, 1);
  EXPECT_EQ(net->requested, 2) << "the next one is asked for at once";
  EXPECT_EQ(countOf(d.at("log"), "Interstitial is not ready yet"), 1) << "the second ask finds none";
}

}  // namespace
}  // namespace varnel::testing_support
