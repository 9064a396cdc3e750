// What the game keeps between runs: the dates of the first and the previous
// start, and the registry of every stored key walked on a fresh data
// directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "app/driver.h"
#include "app/game_commands.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/headless_runner.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "gameplay/game_play.h"
#include "persistence/date_time_manager.h"
#include "persistence/pref_registry.h"
#include "presentation/play_settings.h"
#include "shell/boot.h"
#include "shell/main_screen.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// Noon, local time, of that day.
plat::WallClock::TimePoint noonOf(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class StoredPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::freshTestDir("varnel-prefs");
    GamePlay::GamePlayMode = GameMode::classic;
    MainScreen::isboardFill = false;
  }
  void TearDown() override {
    stop();
    plat::WallClock::pin(std::nullopt);
    fs::remove_all(dir);
  }

  fs::path file() const { return dir / "prefs.sqlite"; }

  // A start of the game on that day; `before` runs on the store first.
  template <class F>
  void start(plat::WallClock::TimePoint day, F before) {
    plat::WallClock::pin(day);
    plat::Random::seed(3);
    engine = std::make_unique<plat::Engine>(plat::Engine::Config{720, 1280, file()});
    before(engine->prefs());
    bootGame(*engine, BootOptions{});
    runner = std::make_unique<plat::HeadlessRunner>(*engine);
    driver = std::make_unique<Driver>(*engine, Driver::Hooks{[this] { runner->frame(); }, nullptr});
    addGameCommands(*driver);
    run("frames 5");
  }
  void start(plat::WallClock::TimePoint day) {
    start(day, [](plat::PrefStore&) {});
  }
  // The end of a run as the program makes it.
  void stop() {
    if (engine) engine->prefs().save();
    driver.reset();
    runner.reset();
    engine.reset();
  }
  void run(const std::string& line) {
    Driver::Answer a = driver->execute(line);
    ASSERT_TRUE(a.ok) << line << " -> " << a.text;
  }
  // Every key in a store is one of the registry's, with its type.
  static void expectRegistered(const plat::PrefStore& store) {
    for (const std::string& key : store.keys()) {
      const PrefKey* entry = findPrefKey(key);
      ASSERT_NE(entry, nullptr) << "a key the registry does not list: " << key;
      auto v = store.value(key);
      ASSERT_TRUE(v);
      EXPECT_EQ(std::holds_alternative<std::string>(*v), entry->type == PrefType::String) << key;
    }
  }

  fs::path dir;
  std::unique_ptr<plat::Engine> engine;
  std::unique_ptr<plat::HeadlessRunner> runner;
  std::unique_ptr<Driver> driver;
};

TEST_F(StoredPrefs, DaysSinceThePreviousStart) {
  struct Case {
    const char* what;
    std::optional<std::string> previous;  // "lastOpenedDate" before the start
    plat::WallClock::TimePoint today;
    int days;
    bool logged;
  };
  const Case cases[] = {
      {"first start", std::nullopt, noonOf(2026, 12, 22), 0, false},
      {"same day", "2026-12-22", noonOf(2026, 12, 22), 0, false},
      {"three days on", "2026-12-19", noonOf(2026, 12, 22), 3, false},
      {"across the year", "2025-12-30", noonOf(2026, 1, 2), 3, false},
      {"across February of a leap year", "2028-02-27", noonOf(2028, 3, 1), 3, false},
      {"not a date", "22/12/2026", noonOf(2026, 12, 22), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::LogCapture log;
    start(c.today, [&](plat::PrefStore& p) {
      if (c.previous) p.setString("lastOpenedDate", *c.previous);
    });
    ASSERT_NE(DateTimeManager::instance(), nullptr);
    EXPECT_EQ(DateTimeManager::instance()->lastOpenedDays, c.days);
    EXPECT_EQ(log.contains("lastOpenedDate"), c.logged);
    const std::string today = plat::DateText::format(plat::WallClock::today());
    EXPECT_EQ(engine->prefs().getString("lastOpenedDate"), today);
    EXPECT_EQ(plat::PrefStore(file()).getString("lastOpenedDate"), today) << "flushed";
    stop();
    fs::remove_all(dir);
  }
}

TEST_F(StoredPrefs, FirstOpenedDateIsWrittenOnceAndTheGapCountsAcrossRuns) {
  start(noonOf(2026, 12, 20));
  EXPECT_EQ(engine->prefs().getString("firstOpenedDate"), "2026-12-20");
  stop();
  start(noonOf(2026, 12, 20));
  EXPECT_EQ(DateTimeManager::instance()->lastOpenedDays, 0);
  stop();
  start(noonOf(2026, 12, 24));
  EXPECT_EQ(DateTimeManager::instance()->lastOpenedDays, 4);
  EXPECT_EQ(engine->prefs().getString("firstOpenedDate"), "2026-12-20");
  EXPECT_EQ(engine->prefs().getString("lastOpenedDate"), "2026-12-24");
}

// A count that reached the top stays there instead of wrapping at every start.
TEST_F(StoredPrefs, LaunchCountStopsAtTheLargestCount) {
  struct Case {
    int stored, after;
  };
  for (const Case& c :
       {Case{0, 1}, Case{41, 42}, Case{std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()},
        Case{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}, Case{-5, 1}}) {
    SCOPED_TRACE(c.stored);
    start(noonOf(2026, 12, 22), [&](plat::PrefStore& prefs) { prefs.setInt("LaunchCount", c.stored); });
    EXPECT_EQ(engine->prefs().getInt("LaunchCount"), c.after);
    stop();
  }
}

TEST_F(StoredPrefs, RegistryWalkOnAFreshDataDirectory) {
  start(noonOf(2026, 12, 22));
  plat::PrefStore& prefs = engine->prefs();
  expectRegistered(prefs);
  EXPECT_EQ(prefs.getInt("LaunchCount", -1), 1);
  EXPECT_EQ(prefs.getString("firstOpenedDate"), "2026-12-22");
  EXPECT_EQ(prefs.getString("lastOpenedDate"), "2026-12-22");
  // Mode button 0 when "GameMode" is missing.
  EXPECT_EQ(GamePlay::GamePlayMode, GameMode::classic);

  // A session that touches the stored game, then every key written so far:
  // registered, and on disk already where its writer flushes.
  // A returning player: the first play is a normal game, which is stored.
  run("prefs set Classic_playedBefore 1");
  run("tap PlayButton");
  run("wait 1");
  for (int slot = 0; slot < 3; ++slot) {
    driver->execute("place " + std::to_string(slot) + " 7 " + std::to_string(3 * slot));
    run("wait 1");
  }
  run("focus lost");
  run("tap PauseButton");
  run("wait 0.6");
  // The pause panel's switches are stored keys too.
  run("tap KeyLegendButton");
  run("wait 0.6");
  run("tap ReduceMotionButton");
  run("wait 0.6");
  EXPECT_EQ(prefs.getInt(PlaySettings::kKeyLegend, -1), 0);
  EXPECT_EQ(prefs.getInt(PlaySettings::kReduceMotion, -1), 1);
  run("tap HomeButton");
  run("wait 1");
  expectRegistered(prefs);
  plat::PrefStore disk(file());
  expectRegistered(disk);
  for (const std::string& key : prefs.keys()) {
    const PrefKey* entry = findPrefKey(key);
    if (!entry || !entry->flushed) continue;
    EXPECT_EQ(disk.value(key), prefs.value(key)) << key << " is written without a flush";
  }
  EXPECT_TRUE(disk.hasKey("GameDataclassic"));
}

}  // namespace
}  // namespace varnel
