// Seeded random input through the driver, on every board and mode: presses,
// moves and releases anywhere, taps on the game's buttons, the back key and
// focus loss. After every step: at most the held piece is out of its slot,
// the board and the score changed only by a move the rules allow, and a
// release where the finger is fills exactly the cells the hint showed. Once
// a sequence is left to settle, every motion it cut short is at rest: each
// board cell at its look's scale, each piece in its slot, no screen fade, the
// score shown the game's. A failing sequence is printed with its seed; kept
// seeds are run first.
#include <gtest/gtest.h>

#include <cmath>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/ui_text.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::json;

struct FuzzConfig {
  const char* mode;
  int board;
};

class InputFuzz : public GameFixture, public ::testing::WithParamInterface<FuzzConfig> {
 protected:
  std::mt19937 rng;
  std::vector<std::string> played;
  int drops = 0, checkedReleases = 0;

  int pick(int n) { return int(rng() % unsigned(n)); }
  std::string at(plat::Vec2 p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }

  // A point worth pressing: a tray slot, a board cell, near one, or anywhere.
  plat::Vec2 somewhere() {
    BlockTrayManager* tray = BlockTrayManager::instance();
    BlockManager* board = BlockManager::instance();
    const int kind = pick(10);
    if (kind < 4 && tray) return driver->screenPointOf(*tray->slots().at(size_t(pick(3))));
    if (kind < 8 && board && !board->BlockList.empty()) {
      const BlockData& d = board->BlockList[size_t(pick(int(board->BlockList.size())))];
      plat::Vec2 p = engine->camera().worldToScreen(d.block->node().worldCentre());
      return p + plat::Vec2{float(pick(41) - 20), float(pick(41) - 20)};
    }
    return {float(pick(720)), float(pick(1280))};
  }

  // The board's cell pitch on the screen.
  float cellPixels() {
    BlockManager* board = BlockManager::instance();
    plat::Node* a = board ? board->node().findChild("Block_0_0") : nullptr;
    plat::Node* b = board ? board->node().findChild("Block_0_1") : nullptr;
    if (!a || !b) return 80;
    return std::fabs(engine->camera().worldToScreen(b->worldCentre()).x -
                     engine->camera().worldToScreen(a->worldCentre()).x);
  }

  std::string nextCommand() {
    const bool pressed = engine->input().pointerHeld();
    const plat::Vec2 pointer = engine->input().pointerPosition();
    const int k = pick(100);
    if (pressed) {
      if (k < 35) return "move " + at(pointer + plat::Vec2{float(pick(121) - 60), float(pick(121) - 60)});
      // The piece rides above the finger: a finger up to two and a half
      // cells below a cell brings the piece near it.
      if (k < 60) return "move " + at(somewhere() + plat::Vec2{0, float(pick(int(2.5f * cellPixels())))});
      if (k < 85) return "release " + at(pointer);
      if (k < 88) return "release " + at(somewhere());
    } else {
      if (k < 45) return "press " + at(somewhere());
    }
    static const char* buttons[] = {"PauseButton",        "ContinueButton",  "RestartButton", "btnBoom",
                                    "btnClearRow",        "btnClearColumn",  "btnVideo",      "CloseButton",
                                    "NoButton",           "NoThanksButton",  "RetryButton",   "PlayButton",
                                    "SecondChanceButton", "VideoCloseButton"};
    if (k < 93 && !pressed) return std::string("tap ") + buttons[pick(int(std::size(buttons)))];
    if (k < 95) return "key back";
    if (k < 97) return pick(2) ? "focus lost" : "focus gained";
    return "frames " + std::to_string(1 + pick(20));
  }

  std::string history() const {
    std::ostringstream o;
    for (const auto& c : played) o << "  " << c << "\n";
    return o.str();
  }

