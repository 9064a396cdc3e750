// Whole games played with keys only: pick with 1/2/3 or Tab, walk the
// cursor with the arrows, drop with Enter or Space. After every move the
// game's state is the rules' step from the state before it, the hint showed
// the piece's cells before the drop, and the game ends as the rules say.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "game_fixture.h"
#include "rules/game_state.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::json;

struct KeyGameCase {
  const char* name;
  const char* mode;
  int board;
  std::uint64_t seed;
  bool pad = false;  // a game controller's buttons instead of the keyboard
  friend void PrintTo(const KeyGameCase& c, std::ostream* os) { *os << c.name; }
};

std::set<std::pair<int, int>> cellSet(const json& pairs) {
  std::set<std::pair<int, int>> out;
  for (const auto& p : pairs) out.insert({p[0].get<int>(), p[1].get<int>()});
  return out;
}

class KeyGame : public GameFixture, public ::testing::WithParamInterface<KeyGameCase> {
 protected:
  // A key, or on the pad the button that stands for it.
  void press(const std::string& key) {
    if (!GetParam().pad) {
      run("key " + key);
      return;
    }
    static const std::map<std::string, std::string> buttons{
        {"tab", "x"},         {"up", "dpup"},  {"down", "dpdown"}, {"left", "dpleft"},
        {"right", "dpright"}, {"return", "a"}, {"space", "a"},     {"escape", "b"}};
    run("pad " + buttons.at(key));
  }
  // 1, 2 or 3; the pad has no such buttons and steps with X instead.
  void pick(int slot) {
    if (!GetParam().pad) {
      run("key " + std::to_string(slot + 1));
      return;
    }
    for (int i = 0; i < 3 && GamePlay::instance()->heldSlot() != slot; ++i) run("pad x");
  }
  std::optional<Cell> cursor() {
    const json c = dump().at("cursor");
    if (c.is_null()) return std::nullopt;
    return Cell{c[0].get<int>(), c[1].get<int>()};
  }
  // Arrows until the cursor is on `goal`: rows first, then along the row
  // (on the hexagon the rows are whole runs of cells, so this always gets
  // there). False when it does not arrive.
  bool walkTo(Cell goal) {
    for (int steps = 0; steps < 40; ++steps) {
      const std::optional<Cell> at = cursor();
      if (!at) return false;
      if (*at == goal) return true;
      if (at->row != goal.row)
        press(at->row > goal.row ? "up" : "down");
      else
        press(at->col > goal.col ? "left" : "right");
    }
    return false;
  }
};

