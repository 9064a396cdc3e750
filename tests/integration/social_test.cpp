// Sharing, rating and the leaderboard, pressed as a player presses them:
// the texts that reach the clipboard, the scores that reach each board, the
// sign-in and its memory across starts, the rate-us prompt and the review
// dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "game_fixture.h"
#include "persistence/constants.h"
#include "rewards/rate_us.h"
#include "shell/game_controller.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::json;
using Names = std::vector<std::string>;

// Presses the share, rate and leaderboard buttons and reads the outcome from the game's dump:
// clipboard, notice, links, sounds, log and screen stack. Scores start as stored bests, are
// reported to the platform services on signing in or at game over, and come back as the lists the
// leaderboard shows. Tests that need a second start or a look at the disk keep their preference
// file in the fixture's directory. The waits between taps let the input gate unlock. Reading the
// dump also empties its list of links, so its place among the taps matters.
const std::string kLink = Constants::OneLinkURL;

class Social : public GameFixture {
 protected:
  // The count of declines is static and would carry over from one test to the next, so it goes
  // back to 0 here. Nothing is booted: the tests choose their own start.
  void SetUp() override {
    RateUs::countRateUs = 0;
    dir = testing_support::freshTestDir("varnel-social");
  }
  // The game goes down before the directory is removed, because its preference file may lie in
  // there.
  void TearDown() override {
    GameFixture::TearDown();
    fs::remove_all(dir);
  }

  // Ends the game on screen as a full board would; the dump once the game
  // over screen is up.
  json endGame() {
    // Starts the game over sequence directly, so the board need not be full.
    GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
    run("wait 4");
    json d = dump();
    // Boom offers a second chance first; the player says no.
    if (d["second_chance"]["open"].get<bool>()) {
      run("tap NoThanksButton");
      run("wait 0.6");  // past the input gate's lock
      d = dump();
    }
    // An expectation rather than an assertion, since a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(d["over"].get<bool>());
    return d;
  }
  // Builds the leaderboard as the dump lists it. A board without scores appears as an empty list,
  // not as null or a missing key, so boardsOf({}, {40}) also demands that the classic list is
  // empty.
  json boardsOf(std::vector<long> classic, std::vector<long> hexa) {
    return json{{"classic", classic}, {"hexa", hexa}};
  }

  fs::path dir;
};

TEST_F(Social, MainScreenShareCopiesTheInvitationWithTheStoreLink) {
  bootMainScreen();
  // Nothing is on the clipboard yet, so the text found below comes from this tap.
  EXPECT_TRUE(dump()["clipboard"].is_null());
  run("tap ShareButton");
  json d = dump();
  EXPECT_EQ(d["clipboard"], "Hey! Varnel is a great game! Would you like to play?\n" + kLink);
  EXPECT_EQ(countOf(d["log"], "Android Social Share"), 1);
  EXPECT_EQ(d["notice"], "Copied to clipboard");
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
}

struct ModeCase {
  const char* mode;
  const char* board;  // the board its best score is reported to
};

// Each mode's game over screen shares the best score it shows, names the
// mode, and reports the stored best to its board: hexa to its own, the
// others to the classic one.
class SocialModes : public Social, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SocialModes, GameOverSharesTheShownBestAndReportsToItsBoard) {
  const ModeCase& c = GetParam();
  boot(c.mode, 8);
  // Signs in at the service itself, without the leaderboard button, so that the game over screen
  // can report at once and no earlier report adds to the counts below.
  engine->services().signIn({});
  // The best is set in two places: the stored one is what gets reported, and the running game's
  // own copy, set next, is what the screen shows and shares.
  engine->prefs().setInt(std::string("bestscore") + c.mode, 250);
  GamePlay::instance()->BestScore = 250;
  json d = endGame();
  EXPECT_EQ(countOf(d["log"], "Reported score successfully"), 1) << d["log"];
  EXPECT_EQ(countOf(d["log"], "New Score:250"), 1);

