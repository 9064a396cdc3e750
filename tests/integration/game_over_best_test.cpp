// "New best!" on the game over screen: shown in the score label's place only
// when the finished game passed a best stored before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/log.h"
#include "game_fixture.h"
#include "gameplay/game_play.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

using testing_support::GameFixture;

// A game fixture that can end its game as the fit test does, saying no to
// a second chance.
class EndingFixture : public GameFixture {
 protected:
  void endTheGame() {
    GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
    run("wait 4");
    if (dump()["second_chance"]["open"].get<bool>()) {
      run("tap NoThanksButton");
      run("wait 2");
    }
    ASSERT_TRUE(dump()["over"].get<bool>());
  }
};

struct BestCase {
  const char* name;
  int storedBest;
  bool newBest;
  friend void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }
};

class NewBestOnGameOver : public EndingFixture, public ::testing::WithParamInterface<BestCase> {};

TEST_P(NewBestOnGameOver, ShowsOnlyWhenTheStoredBestWasBeaten) {
  const BestCase& c = GetParam();
  boot(Boot{"classic", 8, 7, false, {}, [&](plat::PrefStore& p) { p.setInt("bestscoreclassic", c.storedBest); }});
  putPiece(0, "BarH2");
  run("place 0 4 4");  // two points
  run("wait 1");
  ASSERT_NO_FATAL_FAILURE(endTheGame());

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

// ---- A resumed game -------------------------------------------------------------

// The game is stored after its first drop, the program starts again on the
// same data folder and the resumed game plays on to its end.
struct ResumeCase {
  const char* name;
  int storedBest;
  int dropsAfterResume;  // two points each
  // Done to the stored game's "bestBefore" between the runs: "" leaves it,
  // "remove" drops it (an older build's save), anything else replaces it.
  const char* edit;
  bool newBest;
  bool logged;  // the missing or unreadable value is said in the log
  friend void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }
};

class NewBestAfterResume : public EndingFixture, public ::testing::WithParamInterface<ResumeCase> {
 protected:
  void TearDown() override {
    GameFixture::TearDown();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_P(NewBestAfterResume, KnowsTheBestTheGameBeganWith) {
  const ResumeCase& c = GetParam();
  dir = testing_support::freshTestDir("varnel-best-resume");
  std::filesystem::create_directories(dir);
  const std::filesystem::path prefs = dir / "prefs.sqlite";
  boot(Boot{"classic", 8, 7, false, prefs, [&](plat::PrefStore& p) { p.setInt("bestscoreclassic", c.storedBest); }});
  putPiece(0, "BarH2");
  run("place 0 4 4");
  run("wait 1");
  ASSERT_EQ(dump()["score"].get<int>(), 2);

  std::vector<std::string> lines;
  const int sink = plat::Log::addSink([&](plat::LogLevel, const std::string& line) { lines.push_back(line); });
  boot(Boot{"classic", 8, 7, false, prefs, [&](plat::PrefStore& p) {
              const std::string key = "GameDataclassic";
              std::string doc = p.getString(key);
              ASSERT_NE(doc.find("bestBefore=\"" + std::to_string(c.storedBest) + "\""), std::string::npos)
                  << "stored beside the score: " << doc;
              const std::string edit = c.edit;
              if (edit == "remove")
                doc = std::regex_replace(doc, std::regex(" bestBefore=\"[^\"]*\""), "");
              else if (!edit.empty())
                doc = std::regex_replace(doc, std::regex("bestBefore=\"[^\"]*\""), "bestBefore=\"" + edit + "\"");
              p.setString(key, doc);
            }});
  plat::Log::removeSink(sink);
  ASSERT_EQ(dump()["score"].get<int>(), 2) << "the game resumed";
  int logged = 0;
  for (const std::string& line : lines) logged += line.find("best before it") != std::string::npos;
  EXPECT_EQ(logged, c.logged ? 1 : 0);

  const int rows[] = {0, 2, 6};
  for (int i = 0; i < c.dropsAfterResume; ++i) {
    putPiece(0, "BarH2");
    run("place 0 " + std::to_string(rows[i]) + " 0");
    run("wait 1");
  }
  ASSERT_NO_FATAL_FAILURE(endTheGame());
  plat::Node* words = engine->scene().find("GameOver")->findChild("Panel")->findChild("NewBest");
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->activeInHierarchy(), c.newBest);
  EXPECT_EQ(engine->prefs().getString("GameDataclassic"), "") << "the stored game, and its best, went with the end";
}

INSTANTIATE_TEST_SUITE_P(Resumes, NewBestAfterResume,
                         ::testing::Values(ResumeCase{"PassedBeforeTheSave", 1, 0, "", true, false},
                                           ResumeCase{"NotPassed", 100, 1, "", false, false},
                                           ResumeCase{"PassedAfterTheResume", 3, 1, "", true, false},
                                           // Without the value the best now is taken: only passing it counts.
                                           ResumeCase{"OlderSave", 1, 0, "remove", false, true},
                                           ResumeCase{"OlderSavePassedAfter", 1, 1, "remove", true, true},
                                           ResumeCase{"Unreadable", 1, 0, "x7", false, true},
                                           ResumeCase{"Negative", 1, 0, "-3", false, true}));

}  // namespace
}  // namespace varnel
