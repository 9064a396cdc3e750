#pragma once
// A whole game booted in-process and played through the automation driver.
// Setup may reach into the game (fill cells, choose the tray's pieces); the
// moves under test go through driver commands only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/driver.h"
#include "app/game_commands.h"
#include "app/key_commands.h"
#include "board/block.h"
#include "board/block_manager.h"
#include "board/block_tray_manager.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ui_image.h"
#include "gameplay/game_play.h"
#include "persistence/game_data_manager.h"
#include "rules/board_model.h"
#include "rules/rules.h"
#include "shell/boot.h"
#include "shell/main_screen.h"

namespace varnel::testing_support {

using nlohmann::json;

// How many times `needle` occurs in a list of strings (sounds, log lines).
inline int countOf(const json& list, std::string_view needle) {
  int n = 0;
  for (const auto& item : list)
    if (item.is_string() && item.get<std::string>().find(needle) != std::string::npos) ++n;
  return n;
}

inline std::vector<std::string> gridOf(const json& dump) { return dump.at("grid").get<std::vector<std::string>>(); }

class GameFixture : public ::testing::Test {
 protected:
  struct Boot {
    std::optional<std::string> mode;  // empty: the main screen
    std::optional<int> board = 8;     // empty: the board the main screen has
    std::uint64_t seed = 7;
    bool guided = false;                   // with a mode: the guided first game of a new player
    std::filesystem::path prefsFile = {};  // empty: preferences in memory only
    // Edits the store before the game starts; they are saved with it.
    std::function<void(plat::PrefStore&)> beforeBoot = {};
    // The run's language, as --lang gives it; empty: the stored setting.
    std::optional<std::string> lang = {};
    // A record file to watch, as --replay gives it.
    std::optional<std::string> replay = {};
  };

  void TearDown() override {
    driver.reset();
    runner.reset();
    engine.reset();
  }

  // A start of the program; with a preferences file, a second boot is the
  // next start of the game.
  void boot(const Boot& b) {
    driver.reset();
    runner.reset();
    engine.reset();
    plat::Random::seed(b.seed);
    // A game opened from the main screen keeps the last choice; start clean.
    GamePlay::GamePlayMode = GameMode::classic;
    MainScreen::isboardFill = false;
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{720, 1280, b.prefsFile});
    // A returning player: the first game of a mode would be the guided one.
    engine->prefs().setInt("Classic_playedBefore", 1);
    engine->prefs().setInt("Hex_playedBefore", 1);
    if (b.beforeBoot) {
      b.beforeBoot(engine->prefs());
      engine->prefs().save();
    }
    BootOptions options;
    options.lang = b.lang;
    options.replay = b.replay;
    if (b.mode) {
      options.play = *b.mode;
      options.board = b.board;
      options.guided = b.guided;
    }
    bootGame(*engine, options);
    runner = std::make_unique<plat::HeadlessRunner>(*engine);
    driver = std::make_unique<Driver>(*engine, Driver::Hooks{[this] { runner->frame(); }, nullptr});
    addGameCommands(*driver);
    addKeyCommands(*driver);
    // The tray deals at its first update and its pieces gather their cells
    // a frame later.
    run("frames 10");
    dump();  // forget the boot's sounds and log lines
  }
  void boot(std::string mode, int board = 8) { boot(Boot{std::move(mode), board}); }
  void bootMainScreen() { boot(Boot{}); }

  void run(const std::string& line) {
    Driver::Answer a = driver->execute(line);
    ASSERT_TRUE(a.ok) << line << " -> " << a.text;
  }
  Driver::Answer execute(const std::string& line) { return driver->execute(line); }

  json dump() {
    Driver::Answer a = driver->execute("dump");
    EXPECT_TRUE(a.ok) << a.text;
    return json::parse(a.text);
  }

  std::vector<std::string> stack() { return dump().at("stack").get<std::vector<std::string>>(); }