  run("tap ShareButton");
  d = dump();
  EXPECT_EQ(d["clipboard"],
            std::string("Hey! Can you beat my Highscore 250 in Block game in ") + c.mode + " mode?\n" + kLink);
  EXPECT_EQ(d["notice"], "Copied to clipboard");

  run("wait 0.6");
  run("tap LeaderboardButton");
  d = dump();
  const bool hexa = std::string(c.board) == Constants::LeaderboardScoreIDHexa;
  // For boom, for instance, the lists must read classic [250] and hexa []; only the hexa mode has
  // them the other way round.
  EXPECT_EQ(d["leaderboard"], hexa ? boardsOf({}, {250}) : boardsOf({250}, {})) << c.mode;
  EXPECT_EQ(d["stack"].back(), "Leaderboard");
  EXPECT_TRUE(d["notice"].is_null()) << "the share's notice does not linger under the board";
  // The scores of a single board can be read from the local services only, so the cast must
  // succeed before they are compared.
  auto* local = dynamic_cast<plat::LocalServices*>(&engine->services());
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->scoresOf(c.board), (std::vector<std::int64_t>{250}));
}

// The game over screen's notice reads on its panel in both themes, inside
// the panel, whichever theme the screen opened in.
TEST_F(Social, TheGameOverNoticeReadsOnItsPanelInBothThemes) {
  // Relative luminance as WCAG defines it: the channels are made linear, then weighted by how
  // bright the eye sees them. The weights add up to 1, so white gives 1 and black 0.
  auto luminance = [](plat::Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  for (const char* theme : {"dark", "light"}) {
    SCOPED_TRACE(theme);
    // Ends the previous pass before the next boot. On the first pass no game is running yet, and
    // the teardown has to bear that too.
    TearDown();
    boot("classic", 8);
    // The theme is switched only if the game did not start in the wanted one, as a tap would
    // otherwise turn it away. The switch is reached through the pause panel.
    if (dump()["theme"] != theme) {
      run("tap PauseButton");
      run("wait 0.4");
      run("tap ThemeButton");
      run("tap PauseButton");
      run("wait 0.4");
    }
    ASSERT_EQ(dump()["theme"], theme);
    endGame();
    run("tap ShareButton");
    run("wait 0.5");
    ASSERT_EQ(dump()["notice"], "Copied to clipboard");
    plat::Node* over = engine->scene().find("GameOver");
    ASSERT_NE(over, nullptr);
    plat::Node* panel = over->find("Panel");
    plat::Node* notice = over->find("Panel/Notice");
    ASSERT_TRUE(panel && notice);
    const plat::Color ink = notice->getComponent<plat::Text>()->color;
    const plat::Color paper = panel->getComponent<plat::Image>()->color;
    const float a = luminance(ink), b = luminance(paper);
    // The larger luminance goes on top, so light ink on a dark panel and dark ink on a light one
    // are measured alike. White on black would give 1.05 / 0.05 = 21; the least accepted here is
    // 3.
    EXPECT_GE((std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f), 3.0f) << "contrast of the notice";
    // Centred on the panel: the notice's box, two lines tall, stays within it.
    const float bottom = notice->anchoredPosition().y - notice->rectSize().y / 2;
    EXPECT_GE(bottom, -panel->rectSize().y / 2) << "the notice sits inside the panel";
    EXPECT_GE(notice->rectSize().y, 2 * 28.0f) << "room for two lines";
  }
}

// The mode also names the test case, so a failure tells which mode broke. Such names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, SocialModes,
                         ::testing::Values(ModeCase{"classic", Constants::LeaderboardScoreIDClassic},
                                           ModeCase{"hexa", Constants::LeaderboardScoreIDHexa},
                                           ModeCase{"boom", Constants::LeaderboardScoreIDClassic},
                                           ModeCase{"time", Constants::LeaderboardScoreIDClassic}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(Social, LeaderboardSignedOutSignsInAndReportsThenASecondPressOpensIt) {
  bootMainScreen();
  // Stored before the tap, so that signing in finds a best to report.
  engine->prefs().setInt("bestscoreclassic", 120);
  EXPECT_FALSE(dump()["signed_in"].get<bool>());
  run("tap LeaderboardButton");
  json d = dump();
  EXPECT_TRUE(d["signed_in"].get<bool>());
  EXPECT_TRUE(d["leaderboard"].is_null()) << "signing in opens no view";
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(countOf(d["log"], "Authentication successful"), 1);
  EXPECT_EQ(countOf(d["log"], "New Score:120"), 1);
  EXPECT_EQ(d["notice"], "Signed in: tap again for the leaderboard");
  EXPECT_EQ(engine->prefs().getInt("LoggedInLeaderboard", 0), 1);
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges()) << "the sign-in is flushed";

  run("wait 0.6");
  // The same button now finds the player signed in and opens the board instead.
  run("tap LeaderboardButton");
  d = dump();
  EXPECT_EQ(d["leaderboard"], boardsOf({120}, {}));
  EXPECT_EQ(d["stack"], (Names{"MainScreen", "Leaderboard"}));
  EXPECT_TRUE(d["notice"].is_null()) << "the sign-in's notice goes when the board opens";
  run("wait 0.6");
  run("key back");
  run("wait 0.6");
  d = dump();
  EXPECT_TRUE(d["leaderboard"].is_null());
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));

  // Opened once more, by a single tap this time, to try the close button after the back key.
  run("tap LeaderboardButton");
  EXPECT_FALSE(dump()["leaderboard"].is_null());
  run("wait 0.6");
  run("tap LeaderboardCloseButton");
  run("wait 0.6");
  d = dump();
  EXPECT_TRUE(d["leaderboard"].is_null());
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(engine->scene().find("Leaderboard"), nullptr) << "the closed screen is gone";
}

