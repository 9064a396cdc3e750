// A restart from the pause panel while the last move is still being resolved:
// nothing of the finished game's move reaches the new one.
#include <gtest/gtest.h>

#include "engine/ui_text.h"
#include "game_fixture.h"
#include "persistence/game_doc.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;

struct RestartCase {
  const char* name;
  std::vector<Cell> filled;  // before the drop
  Cell drop;                 // a single goes here
  int framesBeforePause;     // after the drop
  friend void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }
};

class RestartMidMove : public GameFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartMidMove, TheNewGameStartsFromNothing) {
  const RestartCase& c = GetParam();
  boot("classic", 8);
  putPiece(0, "Single");
  fill(c.filled);
  run("place 0 " + std::to_string(c.drop.row) + " " + std::to_string(c.drop.col));
  run("frames " + std::to_string(c.framesBeforePause));
  run("tap PauseButton");
  run("tap RestartButton");
  run("wait 2");

  const json d = dump();
  EXPECT_EQ(d["score"], 0);
  EXPECT_EQ(GamePlay::instance()->txtScore->text, "0");
  EXPECT_EQ(gridOf(d), std::vector<std::string>(8, "........"));
  int pieces = 0;
  for (const auto& slot : d["tray"]) pieces += slot.is_null() ? 0 : 1;
  EXPECT_EQ(pieces, 3) << "the new game's tray is dealt";
  GameDataManager* data = GameDataManager::instance();
  EXPECT_EQ(gamedoc::fixed(data->GameDoc, "currentScore").attribute("score"), "0");
  // No move of the new game has been recorded yet: the latest snapshot is
  // its opening position, with nothing of the old game in it.
  auto opening = plat::XmlDocument::parse(data->currentMoveData);
  ASSERT_TRUE(opening.ok) << data->currentMoveData;
  EXPECT_EQ(gamedoc::fixed(opening.document, "currentScore").attribute("score"), "0");
  for (plat::XmlElement e : opening.document.root().children("block"))
    EXPECT_EQ(e.firstChild("image").attribute("id"), "0") << e.attribute("row") << "," << e.attribute("col");
  for (int s = 0; s < 3; ++s)
    EXPECT_EQ(gamedoc::trayName(opening.document, s), d["tray"][s]["name"].get<std::string>()) << "slot " << s;
  EXPECT_EQ(data->lastMoveData, "");
}

std::vector<Cell> rowWithout(int row, int hole) {
  std::vector<Cell> v;
  for (int c = 0; c < 8; ++c)
    if (c != hole) v.push_back({row, c});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Cases, RestartMidMove,
                         ::testing::Values(
                             // The row takes 8 frames to clear; its 10 points come after that.
                             RestartCase{"DuringALineClear", rowWithout(3, 5), {3, 5}, 1},
                             // The move is recorded 0.2 s after the drop.
                             RestartCase{"BeforeTheMoveIsRecorded", {}, {0, 0}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
