// The motion of moves and screens, played through the driver: a dropped
// piece's cells bounce, dealt pieces slide in, an undo flies the piece back,
// the main screen and a game fade into each other. Motion only shows what the
// state already holds: moves made during it are taken at once, and whatever
// cuts it short leaves every object at rest. With less motion asked for,
// things are simply in place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game_fixture.h"
#include "presentation/play_settings.h"
#include "shell/screen_fade.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::gridOf;

constexpr plat::Vec2 kPieceRest{0, -50};
constexpr float kPieceRestScale = 0.5f;

class Motion : public GameFixture {
 protected:
  void bootWith(const std::string& mode, bool reduceMotion) {
    boot(Boot{mode, 8, 7, false, {}, [&](plat::PrefStore& p) { p.setInt("ReduceMotion", reduceMotion ? 1 : 0); }});
  }

  float cellScale(int row, int col) {
    plat::Node* cell = engine->scene().find("Block_" + std::to_string(row) + "_" + std::to_string(col));
    return cell ? cell->localScale().x : -1.0f;
  }
  // The largest distance of any board cell's scale from 1.
  float boardOffRest() {
    float worst = 0;
    for (const BlockData& d : BlockManager::instance()->BlockList)
      if (plat::Image* img = d.block.get()) worst = std::max(worst, std::fabs(img->node().localScale().x - 1.0f));
    return worst;
  }
  // How far the tray's pieces are from their rest place and size, the worst of them.
  float trayOffRest() {
    float worst = 0;
    for (int s = 0; s < 3; ++s)
      if (plat::Node* p = pieceIn(s)) {
        const plat::Vec2 at = p->rect().anchoredPosition;
        worst = std::max({worst, std::fabs(at.x - kPieceRest.x), std::fabs(at.y - kPieceRest.y),
                          100 * std::fabs(p->localScale().x - kPieceRestScale)});
      }
    return worst;
  }
  void expectAllAtRest(const char* after) {
    EXPECT_FLOAT_EQ(boardOffRest(), 0.0f) << after;
    EXPECT_FLOAT_EQ(trayOffRest(), 0.0f) << after;
    EXPECT_FALSE(BlockManager::instance()->moving()) << after;
  }
  int firstFilledSlot() {
    for (int s = 0; s < 3; ++s)
      if (pieceIn(s)) return s;
    return -1;
  }
  float veil() {
    plat::Node* canvas = engine->scene().find("EffectCanvas");
    plat::Node* n = canvas ? canvas->findChild(ScreenFade::kName) : nullptr;
    auto* fade = n ? n->getComponent<ScreenFade>() : nullptr;
    return fade ? fade->opacity() : 0.0f;
  }
  int filledInDump() {
    int n = 0;
    for (const std::string& row : gridOf(dump()))
      for (char ch : row) n += ch != '.' && ch != ' ';
    return n;
  }
};

// ---- The bounce of a drop ---------------------------------------------------

struct BounceCase {
  const char* name;
  bool reduceMotion;
  friend void PrintTo(const BounceCase& c, std::ostream* os) { *os << c.name; }
};

class DropBounce : public Motion, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(DropBounce, TheLandingCellsPopAndSettleExactlyAtRest) {
  const BounceCase& c = GetParam();
  bootWith("classic", c.reduceMotion);
  putPiece(0, "BarH2");
  run("place 0 4 4");
  EXPECT_EQ(filledInDump(), 2) << "the move is in the state at once";
  run("frames 3");
  if (c.reduceMotion) {
    EXPECT_FLOAT_EQ(cellScale(4, 4), 1.0f);
    EXPECT_FLOAT_EQ(cellScale(4, 5), 1.0f);
  } else {
    EXPECT_GT(cellScale(4, 4), 1.03f);
    EXPECT_LE(cellScale(4, 4), BlockManager::kSettlePeak + 1e-4f);
    EXPECT_FLOAT_EQ(cellScale(4, 4), cellScale(4, 5)) << "the piece bounces as one";
    EXPECT_FLOAT_EQ(cellScale(0, 0), 1.0f) << "other cells stay still";
  }
  run("wait 0.5");
  expectAllAtRest("after the bounce");
}

INSTANTIATE_TEST_SUITE_P(Motion, DropBounce,
                         ::testing::Values(BounceCase{"Moving", false}, BounceCase{"ReduceMotion", true}));

