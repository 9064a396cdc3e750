// The replay viewer through the player's input path: a record file dropped
// on the window (or named by --replay) plays at 1x, its controls, keys and
// pad pause, step and change the speed, back goes where it came from, and a
// record that cannot be watched says why without a crash.
#include <fstream>

#include "game_fixture.h"
#include "persistence/game_history.h"
#include "rules/game_setup.h"
#include "support/seeded_play.h"
#include "support/test_dir.h"

namespace varnel::testing_support {
namespace {

namespace fs = std::filesystem;

class ReplayViewerTest : public GameFixture {
 protected:
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    GameFixture::TearDown();
    fs::remove_all(dir);
  }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  fs::path recordFile(GameMode mode, BoardKind board, std::uint64_t seed, int moves = 400) {
    played = seededPlay(mode, board, seed, moves).record;
    return write(leaderboardName(mode, board) + ".json", encodeRecord(played));
  }
  json replay() { return dump().at("replay"); }
  // Taps that pass the input gate, each after the last one's lock.
  void tapGated(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }

  fs::path dir = freshTestDir("varnel-replay-viewer");
  Record played;
};

TEST_F(ReplayViewerTest, ADroppedRecordPlaysAtOneTimesAndItsControlsPauseStepAndSpeedUp) {
  bootMainScreen();
  const fs::path file = recordFile(GameMode::classic, BoardKind::square8, 3);
  run("dropfile " + file.string());
  EXPECT_EQ(stack(), (std::vector<std::string>{"GamePlay", "ReplayViewer"}));
  json r = replay();
  EXPECT_EQ(r.at("move"), 0);
  EXPECT_EQ(r.at("of"), played.moves.size());
  EXPECT_EQ(r.at("playing"), true);
  EXPECT_EQ(r.at("speed"), 1);
  EXPECT_TRUE(r.at("error").is_null());

  // At 1x a move comes after the time the player took (2.5 s at most).
  run("wait 2.6");
  const int afterWait = replay().at("move");
  EXPECT_GE(afterWait, 1);
  tapGated("ReplayPlayButton");
  r = replay();
  EXPECT_EQ(r.at("playing"), false);
  const int paused = r.at("move");
  run("wait 5");
  EXPECT_EQ(replay().at("move"), paused) << "paused, nothing plays";
  tapGated("ReplayStepButton");
  EXPECT_EQ(replay().at("move"), paused + 1);
  EXPECT_EQ(replay().at("playing"), false) << "a step leaves it paused";

  for (int want : {2, 4, 1, 2}) {
    tapGated("ReplaySpeedButton");
    EXPECT_EQ(replay().at("speed"), want);
  }
  tapGated("ReplayPlayButton");
  EXPECT_EQ(replay().at("playing"), true);

  // Back: the main screen, as before the drop.
  tapGated("ReplayBackButton");
  EXPECT_EQ(stack(), std::vector<std::string>{"MainScreen"});
  EXPECT_TRUE(dump().at("replay").is_null());
}

TEST_F(ReplayViewerTest, KeysAndThePadWorkTheViewer) {
  bootMainScreen();
  run("dropfile " + recordFile(GameMode::boom, BoardKind::square10, 5).string());
  // The ring starts on play; Enter presses it.
  run("key tab");
  EXPECT_EQ(dump().at("focus"), "ReplayPlayButton");
  run("key return");
  EXPECT_EQ(replay().at("playing"), false);
  run("key right");
  EXPECT_EQ(dump().at("focus"), "ReplayStepButton");
  run("key space");
  EXPECT_EQ(replay().at("move"), 1);
  // The viewer's own keys.
  run("key 4");
  EXPECT_EQ(replay().at("speed"), 4);
  run("key r");
  EXPECT_EQ(replay().at("speed"), 2);
  run("key c");
  EXPECT_EQ(replay().at("speed"), 4);
  run("key 1");
  EXPECT_EQ(replay().at("speed"), 1);
  run("key u");
  EXPECT_EQ(replay().at("move"), 2);
  run("key b");
  EXPECT_EQ(replay().at("playing"), true);
  // The pad: back plays or pauses, Y steps, the shoulders change the speed.
  run("pad back");
  EXPECT_EQ(replay().at("playing"), false);
  run("pad y");
  EXPECT_EQ(replay().at("move"), 3);
  run("pad rightshoulder");
  EXPECT_EQ(replay().at("speed"), 2);
  run("pad leftshoulder");
  EXPECT_EQ(replay().at("speed"), 1);
  // The pad's B is the back key: the viewer goes.
  run("pad b");
  run("frames 2");
  EXPECT_EQ(stack(), std::vector<std::string>{"MainScreen"});
}

TEST_F(ReplayViewerTest, AtTheEndItStopsAndPlayWatchesTheGameAgain) {
  bootMainScreen();
  run("dropfile " + recordFile(GameMode::classic, BoardKind::square8, 4, 12).string());
  run("key 4");
  for (int i = 0; i < 40 && replay().at("move") != replay().at("of"); ++i) run("wait 1");
  json r = replay();
  EXPECT_EQ(r.at("move"), r.at("of"));
  EXPECT_EQ(r.at("playing"), false);
  tapGated("ReplayPlayButton");
  r = replay();
  EXPECT_EQ(r.at("playing"), true);
  EXPECT_LT(r.at("move").get<int>(), r.at("of").get<int>()) << "from the start again";
  EXPECT_EQ(r.at("speed"), 4) << "at the speed chosen";
}

TEST_F(ReplayViewerTest, ARecordThatCannotBeWatchedSaysWhyOverWhatWasOpen) {
  Record refused = seededPlay(GameMode::classic, BoardKind::square8, 2, 20).record;
  refused.moves[7] = Move::dropAt(0, 40, 40);
  const struct {
    const char* what;
    std::string file;
    const char* says;
  } cases[] = {
      {"missing", (dir / "none.json").string(), "none.json: cannot read the file"},
      {"not JSON", write("a.json", "hello").string(), "a.json: "},
      {"another version", write("b.json", R"({"version":3})").string(), "record version 3 is not known"},
      {"a refused move", write("c.json", encodeRecord(refused)).string(), "c.json: move 8: "},
  };
  boot("classic");
  const json before = dump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run("dropfile " + c.file);
    const json d = dump();
    EXPECT_EQ(d.at("stack"), (std::vector<std::string>{"GamePlay", "ReplayProblem"}));
    ASSERT_TRUE(d.at("replay_problem").is_string());
    EXPECT_NE(d.at("replay_problem").get<std::string>().find(c.says), std::string::npos) << d.at("replay_problem");
    EXPECT_TRUE(d.at("replay").is_null());
    // Closing it gives the game back as it was.
    run("wait 0.6");
    tapGated("CloseButton");
    run("wait 0.6");
    const json after = dump();
    EXPECT_EQ(after.at("stack"), std::vector<std::string>{"GamePlay"});
    EXPECT_EQ(after.at("grid"), before.at("grid"));
    EXPECT_TRUE(after.at("replay_problem").is_null());
  }
}

