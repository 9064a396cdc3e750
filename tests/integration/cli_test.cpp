// The built program run as a separate process: options, scripts, exit codes
// and what outlives a run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "rules/game.h"
#include "support/seeded_play.h"
#include "support/test_dir.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as stored, which the store comparison and the PNG check rely on.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Makes one shell word. Nothing is special to the shell inside single quotes but the quote itself,
// so that one closes the string, adds an escaped quote and reopens: it's becomes 'it'\''s'. An
// empty string becomes '', still an argument.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Gives a test a fresh folder holding the script, the captured output and the data folder.
// script() writes a file and hands it to run(), which goes through the shell. Runs within one test
// share the data folder, so what one run stores the next can read.
class Cli : public ::testing::Test {
 protected:
  struct Run {
    int code = -1;
    std::string out, err;
  };

  void SetUp() override {
    dir = varnel::testing_support::freshTestDir("varnel-cli");
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // The arguments are pasted into the shell command as they are, so callers quote paths
  // themselves. A later run overwrites both capture files, which is why their text is copied into
  // the result. Input comes from /dev/null, so a read from it ends at once.
  Run run(const std::string& args) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::string cmd =
        quoted(VARNEL_BINARY) + " " + args + " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
    const int status = std::system(cmd.c_str());
    Run r;
    // std::system returns a wait status, not an exit code, so it has to be unpacked. -1 stands for
    // a shell that did not exit normally or could not be started, and matches no real exit code.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(out);
    r.err = readAll(err);
    return r;
  }
  // A headless run of a script, with this test's own preference store.
  Run script(const std::string& text, const std::string& extra = "") {
    const fs::path file = dir / "script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program reads it.
    std::ofstream(file) << text;
    return run("--headless --seed 4 --data-dir " + quoted((dir / "data").string()) + " --script " +
               quoted(file.string()) + (extra.empty() ? "" : " " + extra));
  }

  // A final newline adds no empty element: "ok\n{}\n" gives two lines. The tests can therefore
  // compare the size with the number of answers they expect.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }

  fs::path dir;
};

TEST_F(Cli, HelpPrintsUsageAndSucceeds) {
  Run r = run("--help");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}

