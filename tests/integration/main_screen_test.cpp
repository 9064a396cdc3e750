// The main screen, the input gate on its buttons, the dialogs and --play,
// all driven as a player would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/prefs.h"
#include "engine/xml.h"
#include "game_fixture.h"
#include "shell/input_manager.h"
#include "shell/screen_safe_helper.h"
#include "shell/window_transition.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::json;
using Names = std::vector<std::string>;

// Plays the main screen as a player would: launch builds an engine on a preference store in the
// test's own directory, run sends taps and frames through the driver, and dump gives the resulting
// state as JSON to compare. A second launch within a test saves and reopens the same store, so
// what is remembered between runs can be checked. The selected mode and the board size are static,
// outlive the engine and are reset by launch. Reading a dump also empties its sounds and log, so
// counts cover only what happened since the previous dump.
const char* const kLabel8AtStart = "<color=#FFD54D>Board</color> 8x8  ";
// Differs from kLabel8AtStart only by the two trailing blanks, so an exact comparison tells a
// label written as the main screen opened from one written by a switch back to 8x8.
const char* const kLabel8 = "<color=#FFD54D>Board</color> 8x8";
const char* const kLabel10 = "<color=#FFD54D>Board</color> 10x10";

// Launches with a preference store on disk, so a second launch sees what
// the first one stored. Unlike GameFixture::boot, the start's sounds and log
// lines stay for the first dump.
class MainScreenTest : public GameFixture {
 protected:
  // Builds no engine. The tests call launch themselves, because they differ in size, --play option
  // and whether frames run at the start.
  void SetUp() override {
    dir = testing_support::freshTestDir("varnel-main");
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The directory goes last, after the fixture's own teardown, because the engine's preference
    // file lives in it.
    GameFixture::TearDown();
    fs::remove_all(dir);
  }

  // Starts the game as a new run of the program would, over the same preference file. The board
  // argument counts only together with play; without it the start chooses the size. With
  // startFrames false no frames are run here, so a test can set the safe area first.
  void launch(std::optional<std::string> play = std::nullopt, int board = 8, bool startFrames = true, int width = 720,
              int height = 1280) {
    // A relaunch within a test: preferences are saved first so the new engine reads them from
    // disk. The driver goes before the runner and the engine, since it refers to both.
    if (engine) {
      engine->prefs().save();
      driver.reset();
      runner.reset();
      engine.reset();
    }
    // The same seed on each launch keeps the dealt pieces repeatable, which the fixed drop at 4 4
    // in the tests leans on.
    plat::Random::seed(7);
    // What one run of the program starts with.
    GamePlay::GamePlayMode = GameMode::classic;
    // Without this reset a 10x10 choice from the previous launch would stay in memory, and a test
    // could not tell it from a size restored out of the stored game.
    MainScreen::isboardFill = false;
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{width, height, dir / "prefs.sqlite"});
    runner = std::make_unique<plat::HeadlessRunner>(*engine);
    driver = std::make_unique<Driver>(*engine, Driver::Hooks{[this] { runner->frame(); }, nullptr});
    addGameCommands(*driver);
    BootOptions options;
    options.play = play;
    if (play) options.board = board;
    bootGame(*engine, options);
    if (startFrames) run("frames 2");
  }
  // The top edge of the title's pictures, in world units.
  float titleTop() {
    plat::Node* screen = engine->scene().find("MainScreen");
    plat::Node* top = screen ? screen->find("Top") : nullptr;
    if (!top) return 0;
    // World y grows upwards, so the top edge is y plus height. A missing screen or title gives 0
    // instead.
    const plat::Rect r = ScreenSafeHelper::drawnBounds(*top);
    return r.y + r.h;
  }
  // The highest screen pixel row of the game's top bar: its pause button,
  // score and best.
  float gameBarTop() {
    // GamePlay must already be in the scene, as it is used here without a check.
    plat::Node* bar = engine->scene().find("GamePlay")->find("GamePlay-Content/TopBar");
    float top = 1e9f;
    for (const char* part : {"PauseButton", "txtScore", "Best"})
      if (plat::Node* n = bar ? bar->findChild(part) : nullptr) {
        const plat::Rect r = n->localRect();
        // The part's top edge is y plus height in its own rectangle, but screen rows grow
        // downwards, so the highest part is the one with the smallest row. That is why the search
        // starts from a huge value and takes the minimum.
        top = std::min(top, driver->engine().camera().worldToScreen(n->worldMatrix().apply({0, r.y + r.h, 0})).y);
      }
    return top;
  }
  // The gate has reopened after a gated tap.
  void pastTheGate() { run("frames 31"); }
  // The default of -99 is no valid mode index or flag, so a key that was never written fails a
  // comparison instead of passing as 0.
  int pref(const std::string& key, int def = -99) { return engine->prefs().getInt(key, def); }
  // One move, then home: the game is stored.
  void playAMoveAndGoHome() {
    // Slot 0 goes to row 4, column 4. The frames after it let the move finish before the pause
    // button is tapped, and the waits between the taps keep them from being swallowed by the input
    // gate.
    run("place 0 4 4");
    run("frames 40");
    run("tap PauseButton");
    run("frames 30");
    run("tap HomeButton");
    run("frames 40");
  }
  void tapPlay() {
    run("tap PlayButton");
    run("frames 40");
  }

  fs::path dir;
};

