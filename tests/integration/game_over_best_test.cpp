// "New best!" on the game over screen: shown in the score label's place only
// when the finished game passed a best stored before it.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "gameplay/game_play.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

struct BestCase {
  const char* name;
  int storedBest;
  bool newBest;
  friend void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }
};

class NewBestOnGameOver : public GameFixture, public ::testing::WithParamInterface<BestCase> {};

TEST_P(NewBestOnGameOver, ShowsOnlyWhenTheStoredBestWasBeaten) {
  const BestCase& c = GetParam();
  boot(Boot{"classic", 8, 7, false, {}, [&](plat::PrefStore& p) { p.setInt("bestscoreclassic", c.storedBest); }});
  putPiece(0, "BarH2");
  run("place 0 4 4");  // two points
  run("wait 1");
  GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
  run("wait 4");
  if (dump()["second_chance"]["open"].get<bool>()) {
    run("tap NoThanksButton");
    run("wait 2");
  }
  ASSERT_TRUE(dump()["over"].get<bool>());

  plat::Node* panel = engine->scene().find("GameOver")->findChild("Panel");
  ASSERT_NE(panel, nullptr);
  plat::Node* words = panel->findChild("NewBest");
  plat::Node* label = panel->findChild("ScoreLabel");
  ASSERT_NE(words, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(words->activeInHierarchy(), c.newBest);
  EXPECT_EQ(label->activeInHierarchy(), !c.newBest) << "one of the two in the same place";
  if (c.newBest) {
    EXPECT_FLOAT_EQ(words->localScale().x, 1.0f) << "the pop has settled";
  }
}

INSTANTIATE_TEST_SUITE_P(Bests, NewBestOnGameOver,
                         ::testing::Values(BestCase{"Beaten", 1, true}, BestCase{"NotReached", 100, false},
                                           BestCase{"EqualledOnly", 2, false}, BestCase{"FirstGame", 0, false}));

}  // namespace
}  // namespace varnel