TEST_F(Cli, BadCommandLinesExitWithTwo) {
  const std::string folder = quoted((dir / "data").string());
  // The leading entries are spelled std::string because the loop deduces one element type from the
  // whole list; bare literals beside the concatenated strings would not compile.
  for (const std::string& args :
       {std::string("--no-such-option"), std::string("--board 9 --play classic"), std::string("--screen 12by34"),
        std::string("--board 8"), std::string("--guided"), std::string("--play boom --guided"),
        "--headless --quit-after-first-frame --data-dir " + folder,
        // Each of these once ran anyway: on the real store, with a wrapped seed, or running nothing.
        "--headless --data-dir '' --script " + folder, "--headless --seed -1 --data-dir " + folder,
        "--headless --seed 18446744073709551616 --data-dir " + folder, "--headless --seed 0x10 --data-dir " + folder,
        "--headless --data-dir " + folder + " --script " + folder,
        // The viewer opens on the record's own mode and board.
        "--headless --replay " + folder + " --play classic", "--headless --replay '' --data-dir " + folder}) {
    Run r = run(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args << ": the reason goes to standard error";
  }
}

// A data folder the game may read but not write: the stored game comes back,
// the main screen says progress is not kept, and the folder stays as it was.
TEST_F(Cli, AReadOnlyDataFolderShowsTheStoredGameAndPlaysInMemory) {
  // The dump is the last command, so its JSON is the last output line. The score must be above
  // zero for the comparison with the resumed game to mean something.
  Run first = script("wait 1\nplace 0 3 3\nwait 1\nplace 1 5 0\nwait 1\ndump\n", "--play classic");
  ASSERT_EQ(first.code, 0) << first.err;
  const auto stored = nlohmann::json::parse(lines(first.out).back());
  ASSERT_GT(stored["score"].get<int>(), 0);
  const fs::path data = dir / "data";
  const std::string before = readAll(data / "prefs.sqlite");
  // When the game runs under another user id, that user still has to pass through this folder to
  // reach the data and the script.
  fs::permissions(dir, fs::perms::all);
  for (const auto& entry : fs::directory_iterator(data))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Comes after the files' own permissions. Read and execute without write lets files inside be
  // opened but none be created, renamed or removed.
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  std::ofstream(dir / "again.txt") << "frames 2\ndump\ntap PlayButton\nwait 1\ndump\nwait 1\nplace 2 0 0\nwait 1\n";
  fs::permissions(dir / "again.txt", fs::perms::all);
  // Root writes anywhere: the game then runs as nobody, as a player would.
  const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const fs::path out = dir / "stdout", err = dir / "stderr";
  // Built by hand because run() puts the binary first and has no room for the user-changing
  // prefix. The prefix covers the program alone; the shell opens the output files as the calling
  // user.
  const std::string cmd = as + quoted(VARNEL_BINARY) + " --headless --seed 4 --data-dir " + quoted(data.string()) +
                          " --script " + quoted((dir / "again.txt").string()) + " >" + quoted(out.string()) + " 2>" +
                          quoted(err.string()) + " </dev/null";
  const int status = std::system(cmd.c_str());
  // Write permission returns before the first assertion that could leave the test, since TearDown
  // needs it to delete the folder's contents.
  fs::permissions(data, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(err);
  const std::vector<std::string> answers = lines(readAll(out));
  // One answer per command, eight in all: index 1 is the dump before the tap on play, index 4 the
  // one after it. The final placement comes later still, so it can't alter the compared score and
  // grid.
  ASSERT_EQ(answers.size(), 8u) << readAll(out);
  const auto home = nlohmann::json::parse(answers[1]);
  EXPECT_EQ(home["notice"], "Progress can't be saved: the data folder is read-only");
  const auto game = nlohmann::json::parse(answers[4]);
  EXPECT_EQ(game["score"], stored["score"]);
  EXPECT_EQ(game["grid"], stored["grid"]);
  EXPECT_EQ(readAll(data / "prefs.sqlite"), before);
  EXPECT_NE(readAll(err).find("read-only"), std::string::npos);
}

// --replay FILE: the run opens the record in the viewer, playing at 1x, and
// plays it to the end; a file that cannot be watched says why and the run
// goes on.
TEST_F(Cli, ReplayOpensTheRecordInTheViewer) {
  const varnel::Record record =
      varnel::testing_support::seededPlay(varnel::GameMode::boom, varnel::BoardKind::square10, 8).record;
  // Rebuilding the game from its record gives the expected final score independently of the
  // viewer. The assertion guards the dereference further down.
  const varnel::GameRead final = varnel::gameFromRecord(record);
  ASSERT_TRUE(final.game) << final.error;
  std::ofstream(dir / "game.json") << varnel::encodeRecord(record);
  Run r = script("dump\nkey 4\nwait 600\ndump\n", "--replay " + quoted((dir / "game.json").string()));
  ASSERT_EQ(r.code, 0) << r.err;
  const auto out = lines(r.out);
  // The answers are dump, ok for the key, ok for the wait, dump; hence indexes 0 and 3.
  ASSERT_EQ(out.size(), 4u) << r.out;
  const auto first = nlohmann::json::parse(out[0]), last = nlohmann::json::parse(out[3]);
  EXPECT_EQ(first["stack"], nlohmann::json::array({"GamePlayBoom", "ReplayViewer"}));
  EXPECT_EQ(first["replay"]["speed"], 1);
  EXPECT_EQ(first["replay"]["playing"], true);
  EXPECT_EQ(last["replay"]["move"], record.moves.size());
  EXPECT_EQ(last["replay"]["playing"], false);
  EXPECT_EQ(last["score"], final.game->state.score);

  Run bad = script("dump\n", "--replay " + quoted((dir / "missing.json").string()));
  ASSERT_EQ(bad.code, 0) << bad.err;
  const auto shown = nlohmann::json::parse(lines(bad.out).back());
  EXPECT_EQ(shown["stack"], nlohmann::json::array({"MainScreen", "ReplayProblem"}));
  EXPECT_EQ(shown["replay_problem"], "missing.json: cannot read the file");
}

// 2^64 - 1, the top of an unsigned 64-bit integer; one more is among the refused command lines
// above. Uses run() because script() passes a seed of its own.
TEST_F(Cli, TheLargestSeedIsAccepted) {
  std::ofstream(dir / "one.txt") << "frames 1\n";
  Run r = run("--headless --seed 18446744073709551615 --data-dir " + quoted((dir / "data").string()) + " --script " +
              quoted((dir / "one.txt").string()));
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(Cli, ScriptAnswersOkThenOneJsonLine) {
  // Four lines but two answers: the comment and the blank line print nothing.
  Run r = script("frames 10\n# a comment\n\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 2u) << r.out;
  EXPECT_EQ(out[0], "ok");
  auto j = nlohmann::json::parse(out[1], nullptr, false);
  ASSERT_FALSE(j.is_discarded()) << out[1];
  ASSERT_TRUE(j.contains("t"));
  // Ten frames at 60 a second is about 0.167. The tolerance is under one frame (0.0167), so nine
  // or eleven frames would fail.
  EXPECT_NEAR(j["t"].get<double>(), 10 / 60.0, 0.01);
  EXPECT_EQ(j["stack"], nlohmann::json::array({"MainScreen"}));
}

TEST_F(Cli, AnUnknownCommandStopsTheScriptAndNamesItsLine) {
  Run r = script("frames 1\n\nbogus 3\nframes 1\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bogus"), std::string::npos) << r.err;
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 2u) << "nothing runs after the error: " << r.out;
  EXPECT_EQ(out[0], "ok");
  EXPECT_EQ(out[1].rfind("error:", 0), 0u) << out[1];
}

TEST_F(Cli, SavedPreferencesOutliveTheRun) {
  Run first = script("prefs set k 7\nprefs save\n");
  ASSERT_EQ(first.code, 0) << first.err;
  // A separate process on the same data folder, so the 7 can only come from what the first run
  // stored. A key that was not set prints null.
  Run second = script("prefs get k\nprefs get never-set\n");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(lines(second.out), (std::vector<std::string>{"7", "null"}));
}

TEST_F(Cli, PlayOpensTheSquareModesWithTheirOwnState) {
  using nlohmann::json;
  struct Case {
    const char* mode;
    const char* screen;
    // A nullptr in the table becomes JSON null, the value expected for a mode without a timer.
    json bombs, timer;
  };
  const Case cases[] = {
      {"boom", "GamePlayBoom", json::array(), nullptr},
      {"time", "GamePlayTime", json::array(), json{{"fill", 0.0}, {"value", 120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Run r = script("frames 5\ndump\n", std::string("--play ") + c.mode + " --board 10");
    ASSERT_EQ(r.code, 0) << r.err;
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    auto j = json::parse(out[1]);
    EXPECT_EQ(j["stack"], json::array({c.screen}));
    EXPECT_EQ(j["mode"], c.mode);
    EXPECT_EQ(j["board"], 10);
    EXPECT_EQ(j["bombs"], c.bombs);
    EXPECT_EQ(j["timer"], c.timer);
  }
  EXPECT_EQ(run("--play bogus").code, 2);
}

TEST_F(Cli, PlayOpensANormalGameUnlessTheGuidedOneIsAskedFor) {
  Run normal = script("frames 5\ndump\n", "--play hexa");
  ASSERT_EQ(normal.code, 0) << normal.err;
  auto out = lines(normal.out);
  ASSERT_EQ(out.size(), 2u) << normal.out;
  EXPECT_EQ(nlohmann::json::parse(out[1])["stack"], nlohmann::json::array({"GamePlay_hex"})) << "fresh data directory";

  // Runs on the folder the normal game has just used, so the guided game opens here even though it
  // is no longer fresh.
  Run guided = script("frames 5\ndump\nprefs get Hex_playedBefore\n", "--play hexa --guided");
  ASSERT_EQ(guided.code, 0) << guided.err;
  out = lines(guided.out);
  ASSERT_EQ(out.size(), 3u) << guided.out;
  auto j = nlohmann::json::parse(out[1]);
  EXPECT_EQ(j["stack"], nlohmann::json::array({"MainScreen", "GamePlay_help"}));
  // The spelling must match the program's output exactly; correcting it here alone would fail the
  // test.
  EXPECT_EQ(j["help"]["step"], "Verticle");
  EXPECT_EQ(out[2], "1");
}

TEST_F(Cli, ScreenshotWritesAPng) {
  const fs::path png = dir / "shot.png";
  Run r = script("frames 5\nscreenshot " + png.string() + "\n", "--play classic");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(fs::exists(png));
  const std::string bytes = readAll(png);
  ASSERT_GT(bytes.size(), 8u);
  // The length is given explicitly so that exactly the eight signature bytes are compared. The
  // size check before it ensures there is data beyond them.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