// The store is empty here, so the mode, the label and the single click all come from the start
// itself and not from a tap.
TEST_F(MainScreenTest, FirstLaunchShows8x8WithTwoBlanksAndClassicWithOneClick) {
  launch();
  const json d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(d["board_size_label"], kLabel8AtStart);
  EXPECT_EQ(d["selected_mode"], "classic");
  EXPECT_EQ(d["mode"], "classic");
  EXPECT_EQ(pref("GameMode"), 0) << "written by the start";
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);
  EXPECT_TRUE(engine->scene().find("Highlight")) << "one highlight is shown";
}

TEST_F(MainScreenTest, TheBoardSwitchTogglesTheLabelWhileNoGameIsStored) {
  launch();
  dump();  // the start's sounds
  // No waiting is needed between the two presses of this button: while nothing is stored it does
  // not pass the gate, which the missing click sound also shows.
  run("tap BoardSizeButton");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen"})) << "nothing to lose, nothing asked";
  EXPECT_EQ(d["board_size_label"], kLabel10);
  EXPECT_TRUE(MainScreen::isboardFill);
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 0) << "no click sound, no gate";
  run("tap BoardSizeButton");
  EXPECT_EQ(dump()["board_size_label"], kLabel8) << "after the switch: no trailing blanks";
  EXPECT_FALSE(MainScreen::isboardFill);
}

// With a stored game the switch asks; "Keep" keeps the game and the board,
// "Switch" drops the game and switches.
struct AnswerCase {
  const char* button;
  // True when the answer gives up the stored game. The same flag then predicts the board: true
  // means isboardFill is set and a 10x10 game opens, false means everything stays at 8x8.
  bool dropped;
};

class BoardQuestion : public MainScreenTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(BoardQuestion, TheSwitchAsksBeforeDroppingAStoredGame) {
  const AnswerCase& c = GetParam();
  launch();
  // Marks classic as already played, so Play opens the normal game and not the guided one.
  run("prefs set Classic_playedBefore 1");
  tapPlay();
  playAMoveAndGoHome();
  ASSERT_TRUE(dump()["saved"]["classic"].get<bool>()) << "home stores the game";

  run("tap BoardSizeButton");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen", "Board-Confirm"}));
  EXPECT_EQ(d["board_size_label"], kLabel8AtStart) << "nothing switched yet";
  EXPECT_TRUE(d["saved"]["classic"].get<bool>()) << "nothing dropped yet";
  // Calling the handler directly makes the check rest on the handler's own refusal to ask twice,
  // not on the gate or on the dialog lying over the button.
  if (plat::Node* main = engine->scene().find("MainScreen"))
    main->getComponent<MainScreen>()->OnNextButton();  // again, under the dialog
  EXPECT_EQ(stack(), (Names{"MainScreen", "Board-Confirm"})) << "one question at a time";

  // The gate holds for 0.5 s, which is 30 frames at 60 a second; the 31 frames run here are just
  // past it. Without them the tap on the answer would be swallowed.
  pastTheGate();
  run(std::string("tap ") + c.button);
  run("frames 40");
  d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(d["saved"]["classic"].get<bool>(), !c.dropped);
  EXPECT_EQ(MainScreen::isboardFill, c.dropped);
  // Keeping the game never rewrites the label, so it still has the two blanks it had when the
  // screen opened; switching writes the 10x10 text.
  EXPECT_EQ(d["board_size_label"], c.dropped ? kLabel10 : kLabel8AtStart);
  pastTheGate();
  tapPlay();
  d = dump();
  EXPECT_EQ(d["board"], c.dropped ? 10 : 8);
  if (c.dropped)
    EXPECT_EQ(d["score"], 0) << "a fresh game";
  else
    EXPECT_GT(d["score"].get<int>(), 0) << "the kept game resumes";
}