TEST_P(KeyGame, PlaysToTheEndByTheRules) {
  const KeyGameCase& gc = GetParam();
  boot(Boot{gc.mode, gc.board, gc.seed});
  std::mt19937 random(static_cast<std::uint32_t>(gc.seed));
  GamePlay* gp = GamePlay::instance();
  ASSERT_NE(gp, nullptr);
  int moves = 0, idle = 0;
  json state = dump();
  EXPECT_TRUE(state["cursor"].is_null()) << "nothing is held at the start";
  while (!state["over"].get<bool>()) {
    ASSERT_LT(moves, 400) << "the game should end";
    if (state["second_chance"]["open"].get<bool>()) {
      // Declined with the back key: the game over screen follows.
      press("escape");
      run("frames 40");
      state = dump();
      continue;
    }
    const GameState before = gp->state();
    std::vector<std::pair<int, Cell>> options;
    for (int s = 0; s < 3; ++s) {
      const json& p = state["tray"][s];
      if (p.is_null() || !p["drag"].get<bool>()) continue;
      const Shape* shape = shapeIn(gp->setup(), before, s);
      ASSERT_NE(shape, nullptr);
      for (int r = 0; r < before.board.rows(); ++r)
        for (int c = 0; c < before.board.cols(); ++c)
          if (canPlace(before.board, *shape, r, c)) options.push_back({s, {r, c}});
    }
    if (options.empty() || gp->moveInProgress()) {
      ASSERT_LT(++idle, 20) << "no piece fits but the game is not over";
      run("frames 30");
      state = dump();
      continue;
    }
    idle = 0;
    const auto [slot, goal] = options[random() % options.size()];
    const std::string where = "move " + std::to_string(moves + 1);
    // Tab from nothing held takes the first piece; then 1/2/3 the one wanted.
    if (moves % 2 == 0) press("tab");
    pick(slot);
    ASSERT_TRUE(cursor().has_value()) << where;
    EXPECT_EQ(gp->heldSlot(), slot) << where;
    ASSERT_TRUE(walkTo(goal)) << where << ": the cursor should reach " << goal.row << "," << goal.col;
    run("frames 1");
    const json held = dump();
    std::set<std::pair<int, int>> covered;
    for (Cell c : cellsCovered(*shapeIn(gp->setup(), before, slot), goal.row, goal.col)) covered.insert({c.row, c.col});
    EXPECT_EQ(cellSet(held["hint"]), covered) << where << ": the hint shows the piece where it drops";
    const StepResult expected = drop(gp->setup(), before, slot, goal.row, goal.col);
    ASSERT_TRUE(expected.events.accepted) << where;
    press(moves % 3 == 0 ? "space" : "return");
    const GameState& after = gp->state();
    EXPECT_EQ(after.board, expected.state.board) << where;
    EXPECT_EQ(after.score, expected.state.score) << where;
    EXPECT_EQ(after.tray, expected.state.tray) << where;
    EXPECT_EQ(after.bombs, expected.state.bombs) << where;
    EXPECT_EQ(after.over, expected.state.over) << where;
    state = dump();
    EXPECT_TRUE(state["cursor"].is_null()) << where << ": the drop lets go";
    EXPECT_EQ(countOf(state["sounds"], "SFX_BlockPlace"), 1) << where;
    ++moves;
    run("frames 60");
    state = dump();
  }
  EXPECT_GT(moves, 5);
  EXPECT_EQ(state["stack"].back(), "GameOver");
  EXPECT_TRUE(state["cursor"].is_null());
}