// Before any game the best is 0: signing in reports nothing, and a 0 an
// older build left in the store is not listed either.
TEST_F(Social, ABestOfZeroIsNeitherReportedNorListed) {
  bootMainScreen();
  run("tap LeaderboardButton");
  json d = dump();
  EXPECT_TRUE(d["signed_in"].get<bool>());
  EXPECT_EQ(countOf(d["log"], "New Score:0"), 0);
  auto* local = dynamic_cast<plat::LocalServices*>(&engine->services());
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->scoresOf(Constants::LeaderboardScoreIDClassic).empty());
  // Goes straight to the service, past the game's own check for 0, so that a zero really is stored
  // and the list has something to leave out.
  local->reportScore(Constants::LeaderboardScoreIDHexa, 0, {});  // as an older build did
  local->reportScore(Constants::LeaderboardScoreIDHexa, 40, {});
  run("wait 0.6");
  run("tap LeaderboardButton");
  EXPECT_EQ(dump()["leaderboard"], boardsOf({}, {40}));
}

TEST_F(Social, ASignInIsRememberedAndTheNextStartSignsInWithTheScoresKept) {
  Boot b;
  // Both starts use this one file; it is all that passes from the first to the second.
  b.prefsFile = dir / "prefs.sqlite";
  boot(b);
  json d = dump();
  EXPECT_FALSE(d["signed_in"].get<bool>()) << "never signed in: no sign-in at start";
  engine->prefs().setInt("bestscoreclassic", 90);
  run("tap LeaderboardButton");
  // The base class's teardown is called on purpose: the one in this fixture would also delete the
  // directory, and the preference file with it.
  GameFixture::TearDown();

  boot(b);
  d = dump();
  EXPECT_TRUE(d["signed_in"].get<bool>()) << "signed in at start";
  run("tap LeaderboardButton");
  EXPECT_EQ(dump()["leaderboard"], boardsOf({90}, {})) << "the scores live in the preference store";
}

// A service that refuses: no link, no share, and sign-ins and reports that
// fail unless told otherwise.
struct RefusingServices : plat::PlatformServices {
  bool signInWorks = false;
  bool signedIn = false;
  bool openLink(const std::string&) override { return false; }
  plat::ShareResult share(const plat::ShareIntent&) override { return plat::ShareResult::Failed; }
  // Answers before it returns, and sets the state first, so that a callback asking isSignedIn()
  // already gets the new answer. The callback must not be empty, as it is called unchecked.
  void signIn(std::function<void(bool)> done) override {
    signedIn = signInWorks;
    done(signInWorks);
  }
  bool isSignedIn() const override { return signedIn; }
  // Reports fail even after a sign-in that worked, which lets the test see the two outcomes apart.
  void reportScore(const std::string&, std::int64_t, std::function<void(bool)> done) override { done(false); }
  void showLeaderboard() override {}
};

