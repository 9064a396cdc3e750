// Records: reading and verifying whole games (moves a second, parsing
// included), beside the same text read by nlohmann's DOM parser and the
// same moves played without a record.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rules/record.h"
#include "support/seeded_play.h"

namespace {

using namespace varnel;

// Seeded games of every mode, as their record texts: the mix a server sees.
struct Games {
  std::vector<std::string> texts;
  std::vector<Record> records;
  std::size_t moves = 0;
  Games() {
    for (const auto& mb : testing_support::everyModeAndBoard())
      for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const Game g = testing_support::seededPlay(mb.mode, mb.board, seed, 2000);
        texts.push_back(encodeRecord(g.record));
        records.push_back(g.record);
        moves += g.record.moves.size();
      }
  }
};

const Games& games() {
  static const Games g;
  return g;
}

void BM_VerifyRecords(benchmark::State& state) {
  const Games& g = games();
  for (auto _ : state)
    for (const std::string& text : g.texts) {
      const RecordParse parsed = parseRecord(text);
      const Verdict v = verifyRecord(*parsed.record);
      if (!v.valid) state.SkipWithError(v.error.c_str());
      benchmark::DoNotOptimize(v.score);
    }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(g.moves));
  state.counters["moves_per_s"] = benchmark::Counter(double(g.moves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyRecords)->Unit(benchmark::kMillisecond);

// Reference: the same texts read into nlohmann's tree, nothing checked.
void BM_VerifyRecords_DomParseOnly(benchmark::State& state) {
  const Games& g = games();
  for (auto _ : state)
    for (const std::string& text : g.texts) benchmark::DoNotOptimize(nlohmann::json::parse(text).size());
  state.counters["moves_per_s"] = benchmark::Counter(double(g.moves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyRecords_DomParseOnly)->Unit(benchmark::kMillisecond);

// Reference: the same moves played by the rule core, no text at all.
void BM_VerifyRecords_PlayOnly(benchmark::State& state) {
  const Games& g = games();
  for (auto _ : state)
    for (const Record& r : g.records) {
      const GameSetup setup = setupFor(r.mode, r.board);
      GameState st = newGame(setup, r.seed);
      for (const Move& m : r.moves) st = play(setup, st, m).state;
      benchmark::DoNotOptimize(st.score);
    }
  state.counters["moves_per_s"] = benchmark::Counter(double(g.moves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyRecords_PlayOnly)->Unit(benchmark::kMillisecond);

// Writing the record of a game of 1,000 moves whole, as a store after a move would.
void BM_EncodeRecord_1000Moves(benchmark::State& state) {
  Game g = testing_support::seededPlay(GameMode::classic, BoardKind::square10, 3, 2000);
  Record r = g.record;
  while (r.moves.size() < 1000) r.moves.insert(r.moves.end(), g.record.moves.begin(), g.record.moves.end());
  r.moves.resize(1000);
  for (auto _ : state) benchmark::DoNotOptimize(encodeRecord(r).size());
}
BENCHMARK(BM_EncodeRecord_1000Moves)->Unit(benchmark::kMicrosecond);

// Verification as a server or a script meets it: the verifier launched as
// a process on record files (varnel-verify, and the game's own --verify),
// its CPU counted from outside (the child's own user and system time,
// process start and parsing included), beside the same records verified in
// this process. Ten copies of the 42 games a launch; rounds alternated.
double cpuOf(const rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

extern "C" char** environ;

// The child's CPU seconds; negative when it failed.
double runVerifier(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage used{};
  wait4(pid, &status, 0, &used);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? cpuOf(used) : -1;
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_VerifyRecords_Process(benchmark::State& state) {
  const Games& g = games();
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-verify-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = pattern;
  constexpr int kCopies = 10;
  std::vector<std::string> files;
  for (int copy = 0; copy < kCopies; ++copy)
    for (std::size_t i = 0; i < g.texts.size(); ++i) {
      const auto file = dir / ("game-" + std::to_string(copy) + "-" + std::to_string(i) + ".json");
      std::ofstream(file) << g.texts[i];
      files.push_back(file.string());
    }
  const double moves = double(g.moves) * kCopies;
  std::vector<std::string> alone{VARNEL_VERIFY_BINARY}, game{VARNEL_BINARY, "--verify"};
  alone.insert(alone.end(), files.begin(), files.end());
  game.insert(game.end(), files.begin(), files.end());
  std::vector<double> aloneRate, gameRate, inProcessRate;
  for (auto _ : state) {
    for (int round = 0; round < 7; ++round) {
      const double a = runVerifier(alone), b = runVerifier(game);
      if (a <= 0 || b <= 0) {
        state.SkipWithError("a verifier failed");
        break;
      }
      aloneRate.push_back(moves / a);
      gameRate.push_back(moves / b);
      // The reference: the same texts, read and verified here, CPU alike.
      rusage u0{}, u1{};
      getrusage(RUSAGE_SELF, &u0);
      for (int copy = 0; copy < kCopies; ++copy)
        for (const std::string& text : g.texts) benchmark::DoNotOptimize(verifyRecord(*parseRecord(text).record).score);
      getrusage(RUSAGE_SELF, &u1);
      inProcessRate.push_back(moves / (cpuOf(u1) - cpuOf(u0)));
    }
  }
  std::filesystem::remove_all(dir);
  auto put = [&](const char* name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return;
    state.counters[name] = medianOf(v);
    state.counters[std::string(name) + "_lo"] = v.front();
    state.counters[std::string(name) + "_hi"] = v.back();
  };
  put("verify_tool_moves_per_cpu_s", aloneRate);
  put("game_verify_moves_per_cpu_s", gameRate);
  put("in_process_moves_per_cpu_s", inProcessRate);
  state.counters["moves_per_launch"] = moves;
}
BENCHMARK(BM_VerifyRecords_Process)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