TEST_F(ReplayViewerTest, TheStatisticsListTheKeptGamesAndBackComesToTheirPage) {
  bootMainScreen();
  const history::Board boom10{GameMode::boom, BoardKind::square10};
  for (std::uint64_t seed = 1; seed <= 7; ++seed)
    history::addFinishedGame(engine->prefs(), seededPlay(GameMode::boom, BoardKind::square10, seed, 30).record);
  tapGated("SettingsButton");
  tapGated("StatisticsButton");
  // To the boom 10x10 page.
  for (int i = 0; i < 3; ++i) tapGated("NextButton");
  tapGated("WatchButton");
  EXPECT_EQ(stack(), (std::vector<std::string>{"MainScreen", "Settings", "Statistics", "Replays"}));
  const auto kept = history::watchable(engine->prefs(), boom10);
  ASSERT_EQ(kept.size(), 7u);
  tapGated("ReplaysNextButton");
  tapGated("Replay1");  // the seventh kept game
  EXPECT_EQ(stack(), (std::vector<std::string>{"GamePlayBoom", "ReplayViewer"}));
  EXPECT_EQ(replay().at("of"), kept[6].record.moves.size());
  EXPECT_EQ(dump().at("board"), 10);
  tapGated("ReplayBackButton");
  EXPECT_EQ(stack(), (std::vector<std::string>{"MainScreen", "Statistics"}));
  EXPECT_EQ(dump().at("selected_mode"), "classic") << "the main screen's choice is as it was";
}

