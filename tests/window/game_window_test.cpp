// Starts the real program in a window on the test display, looks at what it
// shows, clicks through the mouse like a player and ends it with SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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
#include <SDL_image.h>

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

class GameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (run("command -v xdotool").empty() || run("command -v import").empty())
      GTEST_SKIP() << "xdotool or import missing";
    dir = fs::temp_directory_path() / ("varnel-window-" + std::to_string(getpid()));
    fs::create_directories(dir);
    log = dir / "stderr.txt";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The game in a window, from a fresh start; without arguments a game of classic at 360x640.
  void start(std::vector<std::string> args = {"--screen", "360x640", "--seed", "5", "--play", "classic"}) {
    args.insert(args.begin(), {VARNEL_BINARY, "--data-dir", dir.string()});
    // The last run's log would tell of a window this run has not made yet.
    std::error_code ec;
    fs::remove(log, ec);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Sanitized builds: the system libraries SDL loads keep memory to the end.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      FILE* err = freopen(log.c_str(), "w", stderr);
      (void)err;
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(VARNEL_BINARY, argv.data());
      _exit(127);
    }
  }
  // SIGTERM, as a logout sends it; true when the game ended cleanly.
  bool stop() {
    if (kill(pid, SIGTERM) != 0) return false;
    int status = 0;
    pid_t done = 0;
    eventually([&] { return (done = waitpid(pid, &status, WNOHANG)) != 0; });
    if (done == 0) return false;
    pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  std::string geometryOf(const std::string& window) {
    return run("xdotool getwindowgeometry " + window + " 2>/dev/null | grep Geometry | awk '{print $2}'");
  }
  // Waits until `done` holds; false when the deadline passed first. The
  // deadline is generous: under load the game is slow, not wrong.
  template <class F>
  static bool eventually(F done, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Waits until the window has that size; its last size otherwise.
  std::string waitForSize(const std::string& window, const std::string& size) {
    std::string now;
    eventually([&] { return (now = geometryOf(window)) == size; });
    return now;
  }
  // The window, once the game has made it and its renderer (which may
  // replace the first window SDL opened).
  std::string waitForWindow() {
    std::string id;
    eventually([&] { return logText().find("[info] Window ") != std::string::npos; });
    eventually([&] {
      // This run's window: window tests may run side by side.
      id = run("xdotool search --all --pid " + std::to_string(pid) + " --name '^Varnel$' 2>/dev/null | tail -1");
      return !id.empty();
    });
    return id;
  }
  // The last fullscreen switch the game logged: "Fullscreen", "Windowed" or "".
  std::string lastSwitch() {
    const std::string text = logText();
    const auto full = text.rfind("[info] Fullscreen"), windowed = text.rfind("[info] Windowed");
    if (full == std::string::npos && windowed == std::string::npos) return "";
    if (windowed == std::string::npos || (full != std::string::npos && full > windowed)) return "Fullscreen";
    return "Windowed";
  }
  // Presses the key until the game logs that switch. A key that reaches the
  // window before the game takes keys is lost, so it is sent again, but only
  // once the last one had a while to arrive; one that toggled too far is
  // toggled back the same way.
  bool pressUntilSwitched(const std::string& key, const std::string& expected) {
    auto sent = std::chrono::steady_clock::time_point{};
    return eventually([&] {
      if (lastSwitch() == expected) return true;
      if (std::chrono::steady_clock::now() - sent > std::chrono::seconds(3)) {
        // Going fullscreen may have given the game a new window.
        run("xdotool key --window " + waitForWindow() + " " + key);
        sent = std::chrono::steady_clock::now();
      }
      return false;
    });
  }
  // Average colour of a capture and how many distinct colours it has.
  SDL_Surface* capture(const std::string& window) {
    fs::path png = dir / "shot.png";
    // Another test's window may lie over this one, and a capture holds what
    // the screen shows: raised first (no window manager stacks them here).
    run("xdotool windowraise " + window);
    run("import -window " + window + " " + png.string());
    SDL_Surface* s = IMG_Load(png.string().c_str());
    if (!s) return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(s);
    return rgb;
  }
  std::string logText() {
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir, log;
  pid_t pid = -1;
};

TEST_F(GameWindow, OpensDrawsAGameTakesADragAndEndsCleanlyOnSigterm) {
  start();
  std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << logText();
  EXPECT_EQ(run("xdotool getwindowgeometry " + window + " | grep Geometry | awk '{print $2}'"), "360x640");

  // The game's background is a deep blue, not the black of an empty window.
  // A loaded machine may take a moment for the first frame.
  SDL_Surface* before = nullptr;
  Uint8 r = 0, g = 0, b = 0;
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt == 0 ? 800 : 200));
    if (before) SDL_FreeSurface(before);
    before = capture(window);
    if (!before) continue;
    Uint32 px = static_cast<Uint32*>(before->pixels)[(before->h / 8) * (before->pitch / 4) + before->w / 2];
    SDL_GetRGB(px, before->format, &r, &g, &b);
    if (b > 40 && b > r) break;
  }
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->w, 360);
  EXPECT_EQ(before->h, 640);
  EXPECT_GT(b, 40) << "r" << int(r) << " g" << int(g) << " b" << int(b);
  EXPECT_GT(b, r);
  // Let the tray's deal settle before the hand moves.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  SDL_FreeSurface(before);
  before = capture(window);
  ASSERT_NE(before, nullptr);

  // Drag the first tray piece (bottom left) to the middle of the board.
  run("xdotool mousemove --window " + window + " 68 535 mousedown 1");
  for (int i = 1; i <= 12; ++i) {
    run("xdotool mousemove --window " + window + " " + std::to_string(68 + i * 9) + " " + std::to_string(535 - i * 22));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  run("xdotool mouseup 1");
  // The board's middle shows the dropped piece.
  int changed = 0, total = 0;
  for (int attempt = 0; attempt < 20 && changed <= total / 20; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    SDL_Surface* after = capture(window);
    if (!after) continue;
    changed = 0, total = 0;
    for (int y = 200; y < 300; y += 2)
      for (int x = 100; x < 260; x += 2, ++total) {
        Uint32 a = static_cast<Uint32*>(before->pixels)[y * (before->pitch / 4) + x];
        Uint32 c = static_cast<Uint32*>(after->pixels)[y * (after->pitch / 4) + x];
        if (a != c) ++changed;
      }
    SDL_FreeSurface(after);
  }
  SDL_FreeSurface(before);
  EXPECT_GT(changed, total / 20) << "the dragged piece did not land on the board";

  EXPECT_TRUE(stop()) << "did not end cleanly after SIGTERM";
  EXPECT_NE(logText().find("Focus lost"), std::string::npos);
}

