// The "+N" over a scoring drop, played through the driver: it shows the
// move's points at the landing cells, rises and goes; with less motion asked
// for it stays where it appeared.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui_text.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

struct PopupCase {
  const char* name;
  bool reduceMotion;
  friend void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }
};

class ScorePopupShown : public GameFixture, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(ScorePopupShown, ShowsThePointsAtTheLandingCellsThenGoes) {
  const PopupCase& c = GetParam();
  boot(Boot{"classic", 8, 7, false, {}, [&](plat::PrefStore& p) { p.setInt("ReduceMotion", c.reduceMotion ? 1 : 0); }});
  putPiece(0, "BarH2");
  ASSERT_EQ(engine->scene().find("ScorePopup"), nullptr);

  run("place 0 4 4");
  run("frames 1");
  plat::Node* popup = engine->scene().find("ScorePopup");
  ASSERT_NE(popup, nullptr);
  auto* text = popup->getComponent<plat::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "+2");
  const plat::Vec3 a = engine->scene().find("Block_4_4")->worldCentre();
  const plat::Vec3 b = engine->scene().find("Block_4_5")->worldCentre();
  const plat::Vec3 at = popup->worldCentre();
  const float cell = std::fabs(b.x - a.x);
  ASSERT_GT(cell, 0.0f);
  EXPECT_NEAR(at.x, (a.x + b.x) / 2, cell * 0.1f);
  EXPECT_NEAR(at.y, (a.y + b.y) / 2, cell * 0.5f);

  run("frames 20");
  popup = engine->scene().find("ScorePopup");
  ASSERT_NE(popup, nullptr) << "still shown a third of a second later";
  const float moved = std::fabs(popup->worldCentre().y - at.y);
  if (c.reduceMotion)
    EXPECT_LT(moved, cell * 0.01f);
  else
    EXPECT_GT(moved, cell * 0.2f);

  run("frames 90");
  EXPECT_EQ(engine->scene().find("ScorePopup"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Motion, ScorePopupShown,
                         ::testing::Values(PopupCase{"Moving", false}, PopupCase{"ReduceMotion", true}));

using ScorePopupMissed = GameFixture;

TEST_F(ScorePopupMissed, ADropThatMissesShowsNone) {
  boot("classic", 8);
  putPiece(0, "BarH2");
  run("place 0 4 7");
  run("frames 2");
  EXPECT_EQ(engine->scene().find("ScorePopup"), nullptr);
}

// An undo takes its move's points back, and the "+N" with them.
TEST_F(ScorePopupMissed, AnUndoTakesThePopupAway) {
  boot("classic", 8);
  putPiece(0, "BarH2");
  run("place 0 4 4");
  run("frames 1");
  ASSERT_NE(engine->scene().find("ScorePopup"), nullptr);
  run("key u");
  run("frames 1");
  EXPECT_EQ(engine->scene().find("ScorePopup"), nullptr);
}

// ---- The streak's banner ------------------------------------------------------

// Each move drops a two-cell bar on row `row` at columns 4 and 5; the row is
// filled elsewhere first when the move is to clear it.
struct StreakMove {
  int row;
  bool clears;
  const char* banner;  // "" for none
};

class StreakBanner : public GameFixture {
 protected:
  std::string play(const StreakMove& m) {
    if (m.clears)
      for (int col = 0; col < 8; ++col)
        if (col != 4 && col != 5) fill(m.row, col);
    putPiece(0, "BarH2");
    run("place 0 " + std::to_string(m.row) + " 4");
    run("frames 1");
    plat::Node* banner = engine->scene().find("StreakBanner");
    auto* text = banner ? banner->getComponent<plat::Text>() : nullptr;
    std::string shown = text ? text->text.str() : "";
    run("frames 120");  // every popup and banner of the move has gone
    return shown;
  }
};

TEST_F(StreakBanner, CountsClearingMovesInARowFromTheSecond) {
  boot("classic", 8);
  const StreakMove moves[] = {{1, true, ""},  {2, true, "Streak x2"}, {3, true, "Streak x3"},
                              {5, false, ""}, {6, true, ""},          {7, true, "Streak x2"}};
  int before = 0;
  for (const StreakMove& m : moves) {
    before = dump()["score"].get<int>();
    EXPECT_EQ(play(m), m.banner) << "row " << m.row;
    EXPECT_GT(dump()["score"].get<int>(), before);
  }
}

}  // namespace
}  // namespace varnel