TEST_F(Motion, ASecondDropMidBounceIsTakenAtOnceAndBothSettle) {
  bootWith("classic", false);
  for (int s = 0; s < 3; ++s) putPiece(s, "BarH2");
  run("place 0 4 4");
  run("frames 2");
  ASSERT_GT(cellScale(4, 4), 1.0f) << "still bouncing";
  const int slot = firstFilledSlot();
  ASSERT_GE(slot, 0);
  run("place " + std::to_string(slot) + " 6 0");
  EXPECT_EQ(filledInDump(), 4) << "the second drop is in the state at once";
  run("frames 1");
  EXPECT_GT(cellScale(6, 0), 1.0f);
  run("wait 0.6");
  expectAllAtRest("after two drops");
}

// A clear still sweeps its cells as before: the bounce of the cell that
// closed the line does not keep it on the board.
TEST_F(Motion, ADropThatClearsALineStillSweepsIt) {
  bootWith("classic", false);
  for (int col = 0; col < 6; ++col) fill(2, col);
  putPiece(0, "BarH2");
  run("place 0 2 6");
  EXPECT_EQ(filledInDump(), 0);
  run("wait 1.5");
  for (int col = 0; col < 8; ++col) EXPECT_FALSE(shows(2, col)) << "column " << col;
  expectAllAtRest("after the sweep");
}

// ---- Dealt pieces slide in --------------------------------------------------

struct DealCase {
  const char* name;
  const char* mode;
  bool reduceMotion;
  friend void PrintTo(const DealCase& c, std::ostream* os) { *os << c.name; }
};

class DealSlide : public Motion, public ::testing::WithParamInterface<DealCase> {};

// Every deal: a restart's three, and then a refill (boom refills each drop,
// classic once the tray is empty).
TEST_P(DealSlide, DealtPiecesSlideInAndRestBeforeTheFitTest) {
  const DealCase& c = GetParam();
  bootWith(c.mode, c.reduceMotion);
  run("tap PauseButton");
  run("wait 0.6");
  run("tap RestartButton");
  // The restart deals half a second later; watch for the slide.
  float most = 0;
  for (int i = 0; i < 50; ++i) {
    run("frames 1");
    most = std::max(most, trayOffRest());
  }
  if (c.reduceMotion)
    EXPECT_FLOAT_EQ(most, 0.0f);
  else
    EXPECT_GT(most, 50.0f) << "the restart's pieces came in from beside their places";
  run("wait 0.6");
  expectAllAtRest("after the restart's deal");

  // Empty the tray (or, in boom, make one drop) and watch the refill.
  most = 0;
  const int drops = std::string(c.mode) == "boom" ? 1 : 3;
  for (int i = 0; i < drops; ++i) {
    putPiece(i, "Single");
  }
  for (int i = 0; i < drops; ++i) {
    const int slot = firstFilledSlot();
    ASSERT_GE(slot, 0);
    run("place " + std::to_string(slot) + " " + std::to_string(i * 2) + " 0");
  }
  for (int i = 0; i < 90; ++i) {
    run("frames 1");
    most = std::max(most, trayOffRest());
  }
  if (c.reduceMotion)
    EXPECT_FLOAT_EQ(most, 0.0f);
  else
    EXPECT_GT(most, 50.0f) << "the refill slid in";
  run("wait 0.5");
  expectAllAtRest("after the refill");
}

INSTANTIATE_TEST_SUITE_P(Motion, DealSlide,
                         ::testing::Values(DealCase{"Classic", "classic", false}, DealCase{"Boom", "boom", false},
                                           DealCase{"ClassicReduceMotion", "classic", true},
                                           DealCase{"BoomReduceMotion", "boom", true}));

TEST_F(Motion, UndoMidSlideLeavesTheTrayAtRest) {
  bootWith("boom", false);
  putPiece(0, "BarH2");
  run("place 0 4 4");
  // Boom refills every drop; undo while the new piece is still coming in.
  bool sliding = false;
  for (int i = 0; i < 90 && !sliding; ++i) {
    run("frames 1");
    sliding = trayOffRest() > 1.0f && !GamePlay::instance()->moveInProgress();
  }
  ASSERT_TRUE(sliding) << "the refill slides in";
  run("key u");
  EXPECT_EQ(filledInDump(), 0) << "the undo is in the state at once";
  run("wait 1");
  expectAllAtRest("after the undo");
  EXPECT_EQ(filledInDump(), 0);
}