  // Fills a cell in the game's state, as a setup outside the moves; the
  // records, pictures and document follow.
  void fill(int row, int col, int gemId = 1) {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    ASSERT_TRUE(gp->begun());
    ASSERT_TRUE(gp->state().board.hasCell(row, col)) << "no cell " << row << "," << col;
    gp->arrange([&](GameState& st) { st.board.setGem(row, col, gemId); });
  }
  void fill(const std::vector<Cell>& cells, int gemId = 1) {
    for (Cell c : cells) fill(c.row, c.col, gemId);
  }
  // Empties a cell in the game's state.
  void empty(int row, int col) {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    ASSERT_TRUE(gp->state().board.hasCell(row, col)) << "no cell " << row << "," << col;
    gp->arrange([&](GameState& st) { st.board.clearCell(row, col); });
  }

  // A bomb put straight on a cell in the game's state, as a setup outside
  // the moves (as a resumed game brings it); the pictures follow.
  void putBomb(int row, int col, int count) {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    gp->arrange([&](GameState& st) {
      std::erase_if(st.bombs, [&](const Bomb& b) { return b.cell == Cell{row, col}; });
      st.bombs.push_back({{row, col}, count});
    });
    run("frames 1");
  }
  // The time bar, in thousandths, as the game's state holds it at its last
  // gain; a setup outside the moves. A full bar collapses the board at once.
  void setBar(int units) {
    GamePlay* gp = GamePlay::instance();
    ASSERT_NE(gp, nullptr);
    gp->arrange([&](GameState& st) {
      st.timeFill = float(units) / 1000.0f;
      st.timeIdleMs = 0;
    });
  }

  // Leaves the game through its home button (which stores it), replaces the
  // stored undo point and plays the mode again, resuming the game as an
  // earlier version stored it (the document and its undo snapshot, no
  // record, whose replay would bring its own undo point).
  void leaveAndResumeWithUndo(const std::string& undoText) {
    run("tap PauseButton");
    run("frames 30");
    run("tap HomeButton");
    run("frames 40");
    engine->prefs().setString("lastMoveData", undoText);
    engine->prefs().deleteKey("GameRecord" + modeName(GamePlay::GamePlayMode));
    run("tap PlayButton");
    run("frames 40");
  }

  // Whether a cell's picture shows a gem (a swept line's cell still does
  // until the sweep reaches it, though the state has it empty).
  bool shows(int row, int col) {
    BlockManager* board = BlockManager::instance();
    const BlockData* d = board ? board->findBlock(row, col) : nullptr;
    const plat::Image* img = d ? d->block.get() : nullptr;
    return img && !img->sprite.empty() && img->color.a > 0;
  }

  // Makes a slot hold a fresh piece of the named catalogue kind.
  void putPiece(int slot, const std::string& kind) {
    BlockTrayManager* tray = BlockTrayManager::instance();
    ASSERT_NE(tray, nullptr);
    const int index = findShapeByName(tray->blockList, kind);
    ASSERT_GE(index, 0) << "no piece kind " << kind;
    ASSERT_NE(GamePlay::instance()->dealPiece(slot, index), nullptr);
    run("frames 2");
  }

  plat::Node* pieceIn(int slot) {
    BlockTrayManager* tray = BlockTrayManager::instance();
    return tray ? BlockTrayManager::pieceIn(tray->slots().at(slot)) : nullptr;
  }
  Block* blockIn(int slot) {
    plat::Node* p = pieceIn(slot);
    return p ? p->getComponent<Block>() : nullptr;
  }
  // Gem id the piece in the slot leaves on the board.
  int gemIdIn(int slot) {
    Block* b = blockIn(slot);
    return b ? GamePlay::GetIDFromSprite(b->ObjectDetails.MyGemSprite) : -1;
  }
  // Board cells the piece in the slot covers with its anchor on (row, col).
  std::vector<Cell> cellsOf(int slot, int row, int col) {
    std::vector<Cell> out;
    if (Block* b = blockIn(slot))
      for (const auto& d : b->ObjectDetails.objectBlocksids) out.push_back({row + d.rowID, col + d.columnId});
    return out;
  }

  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<plat::HeadlessRunner> runner;
  std::unique_ptr<Driver> driver;
};

}  // namespace varnel::testing_support
