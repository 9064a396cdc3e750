// The desktop window's remembered place, its first size, where the game
// looks for its assets, and what the log prints by default.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/window_loop.h"
#include "support/test_dir.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(WindowGeometry, WrittenTextReadsBackAndDamagedTextIsRefused) {
  const WindowGeometry g{-40, 25, 1280, 720, true, false};
  EXPECT_EQ(WindowGeometry::parse(g.format()), g);
  struct Case {
    const char* text;
    bool readable;
  };
  for (const Case& c : {Case{"x=1\ny=2\nwidth=800\nheight=600\n", true},
                        Case{"width=800\nheight=600\nfuture=7\n", true},  // a key of a later version
                        Case{"", false}, Case{"width=800\n", false}, Case{"width=80\nheight=600\n", false},
                        Case{"width=800\nheight=600x\n", false}, Case{"width=800\nheight\n", false},
                        Case{"width=99999999999\nheight=600\n", false}, Case{"\x01\x02garbage", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WindowGeometry::parse(c.text).has_value(), c.readable);
  }
}

TEST(WindowGeometry, ARememberedWindowLandsOnADisplayThereIsNow) {
  const std::vector<DisplayArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* name;
    WindowGeometry wanted;
    std::vector<DisplayArea> displays;
    std::optional<WindowGeometry> placed;
  };
  const Case cases[] = {
      {"stays where it was", {100, 80, 1280, 720}, two, WindowGeometry{100, 80, 1280, 720}},
      {"stays on the second display", {2000, 100, 1000, 700}, two, WindowGeometry{2000, 100, 1000, 700}},
      {"a little off the edge comes back in",
       {1000, 500, 1280, 720},
       {{0, 0, 1920, 1080}},
       WindowGeometry{640, 360, 1280, 720}},
      {"the display it was on is gone",
       {2500, 100, 1000, 700},
       {{0, 0, 1920, 1080}},
       WindowGeometry{460, 190, 1000, 700}},
      {"larger than the display shrinks", {0, 0, 3000, 2000}, {{0, 0, 1280, 720}}, WindowGeometry{0, 0, 1280, 720}},
      {"no display", {0, 0, 800, 600}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(placeOnDisplays(c.wanted, c.displays), c.placed);
  }
}

TEST(WindowGeometry, TheFirstWindowFitsTheDisplayItOpensOn) {
  struct Case {
    int dw, dh;
    std::pair<int, int> size;
  };
  // Wide displays get a 16:9 window of at most 80 %, tall ones the 9:16 game.
  for (const Case& c : {Case{1280, 720, {1024, 576}}, Case{1920, 1080, {1536, 864}}, Case{2560, 1080, {1536, 864}},
                        Case{720, 1280, {648, 1152}}}) {
    SCOPED_TRACE(std::to_string(c.dw) + "x" + std::to_string(c.dh));
    const auto size = defaultWindowSize(c.dw, c.dh);
    EXPECT_EQ(size, c.size);
    EXPECT_LE(size.first, c.dw);
    EXPECT_LE(size.second, c.dh);
  }
}

// A binary in the build tree finds the source tree's assets through the
// build tree's "assets" link; an installed one its share folder; and
// VARNEL_ASSETS comes first, said so when it is not a folder.
TEST(AssetSearch, TheBuildTreesLinkTheInstallAndVarnelAssets) {
  const fs::path dir = varnel::testing_support::freshTestDir("varnel-assets");
  fs::create_directories(dir / "build" / "dev");
  fs::create_directories(dir / "source" / "assets");
  fs::create_directories(dir / "usr" / "games");
  fs::create_directories(dir / "usr" / "share" / "varnel" / "assets");
  fs::create_directory_symlink(dir / "source" / "assets", dir / "build" / "dev" / "assets");
  Assets::Search s;

  s.executableDir = dir / "build" / "dev";
  EXPECT_EQ(Assets::locate(s).root(), fs::weakly_canonical(dir / "source" / "assets"));
  // Installed: its own share folder.
  s.executableDir = dir / "usr" / "games";
  EXPECT_EQ(Assets::locate(s).root(), fs::weakly_canonical(dir / "usr" / "share" / "varnel" / "assets"));
  // Copied alone: nothing found, and the player is told what to do.
  s.executableDir = dir / "lonely";
  {
    LogCapture log;
    const Assets none = Assets::locate(s);
    EXPECT_FALSE(none.found());
    EXPECT_NE(none.problem().find("VARNEL_ASSETS"), std::string::npos);
    EXPECT_TRUE(log.contains("assets folder was not found"));
  }
  // VARNEL_ASSETS comes first.
  s.envValue = (dir / "source" / "assets").string();
  EXPECT_EQ(Assets::locate(s).root(), fs::weakly_canonical(dir / "source" / "assets"));
  // A wrong one is not silently replaced: the warning names both folders.
  s.envValue = (dir / "no-such-assets").string();
  s.executableDir = dir / "usr" / "games";
  {
    LogCapture log;
    EXPECT_EQ(Assets::locate(s).root(), fs::weakly_canonical(dir / "usr" / "share" / "varnel" / "assets"));
    EXPECT_TRUE(log.contains("VARNEL_ASSETS is " + s.envValue + ", which is not a folder; using the assets in " +
                             fs::weakly_canonical(dir / "usr" / "share" / "varnel" / "assets").string()));
  }
  fs::remove_all(dir);
}

