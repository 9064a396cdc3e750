// The desktop's places for the game's files, with the real program in a
// window: the window settings in the state folder (taken over once from
// where they were before), and the message for a game that cannot start
// drawn in a window of its own when no message box can be shown.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "engine/error_window.h"
#include "support/test_dir.h"

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class F>
bool eventually(F done, std::chrono::seconds deadline = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class DesktopFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "xdotool missing";
    dir = varnel::testing_support::freshTestDir("varnel-desktop-files");
    for (const char* d : {"home", "data", "state", "cache"}) fs::create_directories(dir / d);
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The game in a window with the desktop's folders of this test (no
  // --data-dir: the places a player's game uses).
  void start() {
    std::error_code ec;
    fs::remove(dir / "stderr.txt", ec);  // the last run's would tell of a window not made yet
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("HOME", (dir / "home").c_str(), 1);
      setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
      setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
      setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      FILE* err = freopen((dir / "stderr.txt").c_str(), "w", stderr);
      (void)err;
      execl(VARNEL_BINARY, VARNEL_BINARY, "--seed", "3", static_cast<char*>(nullptr));
      _exit(127);
    }
    // The window's own line ("Window 500x700 ..."), not the settings' ones.
    ASSERT_TRUE(eventually([&] {
      const std::string log = readAll(dir / "stderr.txt");
      for (size_t at = log.find("[info] Window "); at != std::string::npos; at = log.find("[info] Window ", at + 1))
        if (std::isdigit(static_cast<unsigned char>(log[at + 14]))) return true;
      return false;
    })) << readAll(dir / "stderr.txt");
  }
  bool stop() {
    kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    eventually([&] { return (done = waitpid(pid, &status, WNOHANG)) != 0; });
    pid = -1;
    return done != 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  fs::path dir;
  pid_t pid = -1;
};

TEST_F(DesktopFiles, WindowSettingsLiveInTheStateFolderAndAreTakenOverOnce) {
  const fs::path old = dir / "data" / "varnel" / "window.conf";
  const fs::path kept = dir / "state" / "varnel" / "window.conf";
  fs::create_directories(old.parent_path());
  std::ofstream(old) << "x=40\ny=50\nwidth=500\nheight=700\nmaximized=0\nfullscreen=0\n";
  start();
  EXPECT_NE(readAll(dir / "stderr.txt").find("Window 500x700, as it was last time"), std::string::npos)
      << readAll(dir / "stderr.txt");
  EXPECT_FALSE(fs::exists(old)) << "read from the old place once";
  EXPECT_NE(readAll(kept).find("width=500\nheight=700"), std::string::npos) << readAll(kept);
  ASSERT_TRUE(stop());
  EXPECT_NE(readAll(kept).find("width=500\nheight=700"), std::string::npos) << readAll(kept);
  EXPECT_FALSE(fs::exists(old));
  // The next start reads the state folder's.
  std::ofstream(kept, std::ios::trunc) << "x=40\ny=50\nwidth=420\nheight=600\nmaximized=0\nfullscreen=0\n";
  start();
  EXPECT_NE(readAll(dir / "stderr.txt").find("Window 420x600, as it was last time"), std::string::npos)
      << readAll(dir / "stderr.txt");
  ASSERT_TRUE(stop());
}

// What keeps the game from starting is drawn in a window of its own: its
// title and its words in the system font, until the player closes it.
TEST_F(DesktopFiles, TheMessageOfAGameThatCannotStartIsDrawnInAWindow) {
  const std::string text = "The game's assets folder was not found. Reinstall the game, or set VARNEL_ASSETS.";
  plat::ErrorWindowOptions options;
  SDL_Surface* picture = plat::errorPicture("Varnel cannot start", text, options);
  ASSERT_NE(picture, nullptr) << "no font at " << options.fontFile;
  // Light text on the dark background: a good share of the pixels are lit.
  int lit = 0;
  SDL_LockSurface(picture);
  for (int y = 0; y < picture->h; ++y)
    for (int x = 0; x < picture->w; ++x) {
      Uint8 r, g, b;
      SDL_GetRGB(static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x], picture->format, &r, &g, &b);
      lit += r + g + b > 400;
    }
  SDL_UnlockSurface(picture);
  SDL_FreeSurface(picture);
  EXPECT_GT(lit, 1500) << "no text drawn";

  // The window shows while it is open and goes when closed.
  std::string seen;
  std::thread look([&] {
    eventually(
        [&] { return !(seen = run("xdotool search --name '^Varnel cannot start$' 2>/dev/null | head -1")).empty(); },
        std::chrono::seconds(20));
  });
  options.closeAfter = 3;
  EXPECT_TRUE(plat::showErrorWindow("Varnel cannot start", text, options));
  look.join();
  EXPECT_FALSE(seen.empty()) << "no window titled with the message";
  EXPECT_TRUE(run("xdotool search --name '^Varnel cannot start$' 2>/dev/null").empty()) << "still open";
}

}  // namespace
