// Saves made during frames are written at once and reach the disk together:
// one sync for the saves of a quarter second, none while nothing is saved,
// and at once when the focus goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "support/test_dir.h"

using namespace plat;

namespace {

// Saves a counter at the frames it is told to.
struct Saver : Component {
  // A frame number listed twice saves twice in that frame, which is how a case asks for several
  // saves at once.
  std::vector<long> atFrames;
  void update() override {
    for (long f : atFrames)
      if (scene().frameCount() == f) {
        auto& prefs = scene().engine()->prefs();
        prefs.setInt("frame", int(f));
        prefs.save();
      }
  }
};

// Gives each test its own empty directory and an engine whose preferences live in a file there, so
// sync counts and stored values can't leak between tests.
class SaveSync : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setStderr(false);
    dir = varnel::testing_support::freshTestDir("varnel-sync");
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The engine goes first, so that its store is gone before the directory holding the file is
    // deleted.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  // The returned pointer belongs to the scene of the engine just made, so it must not be used
  // after engine.reset(). Assigning over a live engine would build the new one before destroying
  // the old, with both on one file.
  Saver* start(bool join = true) {
    Engine::Config config;
    config.prefsFile = dir / "prefs.sqlite";
    config.joinSyncs = join;
    engine = std::make_unique<Engine>(config);
    return engine->scene().createNode("saver")->addComponent<Saver>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->step(1.0 / 60);
  }
  std::uint64_t syncs() const { return engine->prefs().syncCount(); }

  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
};

TEST_F(SaveSync, SavesOfAQuarterSecondShareOneSyncAndAreReadableAtOnce) {
  struct Case {
    const char* what;
    std::vector<long> saveAt;
    bool join;
    std::uint64_t syncs;
  };
  const Case cases[] = {
      // A drop and the move's record 0.2 s later (12 frames).
      {"two saves of one move", {2, 14}, true, 1},
      {"three in one frame and one more", {5, 5, 5, 9}, true, 1},
      {"two moves a second apart", {2, 62}, true, 2},
      {"each save on its own when not joined", {2, 14}, false, 2},
      {"nothing saved", {}, true, 0},
  };
  // Each case runs 120 frames, or 2 s, which leaves the later of two moves (frame 62) ample time
  // for its own quarter second to run out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Saver* saver = start(c.join);
    saver->atFrames = c.saveAt;
    // Taken after the engine has started, so a sync made while opening the store is not counted.
    const std::uint64_t before = syncs();
    frames(120);
    EXPECT_EQ(syncs() - before, c.syncs);
    EXPECT_FALSE(engine->prefs().syncDue());
    if (!c.saveAt.empty()) {
      // A second store opened on the same file reads what was written there, not what the engine's
      // own store holds in memory.
      EXPECT_EQ(PrefStore(dir / "prefs.sqlite").getInt("frame"), int(c.saveAt.back())) << "written at once";
    }
    engine.reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
}

TEST_F(SaveSync, LosingTheFocusSyncsWhatWaits) {
  Saver* saver = start();
  saver->atFrames = {2};
  // Three frames reach the save at frame 2 but last only 0.05 s, so the quarter second has not run
  // out and the sync is still waiting.
  frames(3);
  EXPECT_TRUE(engine->prefs().syncDue());
  const std::uint64_t before = syncs();
  engine->notifyFocus(false);
  EXPECT_EQ(syncs(), before + 1);
  EXPECT_FALSE(engine->prefs().syncDue());
  // One second is longer than the joining delay, so a sync left pending after the focus went would
  // show up in the count.
  frames(60);
  EXPECT_EQ(syncs(), before + 1) << "nothing left to sync";
}

// Joining is on here too, but no frame is being stepped when save() is called, so the sync can't
// be left to a later frame.
TEST_F(SaveSync, ASaveOutsideAFrameSyncsAtOnce) {
  start();
  const std::uint64_t before = syncs();
  engine->prefs().setInt("x", 1);
  EXPECT_TRUE(engine->prefs().save());
  EXPECT_EQ(syncs(), before + 1);
  EXPECT_FALSE(engine->prefs().syncDue());
}

}  // namespace