  // The position `now` came from `before` by one allowed step (or none).
  static bool reachable(const GameSetup& setup, const GameState& before, const GameState& now) {
    auto same = [&](const GameState& s) { return s.board == now.board && s.score == now.score; };
    if (same(before)) return true;
    if (now.score == 0 && now.board.filledCount() == 0) return true;  // a restart
    for (int slot = 0; slot < 3; ++slot)
      for (Cell c : before.board.cells())
        if (StepResult r = drop(setup, before, slot, c.row, c.col); r.events.accepted && same(r.state)) return true;
    for (Cell c : before.board.cells())
      for (CellBooster b : {CellBooster::Bomb, CellBooster::Row, CellBooster::Column})
        if (StepResult r = useBooster(setup, before, b, c.row, c.col); r.events.accepted && same(r.state)) return true;
    if (StepResult r = undo(setup, before); r.events.accepted && same(r.state)) return true;
    if (StepResult r = collapse(setup, before); r.events.accepted && same(r.state)) return true;
    if (StepResult r = secondChance(setup, before); r.events.accepted && same(r.state)) return true;
    // A drop whose trails filled the time bar in the same frames.
    for (int slot = 0; slot < 3; ++slot)
      for (Cell c : before.board.cells()) {
        StepResult r = drop(setup, before, slot, c.row, c.col);
        if (!r.events.accepted) continue;
        if (StepResult f = collapse(setup, r.state); f.events.accepted && same(f.state)) return true;
      }
    return false;
  }

  void checkPieces() {
    GamePlay* gp = GamePlay::instance();
    BlockTrayManager* tray = BlockTrayManager::instance();
    if (!gp || !tray) return;
    for (int s = 0; s < 3; ++s) {
      plat::Node* p = tray->pieceInSlot(s);
      if (!p || engine->tweens().isTweening(p)) continue;
      if (gp->holding() && gp->heldSlot() == s) continue;
      const bool atRest = std::abs(p->anchoredPosition().x) < 1e-3f && std::abs(p->anchoredPosition().y + 50) < 1e-3f &&
                          std::abs(p->localScale().x - 0.5f) < 1e-3f;
      ASSERT_TRUE(atRest) << "slot " << s << "'s piece is out of its slot and not held after:\n" << history();
    }
    if (gp->holding()) {
      ASSERT_TRUE(engine->input().pointerHeld()) << "a piece held with no press:\n" << history();
    }
  }

  std::set<std::pair<int, int>> hintCells() {
    std::set<std::pair<int, int>> out;
    const json d = dump();
    if (d.at("hint").is_array())
      for (const auto& c : d.at("hint")) out.insert({c.at(0).get<int>(), c.at(1).get<int>()});
    return out;
  }

