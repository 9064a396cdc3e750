// Load for varnel-server from outside its process, the way players meet it:
//   fill   --db URL --scores N          load a board straight into a store
//   submit --port P [--clients 32]      verified submissions a second
//   read   --port P --players N         rank and top-100 latencies
//   record --seed N [--moves M]         print a record of a seeded game
// Every measured round is paired with a round of GET /v1/health through the
// same client, alternated, and the medians over the rounds are printed.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "rules/daily.h"
#include "server/store.h"
#include "support/http_client.h"
#include "support/records.h"

namespace {

using namespace varnel::server;
using namespace varnel::server::test;
using Clock = std::chrono::steady_clock;

// Takes its own copy, so sorting leaves the caller's order alone. With an even count it averages
// the two middle values, so 1, 2, 3, 10 gives 2.5; an empty list gives 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return 0;
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Nearest-rank percentile: returns a measured value, never one in between. For ten samples and p
// 0.5, ceil(5) - 1 is index 4, the fifth smallest. It sorts the caller's vector in place, and p
// must be above 0, as the rank would otherwise be 0 before the subtraction.
double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t at = std::min(v.size() - 1, std::size_t(std::ceil(p * double(v.size()))) - 1);
  return v[at];
}

// Runs f(0) to f(threads - 1), each on its own thread, and returns once the last has ended. The
// join is what lets callers capture their locals by reference. The threads share one f, but each
// takes its own copy of t, which the loop goes on changing.
template <class F>
void parallel(int threads, F f) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back([&, t] { f(t); });
  for (auto& t : pool) t.join();
}

int fill(const std::string& db, int scores, const std::string& board) {
  auto store = openStore(db, 4);
  std::mt19937_64 rng(42);
  // The median is e^7, about 1100 points. The tail has no upper bound, so a draw is capped at
  // 5,000,000 before it is turned into an int.
  std::lognormal_distribution<double> spread(7.0, 1.6);  // many low scores, a long tail
  const auto began = Clock::now();
  constexpr int kChunk = 250000;
  // Loads in chunks so that only one chunk of rows is in memory at a time: 600000 scores go in as
  // 250000, 250000 and 100000. Names count on from done, so they don't repeat between chunks.
  for (int done = 0; done < scores;) {
    const int n = std::min(kChunk, scores - done);
    std::vector<BulkScore> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
      rows.push_back({"player " + std::to_string(done + i + 1), int(std::min(spread(rng), 5.0e6)), "{\"bulk\":true}"});
    store->bulkLoad(board, rows, 1767268800);
    done += n;
  }
  const double s = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("filled %d scores on %s in %.1f s\n", scores, board.c_str(), s);
  return 0;
}

int submit(unsigned short port, int clients, int rounds, double seconds, int records, int perPlayer) {
  // The records, made before the clock starts: whole games played by the
  // rule core's seeded player, each sent as many records begun at other
  // times, which the server tells apart and replays in full every time.
  constexpr int kGames = 500;
  std::vector<std::string> games(kGames);
  parallel(8, [&](int t) {
    // Thread t takes games t, t + 8, t + 16 and so on. No two threads write the same element, and
    // the vector has its full size already, so no lock is needed.
    for (int g = t; g < kGames; g += 8) games[std::size_t(g)] = makeRecord({.seed = 1000000u + std::uint64_t(g)}).json;
  });
  long moves = 0;
  for (const auto& g : games) moves += long(nlohmann::json::parse(g)["moves"].size());
  std::vector<std::string> bodies(static_cast<std::size_t>(records));
  // Record i is game i % 500 with start number i / 500: record 1234 is game 234 at start 2. The
  // pair differs for each i.
  parallel(8, [&](int t) {
    for (int i = t; i < records; i += 8)
      bodies[std::size_t(i)] = restamped(games[std::size_t(i % kGames)], startedAt(i / kGames));
  });
  std::printf("%d games of %.0f moves on average\n", kGames, double(moves) / kGames);
  // Rounded up, so the last records have an owner too: 61 records at 30 a player need 3 players.
  // Record i is later sent with token i / perPlayer.
  const int players = (records + perPlayer - 1) / perPlayer;
  std::vector<std::string> tokens(static_cast<std::size_t>(players));
  std::atomic<int> nextPlayer{0};
  parallel(clients, [&](int) {
    HttpClient c(port);
    // The atomic increment hands each player number to one client only, so each token slot has a
    // single writer.
    for (int p; (p = nextPlayer++) < players;) {
      const Reply r = c.post("/v1/players", nlohmann::json{{"name", "load " + std::to_string(p)}}.dump());
      if (r.status != 201) {
        std::fprintf(stderr, "registering failed: %d %s\n", r.status, r.body.c_str());
        std::exit(1);
      }
      tokens[std::size_t(p)] = nlohmann::json::parse(r.body)["token"];
    }
  });
  std::printf("%d records, %d players, %d clients, %d rounds of %.1f s each kind\n", records, players, clients, rounds,
              seconds);

  // Declared outside the rounds so that it runs on through all of them: a record sent in one round
  // is not sent again in the next.
  std::atomic<int> nextRecord{0};
  std::vector<double> healthRates, submitRates;
  long refused = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int kind = 0; kind < 2; ++kind) {
      std::atomic<long> done{0}, bad{0};
      const auto began = Clock::now();
      const auto until = began + std::chrono::duration<double>(seconds);
      parallel(clients, [&](int) {
        HttpClient c(port);
        // The deadline is checked only between requests, so the last ones end after it. The rate
        // therefore divides by the time really taken, not by the seconds asked for.
        while (Clock::now() < until) {
          if (kind == 0) {
            bad += c.get("/v1/health").status != 200;
          } else {
            const int i = nextRecord++;
            // Leaves before done is raised, so an index past the end is not counted as a request.
            if (i >= records) break;
            bad += c.post("/v1/scores", bodies[std::size_t(i)], tokens[std::size_t(i / perPlayer)]).status != 201;
          }
          // Counts replies of any status; the failed ones are also in bad, which marks the round's
          // line and makes the exit code 1.
          ++done;
        }
      });
      const double rate = double(done) / std::chrono::duration<double>(Clock::now() - began).count();
      (kind ? submitRates : healthRates).push_back(rate);
      refused += bad;
      std::printf("round %d %-12s %9.0f a second%s\n", round + 1, kind ? "submissions" : "health", rate,
                  bad ? " (some not 201/200)" : "");
    }
  }
  std::printf("median: submissions %.0f a second, GET /v1/health %.0f a second (same %d clients)%s\n",
              median(submitRates), median(healthRates), clients, refused ? "; SOME REQUESTS FAILED" : "");
  return refused ? 1 : 0;
}