TEST_F(Social, RefusedServicesAreOnlyLoggedAndToldToThePlayer) {
  bootMainScreen();
  auto owned = std::make_unique<RefusingServices>();
  // The engine takes ownership in the next step; this plain pointer stays valid while the engine
  // keeps these services, and lets the test change their answers midway.
  RefusingServices* services = owned.get();
  engine->setServices(std::move(owned));
  engine->prefs().setInt("bestscoreclassic", 75);

  run("tap LeaderboardButton");
  json d = dump();
  EXPECT_EQ(countOf(d["log"], "Authentication failed"), 1);
  // A refused sign-in leaves no key at all, not even a 0, so the next start has nothing to act on.
  EXPECT_FALSE(engine->prefs().hasKey("LoggedInLeaderboard"));
  EXPECT_EQ(d["notice"], "No leaderboard on this device");
  run("wait 0.6");
  run("tap ShareButton");
  EXPECT_EQ(dump()["notice"], "Sharing isn't available here");
  run("wait 0.6");
  run("tap RateButton");
  EXPECT_EQ(dump()["notice"], "The store can't be opened here");

  // From here signing in succeeds while reports are still refused: the sign-in must be remembered
  // although its score did not get through.
  services->signInWorks = true;
  run("wait 0.6");
  run("tap LeaderboardButton");
  d = dump();
  EXPECT_EQ(countOf(d["log"], "Authentication successful"), 1);
  EXPECT_EQ(countOf(d["log"], "Failed to report score"), 2);
  EXPECT_EQ(countOf(d["log"], "New Score:75"), 1);
  EXPECT_EQ(engine->prefs().getInt("LoggedInLeaderboard", 0), 1);
}

TEST_F(Social, RateButtonsOpenTheStoreListing) {
  bootMainScreen();
  run("tap RateButton");
  EXPECT_EQ(dump()["links"], (Names{kLink}));
  run("wait 0.6");
  run("tap PlayButton");
  run("wait 0.6");
  run("tap PauseButton");
  run("wait 0.6");
  // Read only to empty the lists: the clicks of the play and pause buttons would otherwise count
  // towards the single click expected below.
  dump();
  run("tap RateButton");
  json d = dump();
  EXPECT_EQ(d["links"], (Names{kLink})) << "the pause panel's rate button";
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);
}

// The prompt is opened as the second chance's decline will open it.
class RatePrompt : public Social {
 protected:
  // Declines second chances until the prompt opens. The calls count as they are checked: with a
  // limit of 6, five return false and raise the count from 1 to 5, and the sixth returns true.
  // Needs a boom game alone on the stack and a count of 0; it leaves the count at 0 again, so it
  // can be called twice in a test.
  void openPrompt() {
    for (int i = 1; i < RateUs::maxStepShowRateUs; ++i) {
      EXPECT_FALSE(RateUs::CountDeclinedSecondChance()) << "decline " << i;
      EXPECT_EQ(dump()["rate_us_count"], i);
    }
    EXPECT_TRUE(RateUs::CountDeclinedSecondChance()) << "the sixth decline opens it";
    run("wait 0.6");
    json d = dump();
    EXPECT_EQ(d["stack"], (Names{"GamePlayBoom", "RateUs"}));
    EXPECT_EQ(d["rate_us_count"], 0);
  }
};

