// The settings and statistics screens, opened from the main screen and
// pressed as a player would; the statistics after a few finished games.
#include <gtest/gtest.h>

#include "board/block_manager.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "game_fixture.h"
#include "persistence/game_stats.h"
#include "presentation/play_settings.h"
#include "shell/settings_screens.h"

namespace varnel {
namespace {

using testing_support::GameFixture;
using testing_support::json;
using Names = std::vector<std::string>;

// Drives the settings and statistics screens with scripted taps, waits and key presses, then
// compares what the game dumps, what the preference store holds and what the scene's nodes look
// like. A test boots first, either to the main screen or straight onto a board, and the helpers
// then act on that running engine. Switches are followed from the tap to the stored preference and
// on to the drawn knob, cell or panel. Statistics are followed from finished games, ended through
// endGame(), to the figures and bars of the page. The helpers that read that page need it to be
// open.
class SettingsScreens : public GameFixture {
 protected:
  // The pause after the tap outlasts the input gate's lock, so a tap that follows directly is not
  // swallowed.
  void tapGated(const std::string& name) {
    run("tap " + name);
    run("wait 0.6");
  }
  // Looks the screen up afresh at each call, so no reference outlives a closed screen. The
  // statistics screen must be open: the expectation records a missing node but does not stop the
  // dereference below it.
  StatisticsScreen& stats() {
    plat::Node* n = engine->scene().find("Statistics");
    EXPECT_NE(n, nullptr);
    return *n->getComponent<StatisticsScreen>();
  }
  // The order is the screen's own: games played, best score, average score, lines cleared, longest
  // streak of clearing drops.
  std::vector<std::string> shownValues() {
    std::vector<std::string> out;
    for (auto& v : stats().values) out.push_back(v->text.str());
    return out;
  }
  // Bars without a game stay in the list but are inactive, so the active ones are counted, not the
  // list's size.
  int barsShown() {
    int n = 0;
    for (auto& b : stats().bars) n += b->activeSelf();
    return n;
  }
  // Plays the game over sequence without filling the board, declining a second chance if one is
  // offered. The assertion at the end leaves only this helper; the calling test runs on after a
  // failure.
  void endGame() {
    GamePlay::instance()->startSequence(GamePlay::instance()->LoadGameOver());
    run("wait 4");
    if (dump()["second_chance"]["open"].get<bool>()) tapGated("NoThanksButton");
    ASSERT_TRUE(dump()["over"].get<bool>());
  }
};

TEST_F(SettingsScreens, SettingsOpenFromTheMainScreenAndEachSwitchActs) {
  bootMainScreen();
  tapGated("SettingsButton");
  EXPECT_EQ(stack(), (Names{"MainScreen", "Settings"}));
  // Each play switch is a row: its name, and a drawn switch whose knob and
  // track show the state; all three read alike.
  const auto row = [&](const char* name) {
    plat::Node* n = engine->scene().find("Settings")->find(std::string("Panel/") + name);
    return n ? n->getComponent<SettingSwitch>() : nullptr;
  };
  // The knob's offset is signed: below zero it sits left of the anchor, above zero right of it.
  const auto knobX = [](const SettingSwitch* sw) { return sw->knob->anchoredPosition().x; };
  const auto trackColor = [](const SettingSwitch* sw) { return sw->track->getComponent<plat::Image>()->color; };
  SettingSwitch* motion = row("ReduceMotionButton");
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->text->text, "Reduce motion");
  EXPECT_FALSE(motion->isOn());
  EXPECT_LT(knobX(motion), 0) << "off: the knob to the left";
  EXPECT_EQ(trackColor(motion), SettingSwitch::kOffColor);
  for (const char* name : {"HighContrastButton", "LargeGemsButton"}) {
    SettingSwitch* other = row(name);
    ASSERT_NE(other, nullptr) << name;
    EXPECT_FLOAT_EQ(other->text->fontSize, motion->text->fontSize) << name;
    EXPECT_FLOAT_EQ(knobX(other), knobX(motion)) << name;
  }

