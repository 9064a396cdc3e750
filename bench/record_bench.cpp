// Records: reading and verifying whole games (moves a second, parsing
// included), beside the same text read by nlohmann's DOM parser and the
// same moves played without a record.
#include <benchmark/benchmark.h>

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

}  // namespace
