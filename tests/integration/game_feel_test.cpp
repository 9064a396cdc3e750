// How a game answers: the fade at its end and the game over screen's retry
// and home, the theme switch on a board in play, the sound and music
// switches of the pause panel, and line clears that break cells without
// creating objects.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui_text.h"
#include "game_fixture.h"
#include "persistence/constants.h"
#include "presentation/effect_manager.h"
#include "presentation/theme_manager.h"
#include "support/scene_count.h"

namespace varnel {
namespace {

using testing_support::countOf;
using testing_support::GameFixture;
using testing_support::gridOf;
using testing_support::json;
using Names = std::vector<std::string>;

// Compares red, green and blue with the fade's target colour within 0.0001, so rounding in a blend
// does not matter, but wants alpha to be exactly 1. A transparent cell is therefore never grey,
// even if its hidden colour is.
bool isGrey(plat::Color c) {
  const plat::Color g = ColorTransition::kTarget;
  return std::abs(c.r - g.r) < 1e-4f && std::abs(c.g - g.g) < 1e-4f && std::abs(c.b - g.b) < 1e-4f && c.a == 1;
}

class Feel : public GameFixture {
 protected:
  // Two holes in every row and column, never side by side twice: after a
  // single in (0, 0) neither a 2x2 square nor a bar of 3 fits anywhere.
  void setUpLastMove() {
    // The tray is chosen so that the Single is the last piece that fits. Dropped on (0, 0) it
    // leaves row 0 its hole at column 1 and column 0 its hole at row 7, so no line completes and
    // no room is won. The holes of a column are at most two in a run, too few for BarV3.
    putPiece(0, "Single");
    putPiece(1, "Square2");
    putPiece(2, "BarV3");
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (c != r && c != (r + 1) % 8) fill(r, c);
  }
  // The dump right after the end screen opened.
  json playToGameOver() {
    // After the drop 49 cells are filled: 64 less 16 holes plus the Single. At 0.05 s each the
    // fade takes about 2.45 s, which the wait of 4 s covers. The dump also hands over the sounds
    // and log lines gathered so far, so callers must read them from the returned value and not
    // from a second dump.
    setUpLastMove();
    run("place 0 0 0");
    run("wait 4");
    json d = dump();
    EXPECT_TRUE(d["over"].get<bool>());
    return d;
  }
  int nodeCount() { return testing_support::nodesBelow(engine->scene().root()); }
  // Counts the running copies in one effect's pool. Finished copies stay in the list inactive, and
  // empty entries are skipped, so the size of the list says nothing about how many are showing.
  int activeBreakEffects() {
    int n = 0;
    for (auto& r : EffectManager::instance()->effectDetails[1].particles)
      if (r && r->activeSelf()) ++n;
    return n;
  }
};

struct FadeCase {
  const char* name;
  int empty;  // cells left empty, their images fully transparent as after a clear
  // GoogleTest picks this up to print the parameter, so a failure shows the case's name and not
  // the raw bytes of the struct.
  friend void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }
};

class Fade : public Feel, public ::testing::WithParamInterface<FadeCase> {};

// Every visible cell turns grey once, one per 0.05 s in some order; fully
// transparent cells are passed over without a wait; the screen opens when
// the last wait is over.
TEST_P(Fade, VisitsEachVisibleCellOnceThenOpensTheScreen) {
  boot("classic", 8);
  BlockManager* board = BlockManager::instance();
  // Nothing is placed, so no line check runs and full lines stay.
  int left = GetParam().empty;
  // The counter drops only on the diagonal, and only while it is above zero. With 4 empty cells
  // the loop passes over (0, 0) to (3, 3) and fills (4, 4) onwards. Gem ids run from 1 to 6.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (!(left > 0 && c == r && left--)) fill(r, c, 1 + (r + c) % 6);
  // The empty cells look as cleared ones do: nothing of their own is shown.
  for (BlockData& d : board->BlockList)
    if (!d.isFilled) d.block->color = GamePlay::instance()->blockColor;
  const int visible = 64 - GetParam().empty;

  // The end sequence is started by hand, since no move is played that could bring it about.
  GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
  std::map<plat::Image*, long> firstGrey;
  long start = -1, opened = -1;
  // The limit of 300 frames is 5 s, well above the 3.2 s that 64 cells need, so a fade that never
  // ends fails the test and does not hang it. Each pass looks at the board before it runs a frame,
  // so the frame number noted belongs to the picture seen.
  for (int f = 0; f < 300 && opened < 0; ++f) {
    for (BlockData& d : board->BlockList) {
      plat::Image* img = d.block.get();
      // Only the first sighting is kept, because a cell that stays grey is met again in every
      // later pass.
      if (isGrey(img->color) && !firstGrey.count(img)) firstGrey[img] = engine->scene().frameCount();
    }
    if (start < 0 && !firstGrey.empty()) start = engine->scene().frameCount();
    if (dump()["over"].get<bool>()) opened = engine->scene().frameCount();
    run("frames 1");
  }
  ASSERT_GE(start, 0) << "no cell turned grey";
  ASSERT_GE(opened, 0) << "the game over screen never opened";
  EXPECT_EQ(int(firstGrey.size()), visible);
  std::vector<long> frames;
  for (auto& [img, f] : firstGrey) frames.push_back(f);
  std::sort(frames.begin(), frames.end());
  // At 60 frames a second 0.05 s is 3 frames. Two cells turning in the same frame would give a gap
  // of 0 and fail too.
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_EQ(frames[i] - frames[i - 1], 3) << "cell " << i << ": 0.05 s apart";
  // With 64 cells this expects 3.2 s, with 60 cells 3.0 s, give or take one and a half frames. A
  // wait spent on a transparent cell would add 3 frames and show up here.
  EXPECT_NEAR((opened - start) / 60.0, visible * 0.05, 1.5 / 60) << "the screen opens after the last wait";
  for (BlockData& d : board->BlockList) {
    if (!firstGrey.count(d.block.get())) {
      EXPECT_EQ(d.block->color.a, 0) << "hidden cells stay hidden";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, Fade,
                         ::testing::Values(FadeCase{"AllSixtyFourVisible", 0}, FadeCase{"FourCellsEmpty", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Feel, GameOverShowsScoreAndForgetsTheStoredGame) {
  boot("classic", 8);
  run("focus lost");  // the game is stored, as when the app goes away
  run("focus gained");
  json d = playToGameOver();
  EXPECT_EQ(d["stack"], (Names{"GamePlay", "GameOver"}));
  // The game was stored on purpose before the last move. Without that the flag could be false
  // merely because nothing had ever been saved.
  EXPECT_FALSE(d["saved"]["classic"].get<bool>()) << "a finished game cannot be resumed";
  EXPECT_GE(countOf(d["sounds"], "SFX_GameOver"), 1);
  plat::Node* over = engine->scene().find("GameOver");
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->find("Panel/txtScore")->getComponent<plat::Text>()->text, std::to_string(d["score"].get<int>()));
}

TEST_F(Feel, RetryStartsAnEmptyBoardWithANewTrayInTheSameMode) {
  boot("classic", 8);
  playToGameOver();
  run("tap RetryButton");
  run("wait 0.7");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"GamePlay"}));
  EXPECT_FALSE(d["over"].get<bool>());
  EXPECT_EQ(d["score"], 0);
  EXPECT_EQ(d["mode"], "classic");
  EXPECT_EQ(gridOf(d), (std::vector<std::string>(8, "........")));
  for (int s = 0; s < 3; ++s) EXPECT_TRUE(d["tray"][s]["drag"].get<bool>()) << "slot " << s;
  // The grid comes from the game's state and would look empty even if the pictures were still
  // grey, so the images are checked on their own.
  for (BlockData& b : BlockManager::instance()->BlockList)
    EXPECT_FALSE(isGrey(b.block->color)) << "no grey is left of the fade at " << b.rowId << "," << b.columnId;
  run("place 0 3 3");
  EXPECT_FALSE(dump()["over"].get<bool>()) << "the new game plays";
}

TEST_F(Feel, RestartDuringTheFadeLeavesTheNewGameAlone) {
  boot("classic", 8);
  setUpLastMove();
  run("place 0 0 0");
  // About 0.6 s of a 2.45 s fade has run, which leaves most cells still to turn when the restart
  // comes.
  run("wait 0.6");
  ASSERT_FALSE(dump()["over"].get<bool>()) << "the fade is still running";
  // The fade keeps the game paused; the pause button still opens the panel.
  run("tap PauseButton");
  run("wait 0.5");
  run("tap RestartButton");
  // This outlasts what was left of the old fade, so a sequence that survived the restart would
  // have opened its screen by now.
  run("wait 4");
  json d = dump();
  EXPECT_FALSE(d["over"].get<bool>()) << "the finished game's end does not reach the new one";
  EXPECT_EQ(d["stack"], (Names{"GamePlay"}));
  EXPECT_EQ(gridOf(d), (std::vector<std::string>(8, "........")));
  for (BlockData& b : BlockManager::instance()->BlockList)
    EXPECT_EQ(b.block->color.a, 0) << "no grey is left on the new board at " << b.rowId << "," << b.columnId;
}

TEST_F(Feel, HomeReturnsToTheMainScreen) {
  boot("classic", 8);
  playToGameOver();
  run("tap HomeButton");
  run("wait 0.7");
  json d = dump();
  EXPECT_EQ(d["stack"], (Names{"MainScreen"}));
  // The instance is null once the home button has done its work, so code that runs on the main
  // screen must check it before use.
  EXPECT_EQ(GamePlay::instance(), nullptr);
  EXPECT_EQ(engine->scene().find("GameOver"), nullptr);
}

TEST_F(Feel, ShareRateAndLeaderboardAnswerWithANotice) {
  boot("classic", 8);
  playToGameOver();
  // The text is looked up once and read through the same pointer after every tap. That holds only
  // while the game over screen stays open, which the stack check in the loop confirms.
  plat::Text* notice = engine->scene().find("GameOver")->find("Panel/Notice")->getComponent<plat::Text>();
  struct Case {
    const char* button;
    const char* logged;
    const char* notice;
  };
  for (Case c : {Case{"ShareButton", "Copy to clipboard: ", "Copied to clipboard"},
                 Case{"RateButton", "Open link: ", "Thank you!"},
                 Case{"LeaderboardButton", "Authentication successful", "Signed in: tap again for the leaderboard"}}) {
    // Throws away the log lines gathered so far, so that the count of 1 below belongs to this tap
    // alone.
    dump();
    run(std::string("tap ") + c.button);
    run("wait 0.3");
    json d = dump();
    EXPECT_EQ(countOf(d["log"], c.logged), 1) << c.button;
    EXPECT_EQ(d["notice"], c.notice) << c.button;
    EXPECT_GT(notice->color.a, 0.5f) << c.button << " shows its notice";
    EXPECT_EQ(d["stack"], (Names{"GamePlay", "GameOver"})) << c.button;
    run("wait 0.5");
  }
  run("wait 2.5");
  EXPECT_EQ(notice->color.a, 0) << "the notice goes away";
  EXPECT_TRUE(dump()["notice"].is_null());
}

TEST_F(Feel, ThemeChangeRecoloursEmptyCellsOnlyAndPiecesKeepTheirGems) {
  boot("classic", 8);
  fill(2, 2, 4);
  BlockManager* board = BlockManager::instance();
  std::vector<std::string> pieceGems;
  // The sprites are noted before the switch, because the tray is dealt at random and the names are
  // not known in advance.
  for (int s = 0; s < 3; ++s) pieceGems.push_back(blockIn(s)->ObjectDetails.MyGemSprite);
  EXPECT_EQ(dump()["theme"], "dark");

  run("tap PauseButton");
  run("wait 0.5");
  run("tap ThemeButton");
  json d = dump();
  EXPECT_EQ(d["theme"], "light");
  // The stored value goes against the key's name: 1 belongs to the light theme. The default of -1
  // makes a key that was never written fail the check.
  EXPECT_EQ(engine->prefs().getInt("isDarkTheme", -1), 1);
  const plat::Color light = board->ThemeColors[1];
  // Filled and empty cells follow different rules. The gem with id 4 must keep its sprite and its
  // full red, while an empty cell takes the blue of the theme's colour. Alpha is left out of the
  // comparison, as empty cells are transparent.
  for (BlockData& b : board->BlockList) {
    plat::Image* img = b.block.get();
    if (b.isFilled) {
      EXPECT_EQ(img->sprite, "GemPink");
      EXPECT_EQ(img->color.r, 1) << "a gem keeps its own colours";
    } else {
      EXPECT_FLOAT_EQ(img->color.b, light.b) << b.rowId << "," << b.columnId;
    }
  }
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(blockIn(s)->ObjectDetails.MyGemSprite, pieceGems[size_t(s)]);
    for (auto& cell : blockIn(s)->MyBlocks) EXPECT_EQ(cell->sprite, pieceGems[size_t(s)]);
  }
  EXPECT_EQ(engine->scene().find("GamePlay")->getComponent<plat::Image>()->sprite, "background_light");