  tapGated("ReduceMotionButton");
  EXPECT_EQ(engine->prefs().getInt("ReduceMotion", 0), 1);
  EXPECT_TRUE(motion->isOn());
  EXPECT_GT(knobX(motion), 0) << "on: the knob to the right";
  EXPECT_EQ(trackColor(motion), SettingSwitch::kOnColor);
  EXPECT_EQ(motion->text->text, "Reduce motion") << "the state is drawn, not written";
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges()) << "kept at once";

  // Theme and music are compared with their values before the taps, so the test does not depend on
  // which state the game starts in.
  const json before = dump();
  tapGated("ThemeButton");
  tapGated("MusicButton");
  const json after = dump();
  EXPECT_NE(after["theme"], before["theme"]);
  EXPECT_NE(after["music"], before["music"]);

  tapGated("StatisticsButton");
  EXPECT_EQ(stack(), (Names{"MainScreen", "Settings", "Statistics"}));
  // The back key takes off only the top screen, leaving the settings open for the close button to
  // be tried next.
  run("key back");
  run("wait 0.8");
  EXPECT_EQ(stack(), (Names{"MainScreen", "Settings"}));
  tapGated("CloseButton");
  run("wait 0.3");
  EXPECT_EQ(stack(), (Names{"MainScreen"}));
}

