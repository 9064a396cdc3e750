// A stored score just inside the accepted range plays on: every addition
// (the piece's points, the lines', the count-up on the screen) stops at the
// top of the range instead of wrapping. The sanitizer build turns a wrap
// into a failure.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui_text.h"
#include "game_fixture.h"
#include "persistence/game_doc.h"
#include "rules/game_state.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::gridOf;

class ScoreRange : public GameFixture {
 protected:
  // A classic game stored with `score` and row 7 full but for its last cell.
  static std::string storedGame(int score) {
    plat::XmlDocument doc = gamedoc::fresh();
    gamedoc::fixed(doc, "currentScore").setAttribute("score", std::to_string(score));
    gamedoc::fixed(doc, "currentMode").setAttribute("modeId", "0");
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) gamedoc::writeCell(doc, r, c, r == 7 && c < 7 ? 1 : 0);
    return doc.toText();
  }
};

TEST_F(ScoreRange, AScoreNearTheTopPlaysOnAndStopsAtTheTop) {
  constexpr int kStored = 2147483600;
  boot(Boot{"classic", 8, 7, false, {}, [](plat::PrefStore& prefs) {
              prefs.setString("GameDataclassic", storedGame(kStored));
            }});
  ASSERT_EQ(dump().at("score").get<int>(), kStored) << "the stored game resumes";
  ASSERT_EQ(gridOf(dump())[7], "1111111.");

  // A single cell closes the row: 1 point for the piece, 10 for the line.
  putPiece(0, "Single");
  run("place 0 7 7");
  run("wait 2");
  EXPECT_EQ(dump().at("score").get<int>(), kStored + 11);

  // Then pieces (anchored on their middle cell) until the score is at the top, counted up on the screen each time.
  for (int i = 0; i < 4; ++i) {
    putPiece(0, "BarH5");
    run("place 0 " + std::to_string(i) + " 2");
    run("wait 2");
  }
  putPiece(0, "BarH5");
  run("place 0 4 2");
  run("wait 2");
  EXPECT_EQ(dump().at("score").get<int>(), kStored + 11 + 25);
  // Lines on top of that: the score stays at the top of the range.
  for (int r = 0; r < 5; ++r) {
    putPiece(0, "BarH3");
    run("place 0 " + std::to_string(r) + " 6");
    run("wait 2");
  }
  const auto d = dump();
  EXPECT_EQ(d.at("score").get<int>(), kMaxScore);
  GamePlay* gp = GamePlay::instance();
  ASSERT_NE(gp, nullptr);
  ASSERT_NE(gp->txtScore.get(), nullptr);
  EXPECT_EQ(gp->txtScore.get()->text, std::to_string(kMaxScore)) << "the count-up ends on the score";
}

}  // namespace
}  // namespace varnel
