// The built program killed in the middle of a game and started again with
// the same data directory: the next play resumes the game as it was after
// the last completed move.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/test_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class KilledGame : public ::testing::Test {
 protected:
  struct Run {
    int status = -1;
    std::vector<json> dumps;
    std::string err;
  };

  void SetUp() override {
    dir = varnel::testing_support::freshTestDir("varnel-kill");
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Commands on standard input, so a place on an empty slot is answered
  // with an error and the run goes on.
  Run run(const std::vector<std::string>& commands, int seed) {
    std::ofstream(dir / "in") << [&] {
      std::string s;
      for (const auto& c : commands) s += c + "\n";
      return s;
    }();
    const std::string cmd = quoted(VARNEL_BINARY) + " --headless --seed " + std::to_string(seed) + " --data-dir " +
                            quoted((dir / "data").string()) + " --script - <" + quoted((dir / "in").string()) + " >" +
                            quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
    Run r;
    r.status = std::system(cmd.c_str());
    std::ifstream out(dir / "out");
    for (std::string line; std::getline(out, line);)
      if (!line.empty() && line.front() == '{') r.dumps.push_back(json::parse(line));
    std::ostringstream err;
    err << std::ifstream(dir / "err").rdbuf();
    r.err = err.str();
    return r;
  }

  static bool killed(const Run& r) { return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 128 + 9; }

  // Drops on the lower rows: most pieces fit there on an empty board, and a
  // piece that does not fit misses as a player's would.
  static std::vector<std::string> someMoves(int first) {
    std::vector<std::string> c;
    for (int i = 0; i < 3; ++i) {
      c.push_back("place " + std::to_string(i) + " " + std::to_string(7 - 2 * ((first + i) % 4)) + " " +
                  std::to_string(3 * ((first + i) % 3)));
      c.push_back("wait 1.2");
    }
    return c;
  }

  static json game(const json& d) {
    json tray = json::array();
    for (const auto& slot : d.at("tray")) tray.push_back(slot.is_null() ? json() : slot.at("name"));
    return {{"grid", d.at("grid")}, {"score", d.at("score")}, {"tray", tray}, {"mode", d.at("mode")}};
  }

  // Opens the game from the main screen as a player does.
  // A returning player, so the first play is a normal game.
  static std::vector<std::string> pressPlay() {
    return {"frames 10", "prefs set Classic_playedBefore 1", "tap PlayButton", "wait 1.5"};
  }

  fs::path dir;
};

TEST_F(KilledGame, ResumesAsAfterTheLastMoveAndAgainAfterAResumeAndKill) {
  std::vector<std::string> first = pressPlay();
  for (auto& c : someMoves(0)) first.push_back(c);
  first.push_back("dump");
  first.push_back("kill");
  Run a = run(first, 3);
  ASSERT_TRUE(killed(a)) << a.err;
  ASSERT_EQ(a.dumps.size(), 1u) << a.err;
  ASSERT_GT(a.dumps[0].at("score").get<int>(), 0) << "no piece landed: " << a.dumps[0].dump();

  // Resumed, two more moves, killed.
  std::vector<std::string> second = pressPlay();
  second.push_back("dump");
  for (auto& c : someMoves(1)) second.push_back(c);
  second.push_back("dump");
  second.push_back("kill");
  Run b = run(second, 4);
  ASSERT_TRUE(killed(b)) << b.err;
  ASSERT_EQ(b.dumps.size(), 2u) << b.err;
  EXPECT_EQ(game(b.dumps[0]), game(a.dumps[0]));
  EXPECT_EQ(b.dumps[0].at("stack"), json::array({"GamePlay"}));

  Run c = run(
      [&] {
        auto v = pressPlay();
        v.push_back("dump");
        v.push_back("kill");
        return v;
      }(),
      5);
  ASSERT_TRUE(killed(c)) << c.err;
  ASSERT_EQ(c.dumps.size(), 1u) << c.err;
  EXPECT_EQ(game(c.dumps[0]), game(b.dumps[1]));

  // Killed right after that resume, before any move: still there.
  Run d = run(
      [&] {
        auto v = pressPlay();
        v.push_back("dump");
        v.push_back("quit");
        return v;
      }(),
      6);
  ASSERT_EQ(d.dumps.size(), 1u) << d.err;
  EXPECT_EQ(game(d.dumps[0]), game(b.dumps[1]));
}

TEST_F(KilledGame, FocusLossMidMoveStoresAGameThatAgreesWithItself) {
  std::vector<std::string> first = pressPlay();
  for (auto& c : someMoves(2)) first.push_back(c);
  // A drop and, in the same frame as its first cells, the focus goes.
  first.push_back("place 0 7 7");
  first.push_back("focus lost");
  first.push_back("kill");
  Run a = run(first, 8);
  ASSERT_TRUE(killed(a)) << a.err;

  Run b = run(
      [&] {
        auto v = pressPlay();
        v.push_back("dump");
        v.push_back("quit");
        return v;
      }(),
      9);
  ASSERT_EQ(b.dumps.size(), 1u) << b.err;
  const json& d = b.dumps[0];
  int cells = 0;
  for (const auto& row : d.at("grid"))
    for (char ch : row.get<std::string>()) cells += ch >= '1' && ch <= '6';
  // One point per placed cell; lines that cleared add more than they remove.
  EXPECT_GE(d.at("score").get<int>(), cells) << d.dump();
}

}  // namespace