INSTANTIATE_TEST_SUITE_P(Answers, BoardQuestion,
                         ::testing::Values(AnswerCase{"NoButton", false}, AnswerCase{"YesButton", true}),
                         [](const auto& info) { return std::string(info.param.dropped ? "NewGame" : "Keep"); });

// A launch shows the size of the selected mode's stored game, so tapping
// the switch "back" is never needed to reach it.
TEST_F(MainScreenTest, TheLabelShowsTheStoredGamesBoardAtStartAndPerMode) {
  launch();
  run("prefs set Classic_playedBefore 1");
  run("tap BoardSizeButton");
  tapPlay();
  playAMoveAndGoHome();
  ASSERT_TRUE(dump()["saved"]["classic"].get<bool>());
  // launch sets isboardFill back to false, so the 10x10 seen next can only have come from the
  // stored game.
  launch();
  json d = dump();
  EXPECT_EQ(d["board_size_label"], kLabel10) << "the stored game is 10x10";
  EXPECT_TRUE(MainScreen::isboardFill);
  // Boom has no stored game: the switch keeps its size; classic brings it back.
  run("tap BoomButton");
  pastTheGate();
  run("tap BoardSizeButton");
  EXPECT_EQ(dump()["stack"], (Names{"MainScreen"})) << "boom has nothing to lose";
  // One press takes 10x10 to 8x8. The board is now really different, so the 10x10 expected after
  // ClassicButton cannot be a leftover.
  EXPECT_FALSE(MainScreen::isboardFill);
  run("tap ClassicButton");
  pastTheGate();
  EXPECT_EQ(dump()["board_size_label"], kLabel10);
  tapPlay();
  d = dump();
  EXPECT_EQ(d["board"], 10);
  EXPECT_GT(d["score"].get<int>(), 0) << "resumed";
}

TEST_F(MainScreenTest, HexaHidesTheBoardSwitchAndKeepsItsStoredGame) {
  launch();
  run("prefs set Hex_playedBefore 1");
  run("tap HexaButton");
  pastTheGate();
  // A button that is hidden is not found by the scene's search, so null stands for hidden here and
  // in the checks below.
  EXPECT_EQ(engine->scene().find("BoardSizeButton"), nullptr) << "hexa has one board";
  tapPlay();
  playAMoveAndGoHome();
  ASSERT_TRUE(dump()["saved"]["hexa"].get<bool>());
  launch();
  EXPECT_EQ(dump()["selected_mode"], "hexa");
  EXPECT_EQ(engine->scene().find("BoardSizeButton"), nullptr) << "hidden from the start";
  // With the button hidden there is nothing to tap, so the handler is called directly: even then
  // it must not drop the hexa game.
  if (plat::Node* main = engine->scene().find("MainScreen"))
    main->getComponent<MainScreen>()->OnNextButton();  // the switch's handler alone
  EXPECT_TRUE(dump()["saved"]["hexa"].get<bool>());
  run("tap ClassicButton");
  pastTheGate();
  EXPECT_NE(engine->scene().find("BoardSizeButton"), nullptr) << "back for the square modes";
}

// Play reads "Continue" while the selected mode has a stored game, and the
// resumed tray shows the pieces in the colours they had.
TEST_F(MainScreenTest, ContinueResumesTheTrayInItsColours) {
  launch();
  run("prefs set Classic_playedBefore 1");
  EXPECT_EQ(dump()["play_label"], "Play");
  tapPlay();
  run("place 0 4 4");
  run("frames 40");
  // Taken after the move, since this is the tray that gets stored. Slot 0 is empty by then,
  // because classic deals again only once all three pieces are used.
  const json before = dump()["tray"];
  ASSERT_TRUE(before[0].is_null());
  run("tap PauseButton");
  run("frames 30");
  run("tap HomeButton");
  run("frames 40");
  EXPECT_EQ(dump()["play_label"], "Continue");
  run("tap BoomButton");
  pastTheGate();
  EXPECT_EQ(dump()["play_label"], "Play") << "boom has no stored game";
  run("tap ClassicButton");
  pastTheGate();
  EXPECT_EQ(dump()["play_label"], "Continue");

  launch();
  EXPECT_EQ(dump()["play_label"], "Continue") << "from the start";
  tapPlay();
  const json after = dump()["tray"];
  // Starts at 1 because slot 0 was emptied by the move and has no piece to compare.
  for (int s = 1; s < 3; ++s) {
    ASSERT_FALSE(after[s].is_null()) << s;
    EXPECT_EQ(after[s]["name"], before[s]["name"]) << s;
    EXPECT_EQ(after[s]["gem"], before[s]["gem"]) << "slot " << s << " keeps its colour";
  }
}