TEST_F(RatePrompt, LaterOpensTheGameOverScreenAndTheCountStartsAgain) {
  boot("boom", 8);
  GamePlay::instance()->Score = 40;
  openPrompt();
  dump();
  run("tap RateLaterButton");
  run("wait 0.6");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlayBoom", "GameOver"}));
  EXPECT_TRUE(d["links"].empty());
  EXPECT_GE(countOf(d["sounds"], "SFX_GameOver"), 1);
  // Answering later stores no refusal, so the prompt may come back.
  EXPECT_EQ(engine->prefs().getInt("RateUs", 0), 0);
  EXPECT_EQ(engine->scene().find("RateUs"), nullptr) << "the answered prompt is gone";

  // Retry uncovers the new game, not the prompt.
  run("tap RetryButton");
  run("wait 0.6");
  EXPECT_EQ(dump()["stack"], (Names{"GamePlayBoom"}));
  // Passes only if the count really began again at 0: the early declines must stay without effect
  // once more.
  openPrompt();
}

TEST_F(RatePrompt, BackAnswersLater) {
  boot("boom", 8);
  openPrompt();
  run("key back");
  run("wait 0.6");
  EXPECT_EQ(dump()["stack"], (Names{"GamePlayBoom", "GameOver"}));
  EXPECT_EQ(engine->scene().find("RateUs"), nullptr);
}

TEST_F(RatePrompt, RateOpensTheStoreAndThePromptNeverReturns) {
  boot("boom", 8);
  openPrompt();
  run("tap RateNowButton");
  run("wait 0.6");
  json d = dump();
  EXPECT_EQ(d["links"], (Names{kLink}));
  EXPECT_EQ(d["stack"], (Names{"GamePlayBoom", "GameOver"}));
  EXPECT_EQ(engine->prefs().getInt("RateUs", 0), 1);
  // Twelve declines reach the limit of 6 and go twice as far. With the rating stored, none opens
  // the prompt and none sets the count back, so it ends at 12.
  for (int i = 1; i <= 2 * RateUs::maxStepShowRateUs; ++i) EXPECT_FALSE(RateUs::CountDeclinedSecondChance());
  EXPECT_EQ(dump()["rate_us_count"], 2 * RateUs::maxStepShowRateUs) << "the count runs on without effect";
  EXPECT_EQ(engine->scene().find("RateUs"), nullptr);
}

TEST_F(RatePrompt, AnAnsweredPromptOpensNoSecondGameOverScreen) {
  boot("boom", 8);
  openPrompt();
  // Marks the game as over while the prompt is still open; the answer then only closes the prompt
  // and the stack keeps the game alone.
  GameController::instance()->isGameOver = true;
  run("tap RateLaterButton");
  run("wait 0.6");
  EXPECT_EQ(dump()["stack"], (Names{"GamePlayBoom"}));
}

// A button of the dialog, and whether pressing it counts as having reviewed: only then are the
// store link and the stored key expected.
struct ReviewCase {
  const char* button;
  bool reviewed;
};

class ReviewDialog : public Social, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(ReviewDialog, ClosesAndOnlyYesVisitsTheStoreAndIsRemembered) {
  const ReviewCase& c = GetParam();
  Boot b;
  b.prefsFile = dir / "prefs.sqlite";
  boot(b);
  // Opened through the controller, with no button pressed, so the one click sound counted below is
  // that of the answer.
  GameController::instance()->SpawnUIScreen("ReviewDialog", true);
  run("wait 0.6");
  ASSERT_EQ(dump()["stack"], (Names{"MainScreen", "ReviewDialog"}));
  run(std::string("tap ") + c.button);
  run("wait 0.6");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);
  EXPECT_EQ(d["links"], c.reviewed ? Names{kLink} : Names{});
  // A second store opened on the same file while the game still runs. It sees what has reached the
  // disk, not what the game holds in memory.
  plat::PrefStore disk(b.prefsFile);
  EXPECT_EQ(disk.hasKey("HasReviewedApp"), c.reviewed) << "written and flushed at once";
  if (c.reviewed) {
    EXPECT_EQ(disk.getInt("HasReviewedApp", 0), 1);
  }
}

// The button's name serves as the case's name and also as the tap's target.
INSTANTIATE_TEST_SUITE_P(Buttons, ReviewDialog,
                         ::testing::Values(ReviewCase{"ReviewYesButton", true},
                                           ReviewCase{"ReviewNextTimeButton", false}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace varnel
