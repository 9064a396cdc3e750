// The screen's layout and popup rules hold on every frame of a clearing
// streak, in tall, wide and phone-sized windows, on every board: no region
// (board, tray, boosters, pause, score, best) lies over another or off the
// screen, the board nearly fills a portrait screen's width and a wide one's
// height, the tray pieces are more than half a board cell, and every popup
// and banner keeps to its lane over the board, clear of the others.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using nlohmann::json;
using testing_support::GameFixture;

struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  std::string name;
};

Box boxOf(const json& r, std::string name) {
  return {r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>(), std::move(name)};
}

// More than a pixel's sliver in common.
bool overlap(const Box& a, const Box& b) {
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 1 && h > 1;
}

bool within(const Box& inner, const Box& outer, float slack = 1.5f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string show(const Box& b) {
  std::ostringstream o;
  o << b.name << " [" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
  return o.str();
}

// One drop of a streak: cells filled first, then the piece dropped with
// its anchor on (row, col).
struct Move {
  std::vector<Cell> fill;
  const char* piece;
  Cell at;
};

// Square boards of side n: a row, two rows, three rows, a row and a column,
// two rows and two columns (four lines), each a clearing move, so the
// streak grows and every banner shows.
std::vector<Move> squareStreak(int n) {
  std::vector<Move> moves;
  auto row = [&](int r, std::vector<int> except) {
    std::vector<Cell> cells;
    for (int c = 0; c < n; ++c)
      if (std::find(except.begin(), except.end(), c) == except.end()) cells.push_back({r, c});
    return cells;
  };
  auto join = [](std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  moves.push_back({row(n - 1, {0, 1, 2}), "BarH3", {n - 1, 1}});
  moves.push_back({join(row(0, {0}), row(1, {0})), "BarV2", {0, 0}});
  moves.push_back({join(join(row(3, {n - 1}), row(4, {n - 1})), row(5, {n - 1})), "BarV3", {5, n - 1}});
  std::vector<Cell> cross = row(2, {4});
  for (int r = 0; r < n; ++r)
    if (r != 2) cross.push_back({r, 4});
  moves.push_back({cross, "Single", {2, 4}});
  std::vector<Cell> four = join(row(n - 3, {3, 4}), row(n - 2, {3, 4}));
  for (int r = 0; r < n; ++r)
    if (r != n - 3 && r != n - 2) four.insert(four.end(), {{r, 3}, {r, 4}});
  moves.push_back({four, "Square2", {n - 3, 4}});
  return moves;
}

// The hexagon: its middle row, two rows at once, a lower row.
std::vector<Move> hexStreak() {
  auto row = [](int r, std::vector<int> except) {
    std::vector<Cell> cells;
    for (int c = std::max(0, r - 4); c <= std::min(8, r + 4); ++c)
      if (std::find(except.begin(), except.end(), c) == except.end()) cells.push_back({r, c});
    return cells;
  };
  std::vector<Move> moves;
  moves.push_back({row(4, {1, 2, 3}), "HexBarRow3", {4, 2}});
  std::vector<Cell> two = row(2, {2});
  for (Cell c : row(3, {2})) two.push_back(c);
  moves.push_back({two, "HexBarCol2", {2, 2}});
  moves.push_back({row(7, {5, 6, 7}), "HexBarRow3", {7, 6}});
  moves.push_back({row(1, {0, 1, 2}), "HexBarRow3", {1, 1}});
  return moves;
}

struct Size {
  int w, h;
};

class LookRules : public GameFixture {
 protected:
  // Every frame the driver runs is checked as it is drawn.
  void watchEveryFrame() {
    driver = std::make_unique<Driver>(*engine, Driver::Hooks{[this] {
                                                               runner->frame();
                                                               checkFrame();
                                                             },
                                                             nullptr});
    addGameCommands(*driver);
    addKeyCommands(*driver);
  }

  void checkFrame() {
    if (!size_.w || ::testing::Test::HasFailure()) return;
    ++frames_;
    const json d = driver->dump();
    const json& layout = d.at("layout");
    if (layout.is_null()) return;
    const Box screen{0, 0, float(size_.w), float(size_.h), "screen"};
    const Box board = boxOf(layout.at("board"), "board");
    const Box tray = boxOf(layout.at("tray"), "tray");
    std::vector<Box> regions{board, tray, boxOf(layout.at("pause"), "pause"), boxOf(layout.at("score"), "score"),
                             boxOf(layout.at("best"), "best")};
    int k = 0;
    for (const json& b : layout.at("boosters")) regions.push_back(boxOf(b, "booster" + std::to_string(k++)));
    const std::string at = " at frame " + std::to_string(frames_);
    // Time mode's full bar shakes the whole screen for a moment: everything
    // moves together, a little past the edges.
    const plat::Vec3 shake = GamePlay::instance() ? GamePlay::instance()->node().localPosition() : plat::Vec3{};
    const bool shaking = shake.x != 0 || shake.y != 0;
    for (size_t i = 0; i < regions.size(); ++i) {
      if (!shaking) {
        EXPECT_TRUE(within(regions[i], screen)) << show(regions[i]) << " leaves the screen" << at;
      }
      for (size_t j = i + 1; j < regions.size(); ++j)
        EXPECT_FALSE(overlap(regions[i], regions[j])) << show(regions[i]) << " lies over " << show(regions[j]) << at;
    }
    std::vector<Box> slots;
    for (const json& s : layout.at("slots")) slots.push_back(boxOf(s, "slot" + std::to_string(slots.size())));
    for (size_t i = 0; i < slots.size(); ++i) {
      EXPECT_TRUE(within(slots[i], tray)) << show(slots[i]) << " leaves " << show(tray) << at;
      for (size_t j = i + 1; j < slots.size(); ++j) EXPECT_FALSE(overlap(slots[i], slots[j])) << at;
    }
    if (size_.w < size_.h && float(size_.h) >= 1.7f * float(size_.w)) {
      EXPECT_GE(board.w, 0.92f * float(size_.w)) << "of the width" << at;
    } else if (size_.w > size_.h) {
      EXPECT_GE(board.h, 0.85f * float(size_.h)) << "of the height" << at;
    }
    checkTrayPieces(at);

    // The lanes: the middle third of the board for a banner, the upper and
    // the lower third for the points, the streak and the best.
    const float third = board.h / 3;
    const Box upper{board.x, board.y, board.w, third, "upper lane"};
    const Box middle{board.x, board.y + third, board.w, third, "banner lane"};
    const Box lower{board.x, board.y + 2 * third, board.w, third, "lower lane"};
    std::vector<Box> popups;
    for (const json& p : d.at("popups")) {
      const std::string kind = p.at("kind");
      const Box b = boxOf(p.at("rect"), kind + " \"" + p.at("text").get<std::string>() + "\"");
      ++popupsSeen_[kind];
      EXPECT_LE(p.at("scale").get<float>(), 1.2f) << show(b) << at;
      if (kind == "banner") {
        EXPECT_TRUE(within(b, middle)) << show(b) << " leaves " << show(middle) << at;
      } else {
        EXPECT_TRUE(within(b, upper) || within(b, lower)) << show(b) << " is in neither outer lane" << at;
      }
      for (size_t i = 2; i < regions.size(); ++i)
        EXPECT_FALSE(overlap(b, regions[i])) << show(b) << " covers " << show(regions[i]) << at;
      for (const Box& other : popups) EXPECT_FALSE(overlap(b, other)) << show(b) << " runs into " << show(other) << at;
      popups.push_back(b);
    }
  }

  // The tray's pieces at rest, against the board's cells.
  void checkTrayPieces(const std::string& at) {
    BlockManager* board = BlockManager::instance();
    BlockTrayManager* tray = BlockTrayManager::instance();
    GamePlay* gp = GamePlay::instance();
    if (!board || !tray || !gp) return;
    const plat::Node* cell = board->node().findChild("Block_0_0");
    const plat::Node* next = board->node().findChild("Block_0_1");
    if (!cell || !next) return;
    const float pitch = std::fabs(next->worldCentre().x - cell->worldCentre().x);
    for (int s = 0; s < 3; ++s) {
      plat::Node* piece = tray->pieceInSlot(s);
      if (!piece || gp->heldSlot() == s) continue;
      const plat::Node* first = piece->find("blocksContainer/block_0");
      if (!first) continue;
      const float side = first->rectSize().x * std::fabs(first->worldScale().x);
      // The piece's cell pitch is its cell's side and the gap around it.
      const float piecePitch = side * (first->rectSize().x + 4) / first->rectSize().x;
      EXPECT_GE(piecePitch, 0.55f * pitch * 0.99f) << "slot " << s << at;
    }
  }

  void play(const std::vector<Move>& moves) {
    for (const Move& m : moves) {
      for (Cell c : m.fill) fill(c.row, c.col, 1 + (c.row + c.col) % 6);
      putPiece(0, m.piece);
      const int before = GamePlay::instance()->state().score;
      run("place 0 " + std::to_string(m.at.row) + " " + std::to_string(m.at.col));
      ASSERT_GT(GamePlay::instance()->state().score, before) << m.piece << " at " << m.at.row << "," << m.at.col;
      // The next move comes while this one's popups still show.
      run("frames 12");
    }
    run("wait 2");
  }

  Size size_{};
  int frames_ = 0;
  std::map<std::string, int> popupsSeen_;
};

TEST_F(LookRules, HoldOnEveryFrameOfAClearingStreak) {
  const Size sizes[] = {{390, 844}, {720, 1280}, {1280, 720}, {1920, 1080}, {844, 390}};
  struct Game {
    const char* mode;
    int board;
  };
  for (const Game g : {Game{"classic", 8}, Game{"classic", 10}, Game{"hexa", 8}, Game{"boom", 8}, Game{"time", 10}})
    for (const Size& s : sizes) {
      SCOPED_TRACE(std::string(g.mode) + std::to_string(g.board) + " " + std::to_string(s.w) + "x" +
                   std::to_string(s.h));
      // A low best, passed by the first move: "New best!" shows too.
      const std::string mode = g.mode;
      boot(Boot{mode, g.board, 7, false, {}, [mode](plat::PrefStore& p) { p.setInt("bestscore" + mode, 2); }});
      watchEveryFrame();
      size_ = {};
      run("resize " + std::to_string(s.w) + " " + std::to_string(s.h));
      run("frames 2");
      size_ = s;
      play(mode == "hexa" ? hexStreak() : squareStreak(g.board));
      size_ = {};
      if (HasFailure()) return;
    }
  EXPECT_GT(frames_, 1000);
  for (const char* kind : {"score", "streak", "banner", "best"}) EXPECT_GT(popupsSeen_[kind], 0) << kind;
}

}  // namespace
}  // namespace varnel