TEST(LogLevels, DebugLinesReachSinksButNotStderrUnlessVerbose) {
  const fs::path dir = varnel::testing_support::freshTestDir("varnel-log");
  fs::create_directories(dir);
  const fs::path file = dir / "stderr.txt";
  LogCapture capture;
  Log::setStderr(true);
  // Sends stderr to a file while three lines are logged, puts it back and returns what was
  // written. Opening with "w" empties the file, so the second run does not contain the first one's
  // lines.
  auto stderrOf = [&](bool verbose) {
    Log::setVerbose(verbose);
    fflush(stderr);
    // A copy of the descriptor keeps the real stderr open while freopen points the stream at the
    // file.
    FILE* saved = fdopen(dup(fileno(stderr)), "w");
    // EXPECT is used because ASSERT returns without a value, which a lambda that returns a string
    // does not allow.
    EXPECT_NE(freopen(file.c_str(), "w", stderr), nullptr);
    Log::debug("a cell cleared");
    Log::info("saved");
    Log::warn("odd");
    // The lines must be in the file before stderr is switched back and the file is read.
    fflush(stderr);
    dup2(fileno(saved), fileno(stderr));
    fclose(saved);
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string quiet = stderrOf(false), loud = stderrOf(true);
  // Both settings are shared by the whole process, so they are put back to quiet for the tests
  // that follow.
  Log::setVerbose(false);
  Log::setStderr(false);
  EXPECT_EQ(quiet, "[info] saved\n[warning] odd\n");
  EXPECT_EQ(loud, "[debug] a cell cleared\n[info] saved\n[warning] odd\n");
  // The capture gets all three lines in both runs, debug included, whatever stderr is set to show.
  EXPECT_EQ(capture.lines().size(), 6u);
  fs::remove_all(dir);
}

// The window's first frame is stepped on a worker thread while the renderer
// opens on the main one: lines from both reach every sink whole, none lost.
TEST(LogLevels, LinesFromSeveralThreadsAllArriveWhole) {
  LogCapture capture;
  constexpr int kThreads = 4, kLines = 2000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Log::debug("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  {
    // Adding and removing a sink while the threads are logging must neither lose lines for the
    // first capture nor disturb the writers.
    LogCapture late;  // a sink added and removed while lines come
    Log::debug("main");
  }
  // All writers have finished before the lines are read, so the count below is final.
  for (std::thread& t : threads) t.join();
  const auto lines = capture.lines();
  // 4 threads with 2000 lines each and the one line from the main thread make 8001.
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines + 1));
  for (int t = 0; t < kThreads; ++t) {
    const std::string stem = "thread " + std::to_string(t) + " line ";
    // Lines of different threads may mix freely, but those of one thread must keep their order.
    // Comparing the whole line with the next expected number catches a lost, doubled, swapped or
    // broken line.
    int next = 0;
    for (const std::string& l : lines)
      if (l.rfind(stem, 0) == 0) {
        EXPECT_EQ(l, stem + std::to_string(next++));
      }
    EXPECT_EQ(next, kLines);
  }
}

}  // namespace
}  // namespace plat