// The colour beside a tray name: an older save has none and a damaged one
// is logged; both resume with a colour of the game's six.
TEST_F(MainScreenTest, AStoredTrayColourMissingOrDamagedGetsANewOne) {
  struct Case {
    const char* colour;  // nullptr: no attribute
    bool logged;
  };
  // A missing colour is normal for an older save and must stay silent, while 9 and red are damaged
  // values and must be logged.
  for (Case c : {Case{nullptr, false}, Case{"9", true}, Case{"red", true}}) {
    SCOPED_TRACE(c.colour ? c.colour : "none");
    launch();
    run("prefs set Classic_playedBefore 1");
    tapPlay();
    playAMoveAndGoHome();
    auto parsed = plat::XmlDocument::parse(engine->prefs().getString("GameDataclassic", ""));
    ASSERT_TRUE(parsed.ok);
    for (const char* slot : {"suggestedObject1", "suggestedObject2", "suggestedObject3"}) {
      // The element refers into the parsed document, so a change made through it shows up in the
      // text written back below.
      plat::XmlElement e = parsed.document.root().firstChild(slot);
      ASSERT_TRUE(e);
      if (c.colour)
        e.setAttribute("colour", c.colour);
      else
        e.removeAttribute("colour");
    }
    engine->prefs().setString("GameDataclassic", parsed.document.toText());
    // As an earlier version stored it: the document alone.
    engine->prefs().deleteKey("GameRecordclassic");
    // launch saves the preferences before it rebuilds the engine, so the edited document is what
    // the new run reads.
    launch();
    // Empties the log of the start, so the count below covers only what resuming the game writes.
    dump();
    tapPlay();
    const json d = dump();
    EXPECT_GT(d["score"].get<int>(), 0) << "resumed";
    // Two lines and not three: all three elements were damaged, but the move emptied slot 0, so
    // only the pieces in slots 1 and 2 need a colour.
    EXPECT_EQ(countOf(d["log"], "Stored tray colour"), c.logged ? 2 : 0) << d["log"];
    for (int s = 1; s < 3; ++s) {
      ASSERT_FALSE(d["tray"][s].is_null());
      EXPECT_FALSE(d["tray"][s]["gem"].get<std::string>().empty());
    }
    // Removes the damaged game so that the next round's Play deals a fresh one, with a piece in
    // slot 0 to drop, and does not resume this one.
    engine->prefs().deleteKey("GameDataclassic");
    engine->prefs().deleteKey("GameRecordclassic");
    engine->prefs().save();
  }
}

struct ModeCase {
  const char* button;
  // The number stored under GameMode when this button is tapped, and read back by the next launch.
  int index;
  const char* mode;
};

class ModeButtons : public MainScreenTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeButtons, SelectStoresTheIndexAndTheNextLaunchRestoresIt) {
  const ModeCase& c = GetParam();
  launch();
  // Throws away the click of the start, so the single click counted below belongs to the button.
  // That also holds for ClassicButton, which is tapped while classic is already selected.
  dump();
  run(std::string("tap ") + c.button);
  json d = dump();
  EXPECT_EQ(d["selected_mode"], c.mode);
  EXPECT_EQ(d["mode"], c.mode);
  EXPECT_EQ(pref("GameMode"), c.index);
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);
  // launch puts GamePlayMode back to classic, so for the other three modes the expected result can
  // only come from the stored index.
  launch();
  d = dump();
  EXPECT_EQ(d["selected_mode"], c.mode);
  EXPECT_EQ(d["mode"], c.mode);
  EXPECT_EQ(d["board_size_label"], kLabel8AtStart) << "the board size is not stored";
}

