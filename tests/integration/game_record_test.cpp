// A game is its record: played through the driver as a player plays it
// (drops, boosters, undo), the driver's `record` verifies with the score
// the game showed, replays to the very game on screen, and a replay's steps
// shown on a game screen reach the same board.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "game_fixture.h"
#include "rules/game.h"
#include "rules/record.h"
#include "rules/time_bar.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct ModeBoard {
  const char* mode;
  int board;
};

class GameRecords : public GameFixture, public ::testing::WithParamInterface<ModeBoard> {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir("varnel-record");
    fs::create_directories(dir);
  }
  void TearDown() override {
    GameFixture::TearDown();
    fs::remove_all(dir);
  }

  // Every (slot, row, col) where a tray piece fits, from the dump as a
  // player sees the board.
  static std::vector<std::array<int, 3>> fitting(const json& d) {
    std::vector<std::array<int, 3>> moves;
    const std::vector<std::string> grid = gridOf(d);
    auto free = [&](int r, int c) {
      return r >= 0 && r < int(grid.size()) && c >= 0 && c < int(grid[size_t(r)].size()) &&
             grid[size_t(r)][size_t(c)] == '.';
    };
    for (int s = 0; s < 3; ++s) {
      const json& piece = d.at("tray").at(s);
      if (piece.is_null() || !piece.at("drag").get<bool>()) continue;
      for (int r = 0; r < int(grid.size()); ++r)
        for (int c = 0; c < int(grid[size_t(r)].size()); ++c) {
          bool fits = true;
          for (const auto& o : piece.at("cells")) fits = fits && free(r + o[0].get<int>(), c + o[1].get<int>());
          if (fits) moves.push_back({s, r, c});
        }
    }
    return moves;
  }
  static std::optional<std::array<int, 2>> filledCell(const json& d, std::mt19937& rng) {
    std::vector<std::array<int, 2>> filled;
    const std::vector<std::string> grid = gridOf(d);
    for (int r = 0; r < int(grid.size()); ++r)
      for (int c = 0; c < int(grid[size_t(r)].size()); ++c)
        if (grid[size_t(r)][size_t(c)] >= '1' && grid[size_t(r)][size_t(c)] <= '6') filled.push_back({r, c});
    if (filled.empty()) return std::nullopt;
    return filled[std::uniform_int_distribution<size_t>(0, filled.size() - 1)(rng)];
  }

  // A game of up to `moves` moves through the player's input path: drops,
  // now and then a booster on a filled cell or an undo, with pauses between
  // them so the moves carry different times.
  void playThroughTheDriver(int moves, unsigned seed) {
    std::mt19937 rng(seed);
    for (int n = 0; n < moves; ++n) {
      json d = dump();
      if (d.at("over").get<bool>() || d.at("paused").get<bool>()) break;
      const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
      const json& stocks = d.at("boosters");
      if (roll < 8 && stocks.at("undo").get<int>() > 0 && GamePlay::instance()->state().canUndo()) {
        run("tap btnVideo");
        run("wait 0.6");
        continue;
      }
      if (roll < 16) {
        const char* button = roll < 11 ? "btnBoom" : roll < 14 ? "btnClearRow" : "btnClearColumn";
        const char* stock = roll < 11 ? "bomb" : roll < 14 ? "row" : "column";
        if (auto cell = filledCell(d, rng); cell && stocks.at(stock).get<int>() > 0) {
          run(std::string("tap ") + button);
          run("wait 0.6");
          run("tap Block_" + std::to_string((*cell)[0]) + "_" + std::to_string((*cell)[1]));
          run("wait 0.6");
          continue;
        }
      }
      const auto options = fitting(d);
      if (options.empty()) break;
      const auto m = options[std::uniform_int_distribution<size_t>(0, options.size() - 1)(rng)];
      run("place " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]));
      run("wait " + std::to_string(std::uniform_int_distribution<int>(2, 14)(rng) / 10.0));
    }
  }

  // `varnel --verify` on the file, in an empty environment, as its own process.
  json verify(const fs::path& file) {
    const fs::path out = dir / "verify.out";
    const std::string cmd = "cd " + quoted(dir.string()) +
                            " && env -i PATH=/usr/bin:/bin ASAN_OPTIONS=detect_leaks=0 " + quoted(VARNEL_BINARY) +
                            " --verify " + quoted(file.string()) + " >" + quoted(out.string()) +
                            " 2>/dev/null </dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    auto j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << line;
    if (WIFEXITED(status)) j["exit"] = WEXITSTATUS(status);
    return j;
  }

  fs::path dir;
};