  run("tap ThemeButton");
  EXPECT_EQ(dump()["theme"], "dark");
  EXPECT_FLOAT_EQ(board->findBlock(5, 5)->block->color.b, board->ThemeColors[0].b);
  EXPECT_EQ(engine->scene().find("GamePlay")->getComponent<plat::Image>()->sprite, "background_dark");
}

TEST_F(Feel, PausePanelSwitchesSilenceTheGameAndStopTheMusic) {
  boot("classic", 8);
  EXPECT_TRUE(dump()["music"].get<bool>());
  run("tap PauseButton");
  run("wait 0.5");
  // Drops the sounds made while the panel opened, so the click counted below can only come from
  // the two taps that follow.
  dump();
  run("tap SoundButton");
  run("tap MusicButton");
  json d = dump();
  EXPECT_EQ(countOf(d["sounds"], "SFX_ButtonClick"), 1) << "the tap that turns sound off is heard, then nothing";
  EXPECT_FALSE(d["music"].get<bool>());
  // As with the theme, the stored 1 means the opposite of what the key says: here both switches
  // are off.
  EXPECT_EQ(engine->prefs().getInt("isSoundEnabled", -1), 1);
  EXPECT_EQ(engine->prefs().getInt("isMusicEnabled", -1), 1);
  run("tap ContinueButton");
  run("wait 0.5");
  run("place 0 3 3");
  run("wait 0.5");
  EXPECT_TRUE(dump()["sounds"].empty());
  run("tap PauseButton");
  run("wait 0.5");
  run("tap MusicButton");
  EXPECT_TRUE(dump()["music"].get<bool>());
}