// ---- Undo flies the piece back ---------------------------------------------

struct UndoCase {
  const char* name;
  bool reduceMotion;
  friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }
};

class UndoFlight : public Motion, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoFlight, ThePieceFliesFromTheBoardToItsSlotAndClearedCellsPopBack) {
  const UndoCase& c = GetParam();
  bootWith("classic", c.reduceMotion);
  for (int col = 0; col < 6; ++col) fill(2, col);
  putPiece(0, "BarH2");
  run("place 0 2 6");
  run("wait 1.5");
  ASSERT_EQ(filledInDump(), 0) << "the line cleared";
  plat::Node* slot0 = BlockTrayManager::instance()->slots().at(0);
  const plat::Vec3 home = slot0->worldCentre();

  run("key u");
  EXPECT_EQ(filledInDump(), 6) << "the cleared cells are back in the state at once";
  run("frames 1");
  plat::Node* piece = pieceIn(0);
  ASSERT_NE(piece, nullptr) << "the piece is back in its slot";
  if (c.reduceMotion) {
    expectAllAtRest("right after the undo");
  } else {
    // Right after the undo it lies where it was dropped, at the board's size.
    const plat::Vec3 cell = engine->scene().find("Block_2_6")->worldCentre();
    Block* b = piece->getComponent<Block>();
    ASSERT_NE(b, nullptr);
    const plat::Vec3 anchor = b->ObjectDetails.ColliderObject.get()->worldCentre();
    const float pitch = std::fabs(engine->scene().find("Block_2_1")->worldCentre().x -
                                  engine->scene().find("Block_2_0")->worldCentre().x);
    EXPECT_LT(std::fabs(anchor.y - cell.y), 0.25f * std::fabs(cell.y - home.y)) << "leaves from the board";
    EXPECT_GT(std::fabs(piece->worldCentre().y - home.y), pitch) << "not yet home";
    EXPECT_GT(piece->localScale().x, kPieceRestScale);
    EXPECT_LT(cellScale(2, 0), 1.0f) << "a cleared cell pops back in";
    run("frames 5");
    EXPECT_GT(trayOffRest(), 1.0f) << "still on its way";
  }
  run("wait 0.6");
  expectAllAtRest("after the flight");
  EXPECT_EQ(filledInDump(), 6);
}

// The pieces after the dropped one had closed up to the left; the undo
// slides each back from where it went to its own slot.
TEST_P(UndoFlight, ThePiecesTheDropClosedUpSlideBack) {
  const UndoCase& c = GetParam();
  // Boom closes the tray up after every drop and deals into the last slot.
  bootWith("boom", c.reduceMotion);
  putPiece(0, "Single");
  putPiece(1, "BarH2");
  putPiece(2, "BarH3");
  const std::string second = dump().at("tray")[1].at("name");
  run("place 0 4 4");
  run("wait 1.5");
  ASSERT_EQ(dump().at("tray")[0].at("name"), second) << "closed up";
  auto slotX = [&](int s) { return BlockTrayManager::instance()->slots().at(size_t(s))->worldPosition().x; };
  run("key u");
  run("frames 1");
  ASSERT_NE(pieceIn(1), nullptr);
  ASSERT_NE(pieceIn(2), nullptr);
  if (c.reduceMotion) {
    expectAllAtRest("right after the undo");
  } else {
    for (int s : {1, 2}) {
      const float x = pieceIn(s)->worldPosition().x;
      EXPECT_LT(x, slotX(s) - 0.5f * (slotX(s) - slotX(s - 1)))
          << "slot " << s << "'s piece starts from the slot it went to";
      EXPECT_FLOAT_EQ(pieceIn(s)->localScale().x, kPieceRestScale) << "slot " << s << " slides, it does not pop";
    }
  }
  run("wait 0.6");
  expectAllAtRest("after the slide");
}

INSTANTIATE_TEST_SUITE_P(Motion, UndoFlight,
                         ::testing::Values(UndoCase{"Moving", false}, UndoCase{"ReduceMotion", true}));

