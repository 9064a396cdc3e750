// The start as a player meets it: from the moment a launcher starts the
// program to its first frame on the screen, for the game and for a bare SDL
// program (bare/bare_sdl.cpp) that opens the same window, clears it and
// presents. Both are launched as processes, alternated, and stop at their
// first present; each logs when that was (the monotonic clock, which the
// launcher reads just before it starts the program) and the CPU it had used.
// Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

struct Start {
  bool ok = false;
  double wall = 0;  // seconds from the launch to the first present
  double cpu = 0;   // seconds of CPU the program had used by then
  std::string log;
};

// Starts argv with its standard error read back; waits for it to end.
Start launch(const std::vector<std::string>& args) {
  Start out;
  int err[2];
  if (pipe(err) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  posix_spawn_file_actions_addclose(&actions, err[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const double t0 = monotonicSeconds();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) out.log.append(buf, size_t(n));
  close(err[0]);
  if (spawned != 0) return out;
  int status = 0;
  waitpid(pid, &status, 0);
  const size_t at = out.log.find("First frame on the screen at ");
  double when = 0;
  if (at == std::string::npos ||
      std::sscanf(out.log.c_str() + at, "First frame on the screen at %lf s (monotonic clock), %lf s of CPU", &when,
                  &out.cpu) != 2)
    return out;
  out.wall = when - t0;
  out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

struct Spread {
  double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  const size_t n = v.size();
  return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

constexpr const char* kSize = "720x1280";
constexpr int kRounds = 9;

// range(0): 1 a later start (the preferences and the rasters of the first
// screen on the disk from an earlier one), 0 the first start in a new data
// folder, every picture rasterized.
void BM_StartToFirstPresent(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display; run under xvfb-run");
    return;
  }
  const bool warm = state.range(0) != 0;
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-start-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern, data = dir / "data";
  const std::vector<std::string> game = {VARNEL_BINARY, "--quit-after-first-frame", "--screen", kSize, "--data-dir",
                                         data.string()};
  const std::vector<std::string> bare = {VARNEL_BARE_SDL, kSize};
  // Both programs' files in the page cache; the warm rounds' rasters on the disk.
  for (const auto& args : {game, bare}) {
    const Start s = launch(args);
    if (!s.ok) {
      state.SkipWithError(("the start failed: " + s.log).c_str());
      std::filesystem::remove_all(dir);
      return;
    }
  }
  std::vector<double> gameWall, gameCpu, bareWall, bareCpu, ratio, cpuRatio;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      if (!warm) std::filesystem::remove_all(data);
      Start g, b;
      // Alternated, so neither always starts just after the other.
      if (round % 2) {
        b = launch(bare);
        g = launch(game);
      } else {
        g = launch(game);
        b = launch(bare);
      }
      if (!g.ok || !b.ok) {
        state.SkipWithError(("a start failed: " + (g.ok ? b.log : g.log)).c_str());
        break;
      }
      gameWall.push_back(g.wall);
      gameCpu.push_back(g.cpu);
      bareWall.push_back(b.wall);
      bareCpu.push_back(b.cpu);
      ratio.push_back(g.wall / b.wall);
      cpuRatio.push_back(g.cpu / b.cpu);
    }
  }
  std::filesystem::remove_all(dir);
  if (ratio.empty()) return;
  auto put = [&](const std::string& name, const std::vector<double>& v, double scale) {
    const Spread s = spreadOf(v);
    state.counters[name] = scale * s.median;
    state.counters[name + "_lo"] = scale * s.low;
    state.counters[name + "_hi"] = scale * s.high;
  };
  put("game_ms", gameWall, 1000);
  put("sdl_ms", bareWall, 1000);
  put("ratio", ratio, 1);
  put("game_cpu_ms", gameCpu, 1000);
  put("sdl_cpu_ms", bareCpu, 1000);
  put("cpu_ratio", cpuRatio, 1);
}
BENCHMARK(BM_StartToFirstPresent)->Arg(1)->Arg(0)->ArgNames({"warm"})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