TEST_P(GameRecords, ADriverGameVerifiesWithTheScoreTheGameShowed) {
  const ModeBoard c = GetParam();
  boot(c.mode, c.board);
  run("wait 1");
  playThroughTheDriver(28, 11);
  run("wait 1");
  const json shown = dump();
  const Driver::Answer answer = execute("record");
  ASSERT_TRUE(answer.ok) << answer.text;
  ASSERT_EQ(answer.text.find('\n'), std::string::npos) << "one line";
  const fs::path file = dir / (std::string(c.mode) + ".json");
  std::ofstream(file) << answer.text << "\n";
  const json v = verify(file);
  EXPECT_EQ(v.value("valid", false), true) << v.dump();
  EXPECT_EQ(v.value("exit", -1), 0);
  EXPECT_EQ(v.value("score", -1), shown.at("score").get<int>()) << "the score the game showed";
  EXPECT_EQ(v.value("mode", ""), c.mode);
  EXPECT_GT(v.value("moves", 0), 10);
  // The record replays to the very game on screen, its time bar included.
  const RecordParse parsed = parseRecord(answer.text);
  ASSERT_TRUE(parsed.record) << parsed.error;
  EXPECT_FALSE(parsed.record->start) << "a game played from its start";
  const GameRead back = gameFromRecord(*parsed.record);
  ASSERT_TRUE(back.game) << back.error;
  const GameState& st = GamePlay::instance()->state();
  EXPECT_TRUE(back.game->state.sameGame(st));
  EXPECT_EQ(back.game->state.rng, st.rng);
  EXPECT_EQ(barNow(back.game->state, parsed.record->idleMs), barNow(st, GamePlay::instance()->msSinceLastMove()));
  // Every move carries the game time it was made at.
  int timed = 0;
  for (const Move& m : parsed.record->moves) timed += m.ms > 0;
  EXPECT_GT(timed, int(parsed.record->moves.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, GameRecords,
                         ::testing::Values(ModeBoard{"classic", 8}, ModeBoard{"classic", 10}, ModeBoard{"hexa", 8},
                                           ModeBoard{"boom", 8}, ModeBoard{"time", 10}),
                         [](const auto& info) {
                           return std::string(info.param.mode) + std::to_string(info.param.board);
                         });

using Records = GameRecords;

TEST_F(Records, NoGameGivesNull) {
  bootMainScreen();
  const Driver::Answer a = execute("record");
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.text, "null");
}

// The record of a finished game is what a finished-game listener hears.
TEST_F(Records, AFinishedGameIsHeardWithItsRecord) {
  std::vector<Record> finished;
  const int id = GamePlay::addGameFinishedListener([&](const Game& g) { finished.push_back(g.record); });
  boot("classic", 8);
  run("wait 1");
  for (int n = 0; n < 200 && !dump().at("over").get<bool>(); ++n) {
    const auto options = fitting(dump());
    if (options.empty()) {
      run("wait 1");
      continue;
    }
    run("place " + std::to_string(options[0][0]) + " " + std::to_string(options[0][1]) + " " +
        std::to_string(options[0][2]));
    run("wait 0.3");
  }
  run("wait 5");
  GamePlay::removeGameFinishedListener(id);
  ASSERT_TRUE(dump().at("over").get<bool>());
  ASSERT_EQ(finished.size(), 1u) << "heard once";
  EXPECT_TRUE(finished[0].over);
  const Verdict v = verifyRecord(finished[0]);
  EXPECT_TRUE(v.valid) << v.error;
  EXPECT_EQ(v.score, dump().at("score").get<int>());
}

// A record's steps shown on a game screen, no input and nothing stored:
// the board the replay reaches is the board the game had.
TEST_P(GameRecords, AReplaysStepsShownOnTheGameScreenReachTheSameGame) {
  const ModeBoard c = GetParam();
  boot(c.mode, c.board);
  run("wait 1");
  playThroughTheDriver(20, 5);
  run("wait 1.5");
  const json played = dump();
  const Record record = GamePlay::instance()->game().record;
  const std::string storedBefore = engine->prefs().getString("GameRecord" + std::string(c.mode));

  Replay replay(record);
  Game start;
  start.setup = replay.setup();
  start.state = replay.state();
  start.record = record;
  start.record.moves.clear();
  GamePlay::instance()->beginGame(start, false);
  run("wait 0.5");
  while (!replay.done()) {
    const Move& move = record.moves[replay.at()];
    const GameState before = replay.state();
    std::optional<MoveEvents> ev = replay.step();
    ASSERT_TRUE(ev) << replay.error();
    GamePlay::instance()->showStep(move, StepResult{replay.state(), *ev});
    run("wait 0.4");
  }
  run("wait 2");
  const json replayed = dump();
  EXPECT_EQ(gridOf(replayed), gridOf(played));
  EXPECT_EQ(replayed.at("score"), played.at("score"));
  EXPECT_EQ(replayed.at("bombs"), played.at("bombs"));
  // The pictures show the state: every sweep and fall is over.
  const GameState& st = GamePlay::instance()->state();
  for (Cell cell : st.board.cells()) EXPECT_EQ(shows(cell.row, cell.col), st.board.isFilled(cell.row, cell.col));
  EXPECT_EQ(engine->prefs().getString("GameRecord" + std::string(c.mode)), storedBefore) << "a replay stores nothing";
}

}  // namespace
}  // namespace varnel