INSTANTIATE_TEST_SUITE_P(Buttons, ModeButtons,
                         ::testing::Values(ModeCase{"ClassicButton", 0, "classic"}, ModeCase{"BoomButton", 1, "boom"},
                                           ModeCase{"TimeButton", 2, "time"}, ModeCase{"HexaButton", 3, "hexa"}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST_F(MainScreenTest, AStoredIndexOutOfRangeLeavesTheModeAndStoresNothing) {
  launch();
  run("tap HexaButton");
  // The valid indexes run from 0 to 3. The test returns through a game instead of calling launch,
  // because launch resets the mode to classic, and then an unchanged mode would look the same as a
  // fallback to the default.
  run("prefs set GameMode 7");
  run("tap PlayButton");  // leave and come back: the new main screen reads 7
  run("frames 40");
  run("tap PauseButton");
  run("frames 30");
  run("tap HomeButton");
  run("frames 40");
  const json d = dump();
  EXPECT_EQ(d["mode"], "hexa") << "unchanged";
  EXPECT_EQ(pref("GameMode"), 7) << "nothing stored";
}

struct FirstPlayCase {
  const char* button;
  const char* key;
  // The screens expected while the guided game is open. Classic's takes the place of the main
  // screen, while hexa's opens on top of it.
  std::vector<std::string> guidedStack;
  const char* mode;
};

class FirstPlay : public MainScreenTest, public ::testing::WithParamInterface<FirstPlayCase> {};

TEST_P(FirstPlay, OpensTheGuidedGameAndMarksTheModeAsPlayedThenResumes) {
  const FirstPlayCase& c = GetParam();
  launch();
  run(std::string("tap ") + c.button);
  // A stored game from before must not be resumed by the very first play.
  run(std::string("prefs set ") + c.key + " 1");
  tapPlay();
  playAMoveAndGoHome();
  ASSERT_TRUE(dump()["saved"][c.mode].get<bool>());
  // With the flag back at 0 the next Play counts as the first one, although a stored game exists.
  // The guided game has to win over resuming.
  run(std::string("prefs set ") + c.key + " 0");

  tapPlay();
  json d = dump();
  EXPECT_EQ(d["stack"], c.guidedStack) << "the guided game, not the stored one";
  EXPECT_EQ(d["score"], 0) << "fresh game";
  EXPECT_EQ(d["help"]["step"], "Verticle");
  EXPECT_EQ(pref(c.key), 1);
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges()) << "the flag is flushed at once";
  // The dump that checked the stored game emptied the earlier sounds, so this one click is from
  // Play alone.
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);

  // Leaving the guided game keeps the stored game; the second play resumes it.
  playAMoveAndGoHome();
  ASSERT_EQ(stack(), (Names{"MainScreen"}));
  ASSERT_TRUE(dump()["saved"][c.mode].get<bool>());
  tapPlay();
  d = dump();
  EXPECT_GT(d["score"].get<int>(), 0) << "resumed";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FirstPlay,
    ::testing::Values(FirstPlayCase{"ClassicButton", "Classic_playedBefore", {"GamePlay_help"}, "classic"},
                      FirstPlayCase{"HexaButton", "Hex_playedBefore", {"MainScreen", "GamePlay_help"}, "hexa"}),
    [](const auto& info) { return std::string(info.param.key); });

TEST_F(MainScreenTest, PlayOpensTheChosenBoardAndReplacesTheMainScreen) {
  launch();
  run("prefs set Classic_playedBefore 1");  // a returning player: no guided game
  run("tap BoardSizeButton");
  tapPlay();
  const json d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlay"}));
  EXPECT_EQ(d["board"], 10);
  EXPECT_EQ(engine->scene().find("MainScreen"), nullptr);
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(d["tray"][s].is_null()) << "slot " << s << " was dealt";
}

TEST_F(MainScreenTest, TheTimeCardPlaysOnTheChosenBoardAndResumesItsGame) {
  launch();
  EXPECT_EQ(engine->scene().find("Soon"), nullptr) << "every mode card is playable";
  run("tap TimeButton");
  run("tap BoardSizeButton");
  tapPlay();
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlayTime"}));
  EXPECT_EQ(d["mode"], "time");
  EXPECT_EQ(d["board"], 10);
  // tapPlay has already run 40 frames, yet the fill is exactly 0 and the value still 120: the
  // clock has not moved while no piece has been dropped.
  EXPECT_EQ(d["timer"]["fill"], 0.0);
  EXPECT_EQ(d["timer"]["value"], 120);
  playAMoveAndGoHome();
  d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(d["selected_mode"], "time");
  EXPECT_TRUE(d["saved"]["time"].get<bool>());
  EXPECT_FALSE(d["saved"]["classic"].get<bool>());
  EXPECT_EQ(d["timer"], nullptr) << "no game screen";
  tapPlay();
  d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlayTime"}));
  EXPECT_EQ(d["board"], 10);
  EXPECT_GT(d["score"].get<int>(), 0) << "resumed";
}