// The input gate keeps a player's restart tap 0.5 s behind the undo, longer
// than the flight, so the restart button's own handler cuts it short here.
TEST_F(Motion, RestartMidFlightLeavesEverythingAtRest) {
  bootWith("classic", false);
  for (int col = 0; col < 6; ++col) fill(2, col);
  putPiece(0, "BarH2");
  run("place 0 2 6");
  run("wait 1.5");
  run("key u");
  run("frames 3");
  ASSERT_GT(trayOffRest(), 1.0f) << "the undone piece is flying back";
  ASSERT_TRUE(BlockManager::instance()->moving()) << "the cleared cells are popping back";
  GamePlay::instance()->OnRestartButtonPressed();
  run("frames 1");
  EXPECT_EQ(filledInDump(), 0);
  expectAllAtRest("right after the restart");
  run("wait 1.2");
  expectAllAtRest("once the new game is dealt");
  EXPECT_NE(firstFilledSlot(), -1);
}

// ---- Between the main screen and a game --------------------------------------

struct FadeCase {
  const char* name;
  bool reduceMotion;
  float longest;  // seconds
  friend void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }
};

class ScreenChange : public Motion, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ScreenChange, TheNewScreenFadesUpAndMovesAreTakenDuringIt) {
  const FadeCase& c = GetParam();
  boot(Boot{{}, 8, 7, false, {}, [&](plat::PrefStore& p) { p.setInt("ReduceMotion", c.reduceMotion ? 1 : 0); }});
  EXPECT_FLOAT_EQ(veil(), 0.0f) << "the first screen comes up at once";
  run("tap ClassicButton");
  run("wait 0.6");
  run("tap PlayButton");
  EXPECT_GT(veil(), 0.3f) << "the game comes up out of the background";
  EXPECT_EQ(stack().back(), "GamePlay") << "the screen is there at once";
  run("frames 2");
  const float early = veil();
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 1.0f);
  run("wait " + std::to_string(c.longest));
  EXPECT_FLOAT_EQ(veil(), 0.0f);

  // Home mid-bounce: the main screen fades up; a new switch during a fade
  // starts it again.
  run("wait 0.5");
  putPiece(0, "BarH2");
  run("place 0 4 4");
  run("tap PauseButton");
  run("wait 0.5");
  run("tap HomeButton");
  EXPECT_EQ(stack().back(), "MainScreen");
  EXPECT_GT(veil(), 0.3f);
  run("wait " + std::to_string(c.longest));
  EXPECT_FLOAT_EQ(veil(), 0.0f);
  plat::Node* veilNode = engine->scene().find("EffectCanvas")->findChild(ScreenFade::kName);
  ASSERT_NE(veilNode, nullptr);
  EXPECT_FALSE(veilNode->activeSelf()) << "gone once faded";

  // Back into the stored game: it is there under the fade, its cells at rest.
  run("wait 0.5");
  run("tap PlayButton");
  run("frames 2");
  EXPECT_GT(veil(), 0.0f);
  EXPECT_EQ(filledInDump(), 2);
  EXPECT_FLOAT_EQ(boardOffRest(), 0.0f);
  run("wait 1");
  expectAllAtRest("after the fade into the resumed game");
  EXPECT_FLOAT_EQ(veil(), 0.0f);
}

// The gate keeps a second switch half a second away, longer than the fade;
// the fade itself starts again from opaque when one comes sooner.
TEST_F(Motion, ASwitchDuringTheFadeStartsItAgainAndItStillEnds) {
  bootMainScreen();
  run("tap ClassicButton");
  run("wait 0.6");
  run("tap PlayButton");
  run("frames 10");
  const float partway = veil();
  ASSERT_GT(partway, 0.0f);
  ASSERT_LT(partway, 0.9f);
  ScreenFade::play(engine->scene());
  run("frames 1");
  EXPECT_GT(veil(), partway);
  run("wait " + std::to_string(ScreenFade::kSeconds));
  EXPECT_FLOAT_EQ(veil(), 0.0f);
  EXPECT_FALSE(engine->scene().find("EffectCanvas")->findChild(ScreenFade::kName)->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Motion, ScreenChange,
                         ::testing::Values(FadeCase{"Moving", false, ScreenFade::kSeconds},
                                           FadeCase{"ReduceMotion", true, 0.15f}));

}  // namespace
}  // namespace varnel