  void playSequence(std::uint32_t seed, int steps) {
    rng.seed(seed);
    played.clear();
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int i = 0; i < steps; ++i) {
      GamePlay* gp = GamePlay::instance();
      const bool inGame = gp && gp->begun();
      const GameState before = inGame ? gp->state() : GameState{};
      const GameSetup setup = inGame ? gp->setup() : GameSetup{};
      const std::string command = nextCommand();
      // A release where the finger is: the hint says what it fills.
      const bool checkedRelease = inGame && gp->holding() && command.rfind("release ", 0) == 0 &&
                                  command == "release " + at(engine->input().pointerPosition());
      const auto hint = checkedRelease ? hintCells() : std::set<std::pair<int, int>>{};
      played.push_back(command);
      const Driver::Answer a = driver->execute(command);
      if (!a.ok) continue;  // no such button on this screen
      if (dump().at("stack").empty()) FAIL() << "an empty window stack after:\n" << history();
      GamePlay* after = GamePlay::instance();
      if (inGame && after == gp && after->begun()) {
        if (after->state().score > before.score) ++drops;
        ASSERT_TRUE(reachable(setup, before, after->state()))
            << "the board or score changed by no allowed move after:\n"
            << history();
        if (checkedRelease) {
          std::set<std::pair<int, int>> filled;
          for (Cell c : after->state().board.cells())
            if (after->state().board.isFilled(c.row, c.col) && !before.board.isFilled(c.row, c.col))
              filled.insert({c.row, c.col});
          // Lines the drop cleared take cells of the hint away again.
          ++checkedReleases;
          if (after->state().score == before.score) {
            ASSERT_TRUE(hint.empty()) << "the hint showed a landing the release did not make:\n" << history();
          } else {
            for (const auto& f : filled)
              ASSERT_TRUE(hint.count(f)) << "the release filled a cell the hint did not show:\n" << history();
            ASSERT_FALSE(hint.empty()) << "a release landed where no hint showed:\n" << history();
          }
        }
      }
      checkPieces();
      if (HasFatalFailure()) return;
      // Back into a game when the sequence left it.
      if (!GamePlay::instance()) {
        driver->execute("wait 0.6");
        driver->execute("tap PlayButton");
        driver->execute("wait 1");
      }
    }
    checkSettled();
  }

  void checkSettled() {
    if (engine->input().pointerHeld()) driver->execute("release " + at(engine->input().pointerPosition()));
    driver->execute("wait 1.5");
    if (plat::Node* canvas = engine->scene().find("EffectCanvas")) {
      if (plat::Node* veil = canvas->findChild("ScreenFade")) {
        EXPECT_FALSE(veil->activeSelf()) << "the screens' fade stayed after:\n" << history();
      }
    }
    BlockManager* board = BlockManager::instance();
    GamePlay* gp = GamePlay::instance();
    if (!board || !gp) return;
    EXPECT_FALSE(board->moving()) << history();
    if (const plat::Text* score = gp->txtScore.get(); score && gp->begun()) {
      EXPECT_EQ(score->text, std::to_string(gp->state().score)) << "the score shown is not the game's after:\n"
                                                                << history();
    }
    for (const BlockData& d : board->BlockList)
      if (const plat::Image* img = d.block.get()) {
        ASSERT_FLOAT_EQ(img->node().localScale().x, 1.0f)
            << "cell " << d.rowId << "," << d.columnId << " left off its scale after:\n"
            << history();
      }
    for (int s = 0; s < 3; ++s) {
      plat::Node* p = BlockTrayManager::instance() ? BlockTrayManager::instance()->pieceInSlot(s) : nullptr;
      if (!p) continue;
      ASSERT_FALSE(engine->tweens().isTweening(p)) << "slot " << s << " still moving after:\n" << history();
    }
    checkPieces();
  }
};

TEST_P(InputFuzz, RandomInputKeepsThePiecesAndTheBoardTrue) {
  const FuzzConfig& c = GetParam();
  // Seeds that once failed come first.
  const std::vector<std::uint32_t> kept = {1108970};  // a release that missed its hint while the lift still scaled
  std::vector<std::uint32_t> seeds = kept;
  for (std::uint32_t s = 1; s <= 200; ++s) seeds.push_back(s * 7919u + unsigned(c.board) * 31u);
  for (std::uint32_t seed : seeds) {
    boot(Boot{c.mode, c.board, seed});
    playSequence(seed, 60);
    if (HasFatalFailure()) return;
    TearDown();
  }
  // The sequences reach the board: pieces land, and releases are checked.
  EXPECT_GT(drops, 20);
  EXPECT_GT(checkedReleases, 100);
}

INSTANTIATE_TEST_SUITE_P(Boards, InputFuzz,
                         ::testing::Values(FuzzConfig{"classic", 8}, FuzzConfig{"classic", 10}, FuzzConfig{"hexa", 8},
                                           FuzzConfig{"boom", 8}, FuzzConfig{"time", 10}),
                         [](const auto& info) {
                           return std::string(info.param.mode) + std::to_string(info.param.board);
                         });

}  // namespace
}  // namespace varnel