struct ServiceCase {
  const char* button;
  // Counted in the log to see how often the service was really asked, apart from the click sound.
  const char* logLine;
  const char* notice;  // nullptr: the service answers by itself
};

class ServiceButtons : public MainScreenTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceButtons, PassTheGateOnceAndTellThePlayer) {
  const ServiceCase& c = GetParam();
  launch();
  dump();
  run(std::string("tap ") + c.button);
  run("frames 12");  // 0.2 s: the second tap is swallowed
  run(std::string("tap ") + c.button);
  json d = dump();
  EXPECT_EQ(countOf(d["log"], c.logLine), 1) << d["log"].dump();
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1);
  if (c.notice) {
    EXPECT_EQ(d["notice"], c.notice);
  } else {
    EXPECT_TRUE(d["notice"].is_null()) << d["notice"];
  }
  // These 24 frames are only 0.4 s after the swallowed tap. The next tap being accepted therefore
  // also shows that a swallowed tap does not start the 0.5 s again.
  run("frames 24");  // 0.6 s after the first
  run(std::string("tap ") + c.button);
  EXPECT_EQ(countOf(dump()["sounds"], "SFX_ButtonClick"), 1) << "accepted again";
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ServiceButtons,
    ::testing::Values(
        ServiceCase{"ShareButton", "Copy to clipboard: Hey! Varnel is a great game! Would you like to play?\n",
                    "Copied to clipboard"},
        ServiceCase{"LeaderboardButton", "Authentication successful", "Signed in: tap again for the leaderboard"},
        ServiceCase{"RateButton", "Open link: " VARNEL_STORE_URL, nullptr}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(MainScreenTest, BackOpensTheQuitDialogWhichSlidesAndNoClosesItWithTwoClicks) {
  launch();
  dump();
  run("key back");
  plat::Node* dialog = engine->scene().find("Quit-Confirm-Game");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(stack(), (Names{"MainScreen", "Quit-Confirm-Game"}));
  plat::Node* panel = dialog->findChild("Panel");
  ASSERT_NE(panel, nullptr);
  // Checked before further frames are run, while the panel is still far to the left of its final
  // position of 0.
  EXPECT_LT(panel->anchoredPosition().x, -300) << "the panel slides in from the left";
  run("frames 5");
  run("tap NoButton");  // within 0.5 s of the back key: swallowed
  EXPECT_EQ(stack(), (Names{"MainScreen", "Quit-Confirm-Game"}));
  pastTheGate();
  EXPECT_NEAR(panel->anchoredPosition().x, 0, 1e-3);
  run("tap NoButton");
  json d = dump();
  // The stack drops the dialog as soon as the tap is taken, but its node stays in the scene until
  // it has slid out. Code that asks which screen is open has to go by the stack.
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 2) << "the dialog's click and the gate's";
  EXPECT_NE(engine->scene().find("Quit-Confirm-Game"), nullptr) << "still sliding out";
  // Once the slide ends the dialog leaves the scene, so the dialog and panel pointers must not be
  // used after this.
  run("wait 0.5");
  EXPECT_EQ(engine->scene().find("Quit-Confirm-Game"), nullptr);
  EXPECT_FALSE(engine->quitRequested());
}

TEST_F(MainScreenTest, TheQuitButtonEndsTheRun) {
  launch();
  run("key back");
  pastTheGate();
  run("tap YesButton");
  EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainScreenTest, WhileInputIsClosedAPieceCannotBeDragged) {
  launch("classic");
  run("frames 10");
  const json before = dump();
  // The gate is closed directly, without a tap on a button, so only the drag is tested. The first
  // 20 frames are about 0.33 s; with the 20 after the grid check the 0.5 s are over.
  InputManager::instance()->DisableTouchForDelay(0.5f);
  run("place 0 4 4");
  run("frames 20");
  EXPECT_EQ(dump()["grid"], before["grid"]);
  run("frames 20");
  run("place 0 4 4");
  run("frames 20");
  EXPECT_NE(dump()["grid"], before["grid"]) << "open again";
}

TEST_F(MainScreenTest, PlayOptionGoesThroughTheMainScreenAndResumesTheStoredGame) {
  launch("classic", 10);
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlay"}));
  EXPECT_EQ(d["board"], 10);
  // The start, a mode without a stored game to press the board switch
  // under, the classic button and play.
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 4);
  run("place 0 4 4");
  run("frames 40");
  const json played = dump();
  ASSERT_GT(played["score"].get<int>(), 0);
  // Losing the focus is enough to store the running game; the player does not have to go home
  // first. The next launch resumes from this.
  run("focus lost");

  launch("classic", 10);
  d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlay"}));
  EXPECT_EQ(d["board"], 10);
  EXPECT_EQ(d["grid"], played["grid"]) << "the board switch was pressed without losing the classic game";
  EXPECT_EQ(d["score"], played["score"]);
  EXPECT_TRUE(InputManager::isTouchAvailable) << "the run starts with input open";
}