// A record that goes on from a position with a full time bar (a game an
// earlier version stored) has the collapse as its first move: the viewer
// shows it once, as that step, not as one of its own too.
TEST_F(ReplayViewerTest, AStartWithAFullBarCollapsesOnceAsTheRecordSays) {
  const GameSetup setup = setupFor(GameMode::time, BoardKind::square8);
  GameState start = newGame(setup, 3);
  for (int col = 0; col < 8; ++col) start.board.setGem(col % 3, col, 3);
  start.timeFill = 1;
  Game g = recordedFrom(setup, start, 3, {"test", "2025-03-01T12:00:00Z", std::nullopt});
  ASSERT_TRUE(playMove(g, Move::collapseBar()).events.accepted);
  played = g.record;
  bootMainScreen();
  run("dropfile " + write("full.json", encodeRecord(played)).string());
  EXPECT_EQ(GamePlay::instance()->game().record.moves.size(), 0u) << "nothing played before the first step";
  run("wait 1");
  EXPECT_EQ(replay().at("move"), 1);
  EXPECT_EQ(GamePlay::instance()->game().record.moves.size(), 1u);
  EXPECT_TRUE(GamePlay::instance()->state().sameGame(g.state));
}

// The player's stored game and every other stored value stay as they were
// while a replay of the same mode plays, is left and the app loses focus.
TEST_F(ReplayViewerTest, WatchingNeverTouchesWhatIsStored) {
  Boot b{"classic", 8};
  b.prefsFile = dir / "prefs.sqlite";
  boot(b);
  run("place 0 3 3");
  run("wait 1");
  const int score = GamePlay::instance()->state().score;
  tapGated("PauseButton");
  tapGated("HomeButton");
  ASSERT_EQ(dump().at("saved").at("classic"), true);
  auto everything = [&] {
    std::map<std::string, std::optional<plat::PrefStore::Value>> all;
    for (const std::string& key : engine->prefs().keys()) all[key] = engine->prefs().value(key);
    return all;
  };
  const auto before = everything();

  run("dropfile " + recordFile(GameMode::classic, BoardKind::square8, 9).string());
  run("wait 3");
  run("focus lost");
  run("focus gained");
  run("key u");
  run("wait 1");
  tapGated("ReplayBackButton");
  EXPECT_EQ(everything(), before);
  // The stored game resumes as it was left.
  tapGated("PlayButton");
  EXPECT_EQ(stack(), std::vector<std::string>{"GamePlay"});
  ASSERT_NE(GamePlay::instance(), nullptr);
  EXPECT_EQ(GamePlay::instance()->state().score, score);
}

TEST_F(ReplayViewerTest, SaveWritesTheRecordIntoTheDataFolderAndSaysWhere) {
  Boot b;
  b.mode = std::nullopt;
  b.prefsFile = dir / "prefs.sqlite";
  boot(b);
  run("dropfile " + recordFile(GameMode::hexa, BoardKind::hex, 6).string());
  tapGated("ReplaySaveButton");
  const json d = dump();
  const json notice = d.at("notice");
  ASSERT_TRUE(notice.is_string()) << d.at("log");
  const std::string prefix = "Replay saved to ";
  ASSERT_EQ(notice.get<std::string>().rfind(prefix, 0), 0u) << notice;
  const fs::path file = notice.get<std::string>().substr(prefix.size());
  EXPECT_EQ(file.parent_path(), fs::absolute(dir / "records"));
  std::ifstream in(file);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, encodeRecord(played));
  run("wait 5");
  EXPECT_TRUE(dump().at("notice").is_null()) << "the notice goes after a while";
}

}  // namespace
}  // namespace varnel::testing_support