// The start check: the window shows its first frame, the log says when
// (on the monotonic clock a launcher reads) and how much CPU that took, and
// the run ends by itself, cleanly, without opening the sound device. The
// first start keeps the pictures it rasterized for the next.
TEST_F(GameWindow, QuitAfterFirstFrameLogsWhenTheFrameWasShownAndEnds) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first start" : "second start");
    timespec launched{};
    clock_gettime(CLOCK_MONOTONIC, &launched);
    start({"--screen", "360x640", "--quit-after-first-frame"});
    int status = 0;
    ASSERT_TRUE(eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << logText();
    pid = -1;
    timespec ended{};
    clock_gettime(CLOCK_MONOTONIC, &ended);
    const std::string text = logText();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    const size_t at = text.find("First frame on the screen at ");
    ASSERT_NE(at, std::string::npos) << text;
    double when = 0, cpu = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "First frame on the screen at %lf s (monotonic clock), %lf s of CPU",
                          &when, &cpu),
              2)
        << text;
    EXPECT_GT(when, double(launched.tv_sec) + 1e-9 * double(launched.tv_nsec));
    EXPECT_LT(when, double(ended.tv_sec) + 1e-9 * double(ended.tv_nsec));
    EXPECT_GT(cpu, 0);
    EXPECT_EQ(text.find("audio"), std::string::npos) << text;
    EXPECT_FALSE(fs::is_empty(dir / "sprite-cache"));
  }
}

// F11 and Alt+Enter switch fullscreen; the size and fullscreen come back
// at the next start; a first start fits the screen. (The test display has
// no window manager to make a window fullscreen, so the switch is seen in
// the log and the settings file.)
TEST_F(GameWindow, FullscreenTogglesAndTheWindowComesBackAsItWas) {
  start({"--seed", "5"});
  std::string window = waitForWindow();
  ASSERT_FALSE(window.empty()) << logText();
  // No size given, none remembered: the game's shape within the 720x1280 screen.
  EXPECT_EQ(waitForSize(window, "648x1152"), "648x1152");

  // The game's icon is the window's.
  EXPECT_TRUE(eventually([&] {
    return run("xprop -len 16 -f _NET_WM_ICON 32c -id " + window + " _NET_WM_ICON 2>/dev/null").find("= 256, 256") !=
           std::string::npos;
  })) << "no icon";
  run("xdotool windowsize " + window + " 500 700");
  EXPECT_EQ(waitForSize(window, "500x700"), "500x700");
  EXPECT_TRUE(pressUntilSwitched("F11", "Fullscreen")) << logText();
  ASSERT_TRUE(stop()) << logText();
  auto settings = [&] {
    std::ifstream conf(dir / "window.conf");
    std::stringstream text;
    text << conf.rdbuf();
    return text.str();
  };
  EXPECT_NE(settings().find("width=500\nheight=700"), std::string::npos) << settings();
  EXPECT_NE(settings().find("fullscreen=1"), std::string::npos) << settings();

  // Fullscreen again at the next start, at the remembered size;
  // Alt+Enter leaves it.
  start({"--seed", "5"});
  window = waitForWindow();
  ASSERT_FALSE(window.empty()) << logText();
  EXPECT_EQ(waitForSize(window, "500x700"), "500x700");
  EXPECT_TRUE(eventually([&] { return lastSwitch() == "Fullscreen"; })) << logText();
  EXPECT_TRUE(pressUntilSwitched("alt+Return", "Windowed")) << logText();
  ASSERT_TRUE(stop());
  EXPECT_NE(settings().find("fullscreen=0"), std::string::npos) << settings();

  // A damaged settings file: the default window, a warning, no crash.
  std::ofstream(dir / "window.conf") << "width=banana\n";
  start({"--seed", "5"});
  window = waitForWindow();
  ASSERT_FALSE(window.empty()) << logText();
  EXPECT_EQ(waitForSize(window, "648x1152"), "648x1152");
  EXPECT_NE(logText().find("[warning] Window settings"), std::string::npos) << logText();
  EXPECT_TRUE(stop());
}

}  // namespace