// Every other mode has a stored game and one of them is selected: --play
// with the other board still opens the requested mode on it, asking nothing
// and keeping the stored games.
TEST_F(MainScreenTest, PlayOptionSwitchesTheBoardWhenEveryOtherModeHasAStoredGame) {
  // Boom comes last, so it is the selected mode, with a stored 8x8 game, when time is asked for on
  // 10x10 below. No mode but time itself is then free to press the board switch under.
  for (const char* mode : {"classic", "hexa", "boom"}) {
    SCOPED_TRACE(mode);
    launch(mode, 8);
    run("place 0 4 4");
    run("frames 40");
    ASSERT_GT(dump()["score"].get<int>(), 0);
    run("focus lost");
  }
  launch("time", 10);
  const json d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlayTime"}));
  EXPECT_EQ(d["board"], 10);
  for (const char* key : {"GameDataclassic", "GameDatahexa", "GameDataboom"})
    EXPECT_FALSE(engine->prefs().getString(key, "").empty()) << key << " is kept";
}

TEST_F(MainScreenTest, TheTitleAndTheGamesTopBarMoveBelowANotch) {
  launch(std::nullopt, 8, false);
  // The four numbers are x, y, width and height in pixels, with y counted from the top: 6 rows are
  // cut off there and 1274 remain of 1280.
  run("safearea 0 6 720 1274");
  ASSERT_NE(engine->scene().find("MainScreen"), nullptr);
  plat::Node* top = engine->scene().find("MainScreen")->find("Top");
  ASSERT_NE(top, nullptr);
  EXPECT_NEAR(top->anchoredPosition().y, -240 - 6, 1e-3) << "a 720x1280 screen has one pixel per layout unit";
  launch(std::nullopt, 8, false);
  run("safearea 0 90 720 1190");
  plat::Node* modes = engine->scene().find("MainScreen")->find("Modes");
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->anchoredPosition().y, 0) << "only the marked elements move";
  run("prefs set Classic_playedBefore 1");
  tapPlay();
  ASSERT_NE(engine->scene().find("GamePlay"), nullptr);
  plat::Node* bar = engine->scene().find("GamePlay")->find("GamePlay-Content/TopBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(gameBarTop(), 90) << "the bar's parts lie below the notch";
}

// On a 16:9 screen a deep notch would push the best score under the mode
// cards: the title and the best score are made smaller from their top edge,
// which stays below the notch.
TEST_F(MainScreenTest, UnderADeepNotchTheTitleShrinksAndKeepsClearOfTheModeCards) {
  const struct {
    const char* screen;
    int notch;
    // Whether the title is expected below full size. At 720x1280 a notch of 6 still fits and 35
    // does not, while the taller 720x1560 has room even for 90.
    bool smaller;
  } cases[] = {{"720x1280", 0, false},  {"720x1280", 6, false},  {"720x1280", 35, true}, {"720x1280", 90, true},
               {"720x1280", 160, true}, {"720x1560", 90, false}, {"1280x720", 60, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " notch " + std::to_string(c.notch));
    const std::string size = c.screen;
    // stoi stops at the x, so 720x1280 gives 720 for the width, and the text after the x gives
    // 1280.
    const int w = std::stoi(size), h = std::stoi(size.substr(size.find('x') + 1));
    launch(std::nullopt, 8, false, w, h);
    run("safearea 0 " + std::to_string(c.notch) + " " + std::to_string(w) + " " + std::to_string(h - c.notch));
    run("frames 40");
    plat::Node* screen = engine->scene().find("MainScreen");
    ASSERT_NE(screen, nullptr);
    plat::Node* top = screen->find("Top");
    plat::Node* modes = screen->find("Modes");
    ASSERT_TRUE(top && modes);
    const plat::Rect title = ScreenSafeHelper::drawnBounds(*top), cards = ScreenSafeHelper::drawnBounds(*modes);
    // World units per layout unit, which makes the tolerance below a hundredth of a layout unit at
    // any screen size.
    const float unit = std::fabs(screen->worldScale().y);
    // True when the two do not overlap horizontally. The title may then stand beside the cards at
    // the same height, so the vertical gap is not checked.
    const bool sideBySide = title.x >= cards.x + cards.w || cards.x >= title.x + title.w;
    if (!sideBySide) {
      // The title's bottom edge minus the cards' top edge, with world y growing upwards: negative
      // means they overlap.
      EXPECT_GE(title.y - (cards.y + cards.h), -0.01f * unit) << "the best score stays clear of the cards";
    }
    // Comparing with 0.999 and not 1 keeps a rounding error in the scale from counting as
    // shrinking.
    EXPECT_EQ(top->localScale().y < 0.999f, c.smaller);
    const plat::Vec2 gemsTop = driver->screenPointOf(*top->find("Title"));
    EXPECT_GT(gemsTop.y, float(c.notch)) << "the title stays below the notch";
    EXPECT_GE(top->localScale().y, ScreenSafeHelper::kLeastScale);
  }
}