// The look switches are tapped on the settings screen, kept, and shown by the
// game's cells: outlined slots and smaller cells with high contrast, bigger
// filled cells with large gems; switching back restores the theme's colour.
TEST_F(SettingsScreens, LookSwitchesAreKeptAndShownByTheCells) {
  bootMainScreen();
  tapGated("SettingsButton");
  for (const char* name : {"HighContrastButton", "LargeGemsButton"}) tapGated(name);
  EXPECT_EQ(engine->prefs().getInt("HighContrast", 0), 1);
  EXPECT_EQ(engine->prefs().getInt("LargeGems", 0), 1);
  EXPECT_FALSE(engine->prefs().hasUnsavedChanges()) << "kept at once";
  EXPECT_TRUE(
      engine->scene().find("Settings")->find("Panel/HighContrastButton")->getComponent<SettingSwitch>()->isOn());
  tapGated("CloseButton");
  tapGated("PlayButton");
  run("wait 0.5");
  ASSERT_TRUE(GamePlay::instance() && GamePlay::instance()->begun());
  // One filled cell is enough to tell the two scales apart: Block_3_3 gets a gem, while Block_0_0
  // stays empty.
  fill(3, 3);
  run("frames 2");
  plat::Node* board = GamePlay::instance()->board_8.get();
  ASSERT_NE(board, nullptr);
  // Outline and slot colours depend on the theme, so the expected ones are chosen by the theme in
  // use.
  const bool dark = dump()["theme"] == "dark";
  auto scaleOf = [&](const char* cell) { return board->findChild(cell)->localScale().x; };
  auto slotColor = [&] { return board->findChild("Slot_0_0")->getComponent<plat::Image>()->color; };
  // The two looks multiply on a filled cell: contrast shrinks the cell and large gems enlarge the
  // result.
  EXPECT_FLOAT_EQ(scaleOf("Block_3_3"), CellLook::kContrastScale * CellLook::kLargeGemScale);
  EXPECT_FLOAT_EQ(scaleOf("Block_0_0"), CellLook::kContrastScale) << "an empty cell has no emblem to grow";
  EXPECT_EQ(slotColor(), CellLook::outlineColor(dark));
  // The tray's gems sit in slots of their own, outlined as the board's are.
  auto expectTraySlots = [&](plat::Color color, float gemScale) {
    int cells = 0;
    for (int slot = 0; slot < 3; ++slot) {
      plat::Node* container = pieceIn(slot) ? pieceIn(slot)->findChild("blocksContainer") : nullptr;
      ASSERT_NE(container, nullptr) << "slot " << slot;
      // Gems and their slots are children of the same container, so the child count exceeds the
      // number of gems. A piece of three cells has at least six children: k from 0 to 2 finds
      // gems, and the higher indices find none and are skipped.
      for (std::size_t k = 0; k < container->childCount(); ++k) {
        plat::Node* gem = container->findChild("block_" + std::to_string(k));
        if (!gem) continue;
        ++cells;
        plat::Node* behind = container->findChild("slot_" + std::to_string(k));
        ASSERT_NE(behind, nullptr) << "no slot behind cell " << k << " of slot " << slot;
        EXPECT_LT(behind->siblingIndex(), gem->siblingIndex()) << "drawn behind its gem";
        const plat::Image* look = behind->getComponent<plat::Image>();
        EXPECT_EQ(look->sprite, "cell") << "a gem's sprite is not its slot's";
        EXPECT_EQ(look->color, color);
        EXPECT_EQ(behind->rectSize(), gem->rectSize());
        EXPECT_FLOAT_EQ(behind->localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(gem->localScale().x, gemScale);
      }
    }
    // Without this, a tray in which no gem was found would pass with nothing checked.
    EXPECT_GT(cells, 0);
  };
  expectTraySlots(CellLook::outlineColor(dark), CellLook::kContrastScale * CellLook::kLargeGemScale);

  // The preference is changed directly, with no settings screen open; the cells must follow it
  // within a frame.
  engine->prefs().setInt("HighContrast", 0);
  run("frames 1");
  EXPECT_FLOAT_EQ(scaleOf("Block_3_3"), CellLook::kLargeGemScale);
  EXPECT_FLOAT_EQ(scaleOf("Block_0_0"), 1.0f);
  EXPECT_EQ(slotColor(), BlockManager::kThemeColors[dark ? 0 : 1]);
  // Without high contrast the tray's slots are still there, but fully transparent, and the gems
  // keep only the large gem scale.
  expectTraySlots(plat::Color::clear(), CellLook::kLargeGemScale);
}

// With reduce motion a dialog's panel does not slide in: it is in place on
// its first frame.
TEST_F(SettingsScreens, ReduceMotionKeepsDialogsStill) {
  // The pass without reduce motion is the control: it shows that the panel really is off its place
  // on the first frame when it slides.
  for (bool reduce : {false, true}) {
    SCOPED_TRACE(reduce ? "reduced" : "moving");
    bootMainScreen();
    engine->prefs().setInt("ReduceMotion", reduce ? 1 : 0);
    // A plain tap, because the wait in tapGated() would run past the first frame, where the two
    // passes differ.
    run("tap SettingsButton");
    run("frames 1");
    plat::Node* panel = engine->scene().find("Settings")->findChild("Panel");
    ASSERT_NE(panel, nullptr);
    // Compares two truths: with reduce motion x must be exactly 0, without it x must be anything
    // else.
    EXPECT_EQ(panel->localPosition().x == 0.0f, reduce) << panel->localPosition().x;
    // Ends this pass so that the next boots a new game. The framework tears down once more after
    // the last pass, so a repeated teardown has to be harmless.
    TearDown();
  }
}

TEST_F(SettingsScreens, StatisticsCountFinishedGamesPerModeAndBoard) {
  boot("classic", 8);
  // Rows 4 to 7 full but their first cells; the statistics count the moves
  // played from this position on.
  for (int r = 4; r < 8; ++r)
    for (int c = 1; c < 8; ++c) fill(r, c, 2);
  // The pieces match the gaps in column 0: one Single closes row 7, the other row 6, and the
  // two-cell bar closes rows 4 and 5 together. That makes 1 + 1 + 2 = 4 lines in three drops.
  putPiece(0, "Single");
  putPiece(1, "Single");
  putPiece(2, "BarV2");
  for (const char* drop : {"place 0 7 0", "place 1 6 0", "place 2 4 0"}) {  // three clearing drops in a row, four lines
    run(drop);
    run("wait 1");
  }
  ASSERT_EQ(dump()["grid"][4], "........");
  // A drop that clears nothing ends the streak.
  {
    GamePlay* gp = GamePlay::instance();
    const Shape* shape = shapeIn(gp->setup(), gp->state(), 0);
    ASSERT_NE(shape, nullptr);
    // The tray was used up and dealt again, so the shape in slot 0 is not known beforehand. Its
    // lowest fitting anchor is taken and split into row and column, the index being row * kStride
    // + column.
    const int at = fitAnchors(gp->state().board, *shape).lowest();
    run("place 0 " + std::to_string(at / GridBits::kStride) + " " + std::to_string(at % GridBits::kStride));
    run("wait 1");
  }
  const int first = dump()["score"].get<int>();
  endGame();
  tapGated("RetryButton");
  run("wait 0.5");
  putPiece(0, "Single");
  run("place 0 3 3");
  run("wait 1");
  const int second = dump()["score"].get<int>();
  // The expected average below relies on this 1: with a first score of 100 it is (100 + 1) / 2,
  // which is 50 in whole numbers.
  ASSERT_EQ(second, 1);
  endGame();
  tapGated("HomeButton");
  run("wait 0.5");
  ASSERT_EQ(stack(), (Names{"MainScreen"}));

  tapGated("SettingsButton");
  tapGated("StatisticsButton");
  EXPECT_EQ(stats().txtPage->text, "Classic 8x8") << "opens on the selected mode and board";
  EXPECT_EQ(shownValues(),
            (std::vector<std::string>{"2", std::to_string(first), std::to_string((first + 1) / 2), "4", "3"}));
  EXPECT_EQ(barsShown(), 2);
  EXPECT_FALSE(stats().txtEmpty->node().activeSelf());
  // Bars run in the order of play: the first game, with the higher score, is bar 0 and the
  // single-point game bar 1.
  const float tall = stats().bars[0]->rectSize().y, small = stats().bars[1]->rectSize().y;
  EXPECT_FLOAT_EQ(tall, StatisticsScreen::kChartHeight) << "the best recent game fills the chart";
  EXPECT_LT(small, tall);

  tapGated("NextButton");
  EXPECT_EQ(stats().txtPage->text, "Classic 10x10");
  EXPECT_EQ(shownValues(), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
  EXPECT_EQ(barsShown(), 0);
  EXPECT_TRUE(stats().txtEmpty->node().activeSelf());
  // The first tap returns to Classic 8x8, the first page; the second goes past it to the last.
  tapGated("PreviousButton");
  tapGated("PreviousButton");
  EXPECT_EQ(stats().txtPage->text, "Hexa") << "the pages wrap";
}

TEST_F(SettingsScreens, DamagedStatisticsAreLoggedShownAsNoneAndKeptAside) {
  bootMainScreen();
  engine->prefs().setString("Stats_classic_8", "3,x,,");
  tapGated("SettingsButton");
  tapGated("StatisticsButton");
  const json d = dump();
  EXPECT_EQ(testing_support::countOf(d["log"], "Stored statistics Stats_classic_8 cannot be read"), 1) << d["log"];
  EXPECT_EQ(shownValues()[0], "0");
  // Recording a game is what would replace the unreadable text, so the old value must be found
  // under the "_damaged" key afterwards.
  recordGame(engine->prefs(), GameMode::classic, false, 12, 1, 1);
  EXPECT_EQ(engine->prefs().getString("Stats_classic_8_damaged"), "3,x,,") << "not silently overwritten";
  // The count starts from nothing: the 3 at the head of the damaged text is not carried over.
  EXPECT_EQ(readStats(engine->prefs(), GameMode::classic, false).played, 1);
}

}  // namespace
}  // namespace varnel
