// The "+N" over a scoring drop, played through the driver: it shows the
// move's points over the landing cells, in the lane of the board's upper or
// lower third nearer to them (the middle third is the banners'), rises and
// goes; with less motion asked for it stays where it appeared.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui_text.h"
#include "game_fixture.h"

namespace varnel {
namespace {

using nlohmann::json;
using testing_support::GameFixture;

struct PopupCase {
  const char* name;
  bool reduceMotion;
  int row;  // where the two-cell bar lands, at columns 4 and 5
  friend void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }
};

class ScorePopupShown : public GameFixture, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(ScorePopupShown, ShowsThePointsOverTheLandingInItsLaneThenGoes) {
  const PopupCase& c = GetParam();
  boot(Boot{"classic", 8, 7, false, {}, [&](plat::PrefStore& p) { p.setInt("ReduceMotion", c.reduceMotion ? 1 : 0); }});
  putPiece(0, "BarH2");
  ASSERT_EQ(engine->scene().find("ScorePopup"), nullptr);

  run("place 0 " + std::to_string(c.row) + " 4");
  run("frames 1");
  plat::Node* popup = engine->scene().find("ScorePopup");
  ASSERT_NE(popup, nullptr);
  const json d = dump();
  ASSERT_EQ(d.at("popups").size(), 1u) << d.at("popups");
  const json& shown = d.at("popups").at(0);
  EXPECT_EQ(shown.at("kind"), "score");
  EXPECT_EQ(shown.at("text"), "+2");
  EXPECT_FLOAT_EQ(shown.at("alpha").get<float>(), 1.0f);
  const std::string at = "Block_" + std::to_string(c.row) + "_";
  const plat::Vec3 a = engine->scene().find(at + "4")->worldCentre();
  const plat::Vec3 b = engine->scene().find(at + "5")->worldCentre();
  const plat::Vec3 centre = popup->worldCentre();
  const float cell = std::fabs(b.x - a.x);
  ASSERT_GT(cell, 0.0f);
  EXPECT_NEAR(centre.x, (a.x + b.x) / 2, cell * 0.1f) << "over the landing";
  // In screen pixels: the board's thirds.
  const json board = d.at("layout").at("board");
  const float top = board.at(1).get<float>(), third = board.at(3).get<float>() / 3;
  const json rect = shown.at("rect");
  const float y0 = rect.at(1).get<float>(), y1 = y0 + rect.at(3).get<float>();
  const float landingY = engine->camera().worldToScreen(a).y;
  const bool upper = landingY < top + 1.5f * third;
  if (upper) {
    EXPECT_GE(y0, top) << "in the upper third";
    EXPECT_LE(y1, top + third);
  } else {
    EXPECT_GE(y0, top + 2 * third) << "in the lower third";
    EXPECT_LE(y1, top + 3 * third);
  }
  // A landing in a third of its own shows its points right there.
  if (landingY < top + third || landingY > top + 2 * third) {
    EXPECT_NEAR(centre.y, a.y, cell * 0.5f);
  }

  run("frames 20");
  popup = engine->scene().find("ScorePopup");
  ASSERT_NE(popup, nullptr) << "still shown a third of a second later";
  const float moved = std::fabs(popup->worldCentre().y - centre.y);
  if (c.reduceMotion)
    EXPECT_LT(moved, cell * 0.01f);
  else
    EXPECT_GT(moved, cell * 0.2f);

  run("frames 90");
  EXPECT_EQ(engine->scene().find("ScorePopup"), nullptr);
  EXPECT_TRUE(dump().at("popups").empty());
}

INSTANTIATE_TEST_SUITE_P(Motion, ScorePopupShown,
                         ::testing::Values(PopupCase{"MiddleRow", false, 4}, PopupCase{"MiddleRowStill", true, 4},
                                           PopupCase{"BottomRow", false, 7}, PopupCase{"TopRowStill", true, 0}));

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