// Only what is cut from the top moves the title and the top bar: a home bar
// at the bottom, with or without a notch, would push them down onto the
// mode cards and the board.
TEST_F(MainScreenTest, AHomeBarAtTheBottomMovesNothingAtTheTop) {
  // Both areas end at row 1230, so 50 rows are cut at the bottom in each; only the second also
  // loses 90 at the top. The shift is the top cut alone.
  const struct {
    const char* area;
    float shift;
  } cases[] = {{"safearea 0 0 720 1230", 0}, {"safearea 0 90 720 1140", 90}};
  // Negative means not measured yet. The first round measures the bar without any safe area set,
  // and both rounds compare against that.
  float unmovedBar = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area);
    launch(std::nullopt, 8, false);
    const float unmoved = titleTop();
    if (unmovedBar < 0) {
      run("prefs set Classic_playedBefore 1");
      tapPlay();
      unmovedBar = gameBarTop();
    }
    // A new launch, because the first round has left the main screen for a game by now, and the
    // safe area must be set on a fresh one.
    launch(std::nullopt, 8, false);
    run(c.area);
    // Moving down lowers world y, so the shift is subtracted after scaling it to world units. A
    // title that shrinks does so from its top edge, so that edge still moves by the full 90.
    EXPECT_NEAR(titleTop(), unmoved - c.shift * std::fabs(engine->scene().find("MainScreen")->worldScale().y), 1e-4)
        << "the title's top edge";
    run("prefs set Classic_playedBefore 1");
    tapPlay();
    ASSERT_NE(engine->scene().find("GamePlay"), nullptr);
    plat::Node* bar = engine->scene().find("GamePlay")->find("GamePlay-Content/TopBar");
    ASSERT_NE(bar, nullptr);
    if (c.shift == 0) {
      EXPECT_NEAR(gameBarTop(), unmovedBar, 1e-3) << "where it stands without a cut-out";
    } else {
      EXPECT_GE(gameBarTop(), c.shift) << "below the notch";
      // The bar may give up part of its usual margin to the notch, so a range is checked: from row
      // 90 down to its usual row plus 90.
      EXPECT_LE(gameBarTop(), c.shift + unmovedBar) << "and no further down than the notch moves it";
    }
  }
}

struct PlayOptionCase {
  const char* mode;
  int board;
  const char* screen;
  // JSON because the dump shows a number for the square boards and the text hex for hexa, whatever
  // board was asked for.
  json shownBoard;
  int buttonIndex;
};

class PlayOption : public MainScreenTest, public ::testing::WithParamInterface<PlayOptionCase> {};

TEST_P(PlayOption, OpensTheModeOnItsBoard) {
  const PlayOptionCase& c = GetParam();
  launch(c.mode, c.board);
  const json d = dump();
  EXPECT_EQ(d["stack"], (Names{c.screen}));
  EXPECT_EQ(d["mode"], c.mode);
  EXPECT_EQ(d["board"], c.shownBoard);
  // --play selects the mode as its button would, so the index is stored for the next launch as
  // well.
  EXPECT_EQ(pref("GameMode"), c.buttonIndex);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayOption,
                         ::testing::Values(PlayOptionCase{"hexa", 8, "GamePlay_hex", "hex", 3},
                                           PlayOptionCase{"time", 10, "GamePlayTime", 10, 2},
                                           PlayOptionCase{"time", 8, "GamePlayTime", 8, 2}),
                         [](const auto& info) {
                           // The board is part of the name because time appears twice, and test
                           // names within a suite must differ: time10 and time8.
                           return std::string(info.param.mode) + std::to_string(info.param.board);
                         });

}  // namespace
}  // namespace varnel