TEST_F(Feel, ClearingALineBreaksEachCellWithoutCreatingObjects) {
  boot("classic", 8);
  putPiece(0, "Single");
  for (int c = 1; c < 8; ++c) fill(4, c, 2);
  run("frames 1");
  // Press, drag and drop: the piece leaves its slot the frame it lands and
  // only glides onto its cell before it goes.
  run("place 0 4 0");
  const plat::Node* settling = engine->scene().find("Settling");
  ASSERT_NE(settling, nullptr);
  EXPECT_EQ(dump().at("tray").at(0), nullptr);
  // The piece still gliding is a passing object, so it is taken out of the count together with its
  // children. The extra 1 is the node itself, which nodesBelow leaves out.
  const int before = nodeCount() - 1 - testing_support::nodesBelow(settling);
  EXPECT_EQ(activeBreakEffects(), 1) << "the first cell breaks in the frame of the drop";
  run("frames 12");
  EXPECT_EQ(gridOf(dump())[4], "........");
  // All 8 effects are active together, so a copy outlives the sweep and the pool must lend at
  // least 8 at once.
  EXPECT_EQ(activeBreakEffects(), 8);
  EXPECT_EQ(engine->scene().find("Settling"), nullptr) << "gone once it has settled";
  EXPECT_EQ(nodeCount(), before) << "the clear made no objects";
  run("wait 1.2");
  EXPECT_EQ(activeBreakEffects(), 0) << "every copy went back to the pool";
}

}  // namespace
}  // namespace varnel
