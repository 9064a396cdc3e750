// A whole game of every mode played through the driver to its end, saved
// from the game over screen and watched: from the game over screen and as a
// file the next run opens (--replay), the viewer reaches the board and the
// score the game ended with.
#include <fstream>
#include <random>

#include "game_fixture.h"
#include "rules/game_setup.h"
#include "support/test_dir.h"

namespace varnel::testing_support {
namespace {

namespace fs = std::filesystem;

class ReplayGame : public GameFixture, public ::testing::WithParamInterface<std::pair<const char*, int>> {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    fs::remove_all(dir);
  }
  void tapGated(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }
  // Drops pieces where they fit, chosen by a seeded hand, until the game is
  // over. Returns the moves made.
  int playToTheEnd(std::uint64_t seed) {
    std::mt19937_64 pick(seed);
    for (int moves = 0; moves < 400; ++moves) {
      for (int i = 0; i < 60; ++i) {
        const json d = dump();
        if (d.at("over") == true) return moves;
        const auto st = d.at("stack").get<std::vector<std::string>>();
        // A boom game takes its second chance (the house video watched).
        if (!st.empty() && st.back() == "SecondChance") {
          run("wait 0.6");
          tapGated("SecondChanceButton");
          run("wait 6");
          continue;
        }
        GamePlay* gp = GamePlay::instance();
        if (gp && !gp->moveInProgress() && !gp->ending() && !gp->state().over) break;
        run("wait 0.1");
      }
      GamePlay* gp = GamePlay::instance();
      if (!gp || gp->state().over || gp->ending()) continue;
      std::vector<std::array<int, 3>> drops;
      for (int s = 0; s < 3; ++s)
        if (const Shape* shape = shapeIn(gp->setup(), gp->state(), s); shape && pieceIn(s))
          fitAnchors(gp->state().board, *shape).forEach([&](int bit) {
            drops.push_back({s, bit / GridBits::kStride, bit % GridBits::kStride});
          });
      if (drops.empty()) {
        run("wait 0.5");
        continue;
      }
      // Mostly the drop that clears the most, so lines clear (and a time
      // bar fills), now and then any.
      size_t chosen = size_t(pick() % drops.size());
      if (pick() % 10 < 7) {
        int most = -1;
        for (size_t i = 0; i < drops.size(); ++i) {
          const auto& m = drops[i];
          const int lines =
              int(drop(gp->setup(), gp->state(), m[0], m[1], m[2]).events.lines.size()) * 8 + int(pick() % 4);
          if (lines > most) {
            most = lines;
            chosen = i;
          }
        }
      }
      const auto& m = drops[chosen];
      run("place " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " + std::to_string(m[2]));
      run("wait 0.1");
      // Boosters too: an undo, and a row cleared.
      if (moves == 3 || moves == 6) {
        run("wait 1");
        if (moves == 3) {
          tapGated("btnVideo");
        } else if (const GamePlay* now = GamePlay::instance(); now && !now->state().over) {
          for (Cell c : now->state().board.cells())
            if (now->state().board.isFilled(c.row, c.col)) {
              tapGated("btnClearRow");
              tapGated("Block_" + std::to_string(c.row) + "_" + std::to_string(c.col));
              break;
            }
        }
        run("wait 1");
      }
    }
    ADD_FAILURE() << "the game did not end";
    return 400;
  }
  // What the board's pictures show: a gem's digit where a cell shows one,
  // '.' where it shows none (as the grid writes the state).
  std::vector<std::string> shownGrid(const std::vector<std::string>& grid) {
    std::vector<std::string> out = grid;
    for (size_t r = 0; r < out.size(); ++r)
      for (size_t c = 0; c < out[r].size(); ++c)
        if (out[r][c] != ' ') out[r][c] = shows(int(r), int(c)) ? '#' : '.';
    return out;
  }
  static std::vector<std::string> filledOf(std::vector<std::string> grid) {
    for (auto& row : grid)
      for (char& ch : row)
        if (ch >= '1' && ch <= '6') ch = '#';
    return grid;
  }
  // The end as the screen shows it: the board's state and pictures, the
  // score, the tray, the bombs and the bar.
  struct Shown {
    std::vector<std::string> grid, pictures;
    json score, tray, bombs, timer;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Shown shown() {
    const json d = dump();
    json tray = json::array();
    for (const json& slot : d.at("tray"))
      tray.push_back(slot.is_null() ? json(nullptr) : json{{"cells", slot.at("cells")}, {"gem", slot.at("gem")}});
    const json timer = d.at("timer").is_null() ? json(nullptr) : d.at("timer").at("fill");
    return {gridOf(d), shownGrid(gridOf(d)), d.at("score"), tray, d.at("bombs"), timer};
  }
  // Lets the viewer play to its last move at 4x.
  json watchToTheEnd() {
    run("key 4");
    json r;
    for (int i = 0; i < 400; ++i) {
      r = dump().at("replay");
      if (!r.is_object() || r.at("move") == r.at("of")) break;
      run("wait 1");
    }
    run("wait 3");  // the last move's showing
    return dump();
  }

  fs::path dir = freshTestDir("varnel-replay-game");
};

TEST_P(ReplayGame, TheViewerPlaysAWholeGameToTheBoardAndScoreItEndedWith) {
  const auto [mode, board] = GetParam();
  fs::create_directories(dir);
  Boot b{mode, board};
  b.prefsFile = dir / "prefs.sqlite";
  boot(b);
  playToTheEnd(11);
  // The game holds every kind of move its mode has: the viewer shows them all.
  int kinds[5] = {};
  for (const Move& m : GamePlay::instance()->game().record.moves) ++kinds[int(m.kind)];
  EXPECT_GT(kinds[int(MoveKind::drop)], 3);
  EXPECT_EQ(kinds[int(MoveKind::booster)], 1);
  EXPECT_EQ(kinds[int(MoveKind::undo)], 1);
  if (std::string(mode) == "time") {
    EXPECT_GT(kinds[int(MoveKind::collapse)], 0) << "the hand fills the bar";
  }
  if (std::string(mode) == "boom") {
    EXPECT_EQ(kinds[int(MoveKind::secondChance)], 1);
  }
  const json ended = dump();
  const std::vector<std::string> grid = gridOf(ended);
  const std::string game = ended.at("stack").at(0);
  const Shown end = shown();
  EXPECT_EQ(end.pictures, filledOf(grid)) << "the pictures show the state";

  // Saved to a file: the notice says where.
  run("wait 0.6");
  tapGated("SaveReplayButton");
  const std::string notice = dump().at("notice");
  const std::string prefix = "Replay saved to ";
  ASSERT_EQ(notice.rfind(prefix, 0), 0u) << notice;
  const fs::path file = notice.substr(prefix.size());
  EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(file.parent_path(), fs::absolute(dir / "records"));

  // Watched from the game over screen, on the same screen.
  tapGated("WatchButton");
  EXPECT_EQ(stack(), (std::vector<std::string>{game, "GameOver", "ReplayViewer"}));
  json d = watchToTheEnd();
  EXPECT_EQ(shown(), end);
  EXPECT_EQ(d.at("replay").at("error"), nullptr);
  // Back: the finished game and its game over screen, and play again plays.
  tapGated("ReplayBackButton");
  d = dump();
  EXPECT_EQ(d.at("stack"), (std::vector<std::string>{game, "GameOver"}));
  EXPECT_EQ(d.at("over"), true);
  EXPECT_EQ(gridOf(d), grid);
  EXPECT_EQ(d.at("stats")
                .at(std::string(mode) + "_" + (std::string(mode) == "hexa" ? "hex" : std::to_string(board)))
                .at("games"),
            1)
      << "watched, the game is still counted once";
  tapGated("RetryButton");
  run("wait 1");
  d = dump();
  EXPECT_EQ(d.at("stack"), std::vector<std::string>{game});
  EXPECT_EQ(d.at("score"), 0);
  {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    const Shape* shape = shapeIn(gp->setup(), gp->state(), 0);
    ASSERT_NE(shape, nullptr);
    const int bit = fitAnchors(gp->state().board, *shape).lowest();
    run("place 0 " + std::to_string(bit / GridBits::kStride) + " " + std::to_string(bit % GridBits::kStride));
    run("wait 1");
  }
  EXPECT_EQ(dump().at("saved").at(mode), true) << "the next game is the player's, stored";

  // The file, opened as the next run starts.
  Boot next;
  next.prefsFile = dir / "prefs.sqlite";
  next.replay = file.string();
  boot(next);
  EXPECT_EQ(stack().back(), "ReplayViewer");
  EXPECT_EQ(dump().at("replay").at("speed"), 1) << "it starts playing at 1x";
  EXPECT_EQ(dump().at("replay").at("playing"), true);
  watchToTheEnd();
  EXPECT_EQ(shown(), end);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ReplayGame,
                         ::testing::Values(std::pair{"classic", 8}, std::pair{"classic", 10}, std::pair{"hexa", 8},
                                           std::pair{"boom", 8}, std::pair{"time", 8}, std::pair{"time", 10}),
                         [](const auto& info) {
                           return std::string(info.param.first) + "_" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace varnel::testing_support