INSTANTIATE_TEST_SUITE_P(
    BoardsAndModes, KeyGame,
    ::testing::Values(KeyGameCase{"Classic8", "classic", 8, 3}, KeyGameCase{"Classic10", "classic", 10, 5},
                      KeyGameCase{"Hexa", "hexa", 8, 9}, KeyGameCase{"Boom8", "boom", 8, 11},
                      KeyGameCase{"Time10", "time", 10, 13}, KeyGameCase{"PadClassic10", "classic", 10, 17, true},
                      KeyGameCase{"PadHexa", "hexa", 8, 19, true}, KeyGameCase{"PadBoom8", "boom", 8, 23, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// A whole game with keys alone and not one key pressed in vain: each pick
// takes its piece, each arrow moves the cursor a step of the shortest walk
// the rules allow to where the piece goes (never off the board with any of
// its cells), and each Enter drops it there. The game over screen the last
// drop opens shows the focus ring from the start.
class KeyGameNoWaste : public testing_support::GameFixture, public ::testing::WithParamInterface<KeyGameCase> {};

TEST_P(KeyGameNoWaste, EveryKeyPressDoesSomething) {
  const KeyGameCase& gc = GetParam();
  boot(Boot{gc.mode, gc.board, gc.seed});
  std::mt19937 random(static_cast<std::uint32_t>(gc.seed));
  GamePlay* gp = GamePlay::instance();
  ASSERT_NE(gp, nullptr);
  const auto cursor = [&]() -> std::optional<Cell> {
    const json c = dump().at("cursor");
    if (c.is_null()) return std::nullopt;
    return Cell{c[0].get<int>(), c[1].get<int>()};
  };
  int moves = 0, presses = 0, idle = 0;
  json state = dump();
  while (!state["over"].get<bool>()) {
    ASSERT_LT(moves, 400) << "the game should end";
    const GameState before = gp->state();
    std::vector<std::pair<int, Cell>> options;
    for (int s = 0; s < 3; ++s) {
      const json& p = state["tray"][s];
      if (p.is_null() || !p["drag"].get<bool>()) continue;
      const Shape* shape = shapeIn(gp->setup(), before, s);
      for (Cell c : before.board.cells())
        if (shape && canPlace(before.board, *shape, c.row, c.col)) options.push_back({s, c});
    }
    if (options.empty() || gp->moveInProgress()) {
      ASSERT_LT(++idle, 20) << "no piece fits but the game is not over";
      run("frames 30");
      state = dump();
      continue;
    }
    idle = 0;
    const auto [slot, goal] = options[random() % options.size()];
    const Shape& shape = *shapeIn(gp->setup(), before, slot);
    const std::string where = "move " + std::to_string(moves + 1);
    run("key " + std::to_string(slot + 1));
    ++presses;
    ASSERT_EQ(gp->heldSlot(), slot) << where << ": the pick takes its piece";
    std::optional<Cell> at = cursor();
    ASSERT_TRUE(at.has_value()) << where;
    ASSERT_TRUE(liesOnBoard(before.board, shape, *at)) << where << ": picked up wholly on the board";
    // The shortest walk the rules give from there to the goal.
    std::map<std::pair<int, int>, std::pair<Cell, CursorMove>> came;
    std::vector<Cell> todo{*at};
    came[{at->row, at->col}] = {*at, CursorMove::Left};
    for (size_t i = 0; i < todo.size() && !came.count({goal.row, goal.col}); ++i)
      for (CursorMove m : {CursorMove::Left, CursorMove::Right, CursorMove::Up, CursorMove::Down}) {
        const Cell to = cursorStep(before.board, shape, todo[i], m);
        if (came.emplace(std::make_pair(to.row, to.col), std::make_pair(todo[i], m)).second) todo.push_back(to);
      }
    ASSERT_TRUE(came.count({goal.row, goal.col})) << where << ": every place is reached with arrows";
    std::vector<std::pair<CursorMove, Cell>> path;
    for (Cell c = goal; !(c == *at);) {
      const auto& [from, m] = came.at({c.row, c.col});
      path.insert(path.begin(), {m, c});
      c = from;
    }
    for (const auto& [m, next] : path) {
      static const std::map<CursorMove, std::string> keys{
          {CursorMove::Left, "left"}, {CursorMove::Right, "right"}, {CursorMove::Up, "up"}, {CursorMove::Down, "down"}};
      run("key " + keys.at(m));
      ++presses;
      at = cursor();
      ASSERT_TRUE(at && *at == next) << where << ": the arrow moved the cursor as the rules step it";
      ASSERT_TRUE(liesOnBoard(before.board, shape, *at)) << where;
    }
    ASSERT_EQ(dump().at("cursor_fits"), true) << where;
    run("key return");
    ++presses;
    const StepResult expected = drop(gp->setup(), before, slot, goal.row, goal.col);
    EXPECT_EQ(gp->state().board, expected.state.board) << where << ": the drop landed";
    EXPECT_EQ(gp->state().score, expected.state.score) << where;
    state = dump();
    EXPECT_TRUE(state["cursor"].is_null()) << where;
    EXPECT_EQ(state["cursor_fits"], nullptr) << where;
    ++moves;
    run("frames 60");
    state = dump();
  }
  EXPECT_GT(moves, 5);
  EXPECT_GT(presses, 3 * moves - 1);
  EXPECT_EQ(state["stack"].back(), "GameOver");
  EXPECT_FALSE(state["focus"].is_null()) << "the keys ended the game: the ring is on the game over screen";
}

INSTANTIATE_TEST_SUITE_P(BoardsAndModes, KeyGameNoWaste,
                         ::testing::Values(KeyGameCase{"Classic8", "classic", 8, 31},
                                           KeyGameCase{"Classic10", "classic", 10, 37},
                                           KeyGameCase{"Hexa", "hexa", 8, 41}),
                         [](const auto& info) { return std::string(info.param.name); });

class KeyInput : public testing_support::GameFixture {};

// Esc first puts the held piece back and keeps the game; the next Esc is the
// back key and asks before leaving.
TEST_F(KeyInput, EscapePutsThePieceBackThenActsAsBack) {
  boot("classic", 8);
  run("key 2");
  json d = dump();
  ASSERT_FALSE(d["cursor"].is_null());
  EXPECT_EQ(GamePlay::instance()->heldSlot(), 1);
  EXPECT_FALSE(d["hint"].empty()) << "the empty board takes the piece under the cursor";
  run("key escape");
  d = dump();
  EXPECT_TRUE(d["cursor"].is_null());
  EXPECT_EQ(GamePlay::instance()->heldSlot(), -1);
  EXPECT_EQ(d["hint"], json::array());
  EXPECT_EQ(d["stack"].back(), "GamePlay") << d["stack"];
  run("wait 0.6");
  run("key escape");
  run("frames 5");
  EXPECT_EQ(dump()["stack"].back(), "Quit-Confirm-Play");
}

// A drop where the piece does not fit keeps it held; the pointer takes a
// piece over from the keys.
TEST_F(KeyInput, MissKeepsThePieceAndThePointerTakesOver) {
  boot("classic", 8);
  GamePlay* gp = GamePlay::instance();
  run("key 1");
  const std::optional<Cell> at = gp->keyCursor();
  ASSERT_TRUE(at.has_value());
  fill(at->row, at->col);
  run("frames 1");
  const int score = gp->state().score;
  run("key return");
  json d = dump();
  EXPECT_EQ(countOf(d["sounds"], "SFX_MissPlace"), 1);
  EXPECT_EQ(gp->state().score, score);
  EXPECT_EQ(d["hint"], json::array()) << "no hint where the piece does not fit";
  EXPECT_EQ(d["cursor"], json::array({at->row, at->col}));
  const std::optional<Cell> fit = firstFit(gp->state().board, *shapeIn(gp->setup(), gp->state(), 1));
  ASSERT_TRUE(fit.has_value());
  run("place 1 " + std::to_string(fit->row) + " " + std::to_string(fit->col));
  d = dump();
  EXPECT_TRUE(d["cursor"].is_null());
  EXPECT_GT(gp->state().score, score) << "the pointer's drop took the second piece";
}

// B arms the bomb, the arrows aim it with its cell lit, Enter sets it off on
// the cursor's cell; U takes the move back; R and C light their line.
TEST_F(KeyInput, BoostersArmAimAndGoOff) {
  boot("classic", 8);
  GamePlay* gp = GamePlay::instance();
  fill({{2, 2}, {2, 3}, {5, 1}});
  run("key b");
  json d = dump();
  EXPECT_EQ(d["boosters"]["armed"], "bomb");
  ASSERT_FALSE(d["cursor"].is_null());
  const Cell start{d["cursor"][0].get<int>(), d["cursor"][1].get<int>()};
  // Walk to (2, 3).
  for (int i = 0; i < start.row - 2; ++i) run("key up");
  for (int i = 0; i < start.col - 3; ++i) run("key left");
  run("frames 1");
  d = dump();
  EXPECT_EQ(d["cursor"], json::array({2, 3}));
  EXPECT_EQ(d["lit"], json::array({json::array({2, 3})}));
  run("key return");
  run("frames 60");
  d = dump();
  EXPECT_TRUE(d["cursor"].is_null());
  EXPECT_EQ(d["boosters"]["bomb"], 1);
  EXPECT_FALSE(gp->state().board.isFilled(2, 3));
  EXPECT_TRUE(gp->state().board.isFilled(2, 2));
  EXPECT_EQ(d["lit"], json::array());
  run("wait 0.6");
  run("key u");
  run("frames 30");
  EXPECT_TRUE(gp->state().board.isFilled(2, 3)) << "the undo brought the cell back";
  run("wait 0.6");
  run("key r");
  run("frames 1");
  d = dump();
  EXPECT_EQ(d["boosters"]["armed"], "row");
  EXPECT_EQ(d["lit"].size(), 8u);
  // Esc puts the booster away and the game stays.
  run("key escape");
  d = dump();
  EXPECT_TRUE(d["boosters"]["armed"].is_null());
  EXPECT_TRUE(d["cursor"].is_null());
  EXPECT_EQ(d["lit"], json::array());
  EXPECT_EQ(d["stack"].back(), "GamePlay");
}

// Keys play only the board on top: under the pause panel they do nothing.
TEST_F(KeyInput, PausedBoardTakesNoKeys) {
  boot("classic", 8);
  run("tap PauseButton");
  run("frames 30");
  run("key 1");
  run("key b");
  const json d = dump();
  EXPECT_TRUE(d["cursor"].is_null());
  EXPECT_TRUE(d["boosters"]["armed"].is_null());
}

}  // namespace
}  // namespace varnel