int read(unsigned short port, int players, int clients, int rounds, int requests, const std::string& board) {
  const char* kinds[] = {"health", "top 100", "rank (around)"};
  std::vector<double> p99[3], p50[3];
  long failed = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<double> all;
      std::mutex mutex;
      std::atomic<long> bad{0};
      parallel(clients, [&](int t) {
        HttpClient c(port);
        // Seeded from round, kind and thread, so a repeated run asks for the same sequence of
        // players.
        std::mt19937 rng(std::uint32_t(round * 1000 + kind * 100 + t));
        std::vector<double> mine;
        // Whole division: 4000 requests over 32 clients are 125 each, while over 30 they are 133
        // each, 3990 in all.
        for (int i = 0; i < requests / clients; ++i) {
          std::string target = "/v1/health";
          if (kind == 1) target = "/v1/leaderboards/" + board + "?limit=100";
          // Draws from 1 to players inclusive, so players must be at least 1.
          if (kind == 2)
            target = "/v1/leaderboards/" + board + "?limit=11&around=" + std::to_string(1 + rng() % unsigned(players));
          // Started after the target is built, so string work stays out of the latency.
          const auto t0 = Clock::now();
          const Reply r = c.get(target);
          mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
          bad += r.status != 200;
        }
        // Each thread gathers its own samples and merges them once at the end, so waiting for the
        // lock never falls between two of its requests.
        std::lock_guard lock(mutex);
        all.insert(all.end(), mine.begin(), mine.end());
      });
      failed += bad;
      const double q50 = percentile(all, 0.50), q99 = percentile(all, 0.99);
      p50[kind].push_back(q50);
      p99[kind].push_back(q99);
      std::printf("round %d %-14s p50 %6.3f ms  p99 %6.3f ms%s\n", round + 1, kinds[kind], q50, q99,
                  bad ? " (some not 200)" : "");
    }
  }
  // Takes the median of the rounds' percentiles instead of pooling the samples, so one slow round
  // can't set the printed p99.
  for (int kind = 0; kind < 3; ++kind)
    std::printf("median over rounds: %-14s p50 %6.3f ms  p99 %6.3f ms\n", kinds[kind], median(p50[kind]),
                median(p99[kind]));
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Load for varnel-server"};
  // Exactly one subcommand must be given, which is why the last return can run read without
  // testing for it.
  app.require_subcommand(1);
  std::string db, board = "classic_8";
  // Subcommands with the same option share one variable, and so its default.
  int scores = 1000000, clients = 32, rounds = 5, records = 60000, perPlayer = 30, players = 1000000, requests = 4000;
  double seconds = 3;
  unsigned short port = 0;
  auto* f = app.add_subcommand("fill", "Load a board straight into a store");
  f->add_option("--db", db)->required();
  f->add_option("--scores", scores);
  f->add_option("--board", board);
  auto* s = app.add_subcommand("submit", "Verified submissions a second");
  s->add_option("--port", port)->required();
  s->add_option("--clients", clients);
  s->add_option("--rounds", rounds);
  s->add_option("--seconds", seconds);
  s->add_option("--records", records);
  s->add_option("--per-player", perPlayer);
  std::uint64_t seed = 1;
  int moves = -1;
  auto* rec = app.add_subcommand("record", "Print a record of a seeded game");
  rec->add_option("--seed", seed);
  rec->add_option("--moves", moves, "Moves at most (-1: to the end)");
  std::string daily;
  rec->add_option("--daily", daily, "The daily game of this date (its seed, classic on 8x8)");
  auto* r = app.add_subcommand("read", "Rank and top-100 latencies");
  r->add_option("--port", port)->required();
  r->add_option("--players", players);
  r->add_option("--clients", clients);
  r->add_option("--rounds", rounds);
  r->add_option("--requests", requests);
  r->add_option("--board", board);
  // Returns from main by itself on a bad command line or a request for help.
  CLI11_PARSE(app, argc, argv);
  if (*f) return fill(db, scores, board);
  if (*s) return submit(port, clients, rounds, seconds, records, perPlayer);
  if (*rec) {
    GamePlan game{.seed = seed, .maxMoves = moves};
    // A date given with --daily replaces the seed, even one set by --seed.
    if (!daily.empty()) {
      game.seed = varnel::dailySeed(daily);
      game.daily = daily;
    }
    std::printf("%s\n", makeRecord(game).json.c_str());
    return 0;
  }
  return read(port, players, clients, rounds, requests, board);
}
