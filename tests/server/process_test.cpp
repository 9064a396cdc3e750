// The server as a program: started on a port of its own, killed, started
// again, flooded with idle and broken connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "support/http_client.h"
#include "support/records.h"
#include "support/server_process.h"
#include "support/stores.h"

namespace varnel::server::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct Player {
  std::int64_t id = 0;
  std::string token;
};

// Registers over a real connection. If the reply can't be parsed the player comes back with id 0
// and an empty token, and the failed status check above has already marked the test.
Player join(HttpClient& c, const std::string& name) {
  const Reply r = c.post("/v1/players", json{{"name", name}}.dump());
  EXPECT_EQ(r.status, 201) << r.body;
  const json j = json::parse(r.body, nullptr, false);
  if (j.is_discarded()) return {};
  return {j.value("id", std::int64_t(0)), j.value("token", std::string())};
}

// A socket to 127.0.0.1:port, or -1.
int connectTo(unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The port and address go into the structure in network byte order, whatever the machine's own
  // is.
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Closed here because the caller only gets -1 and could not free the descriptor.
    close(fd);
    return -1;
  }
  return fd;
}

// Whether the peer closed the socket within the time.
bool closedWithin(int fd, std::chrono::milliseconds wait, std::string* got = nullptr) {
  // Waits in slices of 50 ms, so it may run past the deadline by about one slice. The steady clock
  // keeps a change of the system time from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // A hang-up or an error also wakes poll, though only POLLIN is asked for, and recv then tells
    // which it was.
    if (poll(&p, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative result an error such as a reset; both count as
      // closed. Data that arrives is read out of the way first, as a close can't be seen behind
      // unread bytes.
      if (n <= 0) return true;
      if (got) got->append(buf, std::size_t(n));
    }
  }
  // False means only that the time ran out. Some callers ignore the result and use the function to
  // collect whatever arrives in a given time.
  return false;
}

// Lifts the soft limit on open files to the hard one. A thousand sockets can exceed a usual soft
// limit, in the test and in the server alike; child processes inherit the limit, so this has to
// run before the server is started.
void raiseDescriptorLimit() {
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);
}

class ProcessTest : public ::testing::Test {
 protected:
  // Starts a server on port 0, which lets the system pick a free port, so tests can run side by
  // side; port() then tells which it was. A failed start is only recorded here, so each test
  // asserts started() again before it goes on.
  std::unique_ptr<ServerProcess> serve(const std::string& db, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--db", db};
    args.insert(args.end(), extra.begin(), extra.end());
    auto p = std::make_unique<ServerProcess>(serverBinary(), args, log());
    EXPECT_TRUE(p->started()) << "the server did not start; its log: " << log();
    return p;
  }
  std::string log() const { return (dir_.path() / "server.log").string(); }
  std::string sqlite() const { return "sqlite:" + (dir_.path() / "scores.sqlite").string(); }

  // Holds the log, the SQLite file and the served folders. The servers are local to the test
  // bodies, so they are gone before this is.
  TempDir dir_;
};

// Adds the store kind as a parameter for the kill test alone; the other tests use ProcessTest
// directly and run once.
class KillTest : public ProcessTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(KillTest, KillNineMidBurstLosesNoSubmissionAnswered201) {
  std::string skip;
  const std::string db = newStoreUrl(GetParam(), dir_, &skip);
  if (db.empty()) GTEST_SKIP() << skip;
  auto server = serve(db);
  ASSERT_TRUE(server->started());
  const unsigned short port = server->port();

  // Each client sends 20, under the limit of 30 a minute for one player, so the burst itself is
  // not refused for its rate.
  constexpr int kClients = 50, kEach = 20;  // 1,000 submissions
  std::vector<Player> players;
  {
    HttpClient c(port);
    for (int i = 0; i < kClients; ++i) players.push_back(join(c, "burst " + std::to_string(i)));
  }
  // A short game a client, sent as 20 records begun at other times.
  std::vector<std::string> games(kClients);
  for (int t = 0; t < kClients; ++t)
    games[std::size_t(t)] = makeRecord({.seed = std::uint64_t(1000 + t), .maxMoves = 30}).json;
  // Keeps the record as sent beside the id it was given, to compare with what the restarted server
  // returns.
  struct Accepted {
    std::int64_t id;
    std::string record;
  };
  std::mutex mutex;
  std::vector<Accepted> accepted;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < kClients; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run. Each
    // thread has a connection of its own.
    clients.emplace_back([&, t] {
      HttpClient c(port, 5s);
      for (int i = 0; i < kEach; ++i) {
        // Another start time makes each copy a record of its own; the same one sent twice would
        // get 200 as a repeat, not 201.
        const std::string rec = restamped(games[std::size_t(t)], startedAt(i));
        const Reply r = c.post("/v1/scores", rec, players[std::size_t(t)].token);
        // A submission cut off here may or may not have been stored, and the test makes no claim
        // about it. The promise runs one way: what was answered 201 must be there.
        if (r.status == 0) return;  // the server is gone
        if (r.status == 201) {
          std::lock_guard lock(mutex);
          accepted.push_back({json::parse(r.body)["id"].get<std::int64_t>(), rec});
        }
        // Counts every reply, accepted or not, and so decides when to kill; accepted holds only
        // the 201s.
        ++answered;
      }
    });
  }
  // Somewhere in the middle of the burst.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (answered < 400 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  // The kill gives the server no chance to flush or finish anything, so only what was durable
  // before each answer survives.
  server->kill9();
  // After the joins nobody writes to accepted any more, so it is read below without the lock.
  for (auto& t : clients) t.join();
  // These two checks keep the test from passing for nothing: enough records must have been
  // accepted, and fewer than 1,000 answers must have come, or the kill would have interrupted no
  // burst.
  ASSERT_GE(accepted.size(), 300u);
  ASSERT_LT(answered.load(), kClients * kEach) << "the kill came after the burst";

  auto again = serve(db);
  ASSERT_TRUE(again->started());
  HttpClient c(again->port());
  int missing = 0;
  for (const Accepted& a : accepted) {
    const Reply r = c.get("/v1/records/" + std::to_string(a.id));
    // Compares the parsed JSON, so the order of the keys and the spacing don't matter.
    if (r.status != 200 || json::parse(r.body) != json::parse(a.record)) ++missing;
  }
  EXPECT_EQ(missing, 0) << "of " << accepted.size() << " accepted";
  const Reply board = c.get("/v1/leaderboards/classic_8?limit=1");
  EXPECT_EQ(board.status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, KillTest, ::testing::ValuesIn(kStoreKinds),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ProcessTest, TwoProcessesOnOnePostgresqlShowOneLeaderboard) {
  std::string skip;
  const std::string db = newStoreUrl("postgresql", dir_, &skip);
  if (db.empty()) GTEST_SKIP() << skip;
  auto a = serve(db), b = serve(db);
  ASSERT_TRUE(a->started() && b->started());
  std::vector<Player> players;
  {
    HttpClient ca(a->port()), cb(b->port());
    // The players register by turns at the two processes, and each then uses a token from one of
    // them at both.
    for (int i = 0; i < 12; ++i) players.push_back(join(i % 2 ? cb : ca, "two " + std::to_string(i)));
  }
  // Each player's games go half to one process, half to the other, at once.
  std::vector<std::thread> threads;
  std::atomic<int> created{0};
  for (std::size_t p = 0; p < players.size(); ++p) {
    // The seeds are 50000 + p * 100 + g with g below 6, so no two threads send the same game and
    // all 72 (12 players, 6 games each) must be created.
    threads.emplace_back([&, p] {
      HttpClient ca(a->port()), cb(b->port());
      for (int g = 0; g < 6; ++g) {
        const Reply r =
            (g % 2 ? cb : ca)
                .post("/v1/scores", makeRecord({.seed = 50000 + p * 100 + g, .maxMoves = 40}).json, players[p].token);
        created += r.status == 201;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(created, 72);
  HttpClient ca(a->port()), cb(b->port());
  const Reply topA = ca.get("/v1/leaderboards/classic_8"), topB = cb.get("/v1/leaderboards/classic_8");
  ASSERT_EQ(topA.status, 200);
  // The bodies are compared as text, so entries, ranks and their order must all agree.
  EXPECT_EQ(topA.body, topB.body);
  EXPECT_EQ(json::parse(topA.body)["total"], 12);
  for (const Player& p : players) {
    const std::string around = "/v1/leaderboards/classic_8?limit=5&around=" + std::to_string(p.id);
    EXPECT_EQ(ca.get(around).body, cb.get(around).body);
  }
  // The submissions limit is the players', not a process's.
  const Player heavy = players[0];
  // The player has sent 3 games to each process and now sends 15 more to each. Had the processes
  // counted apart, each would have seen 18 and refused none; counted together they are 36, so the
  // last 6 are over. All of it has to happen within a minute.
  int limited = 0;
  for (int i = 0; i < 30; ++i)
    limited += (i % 2 ? cb : ca)
                   .post("/v1/scores", makeRecord({.seed = 90000u + i, .maxMoves = 10}).json, heavy.token)
                   .status == 429;
  EXPECT_EQ(limited, 6);  // 6 made above, 24 more allowed
}

TEST_F(ProcessTest, ThousandIdleConnectionsKeepMemoryBoundedAndTheServerAnswers) {
  raiseDescriptorLimit();
  auto server = serve(sqlite(), {"--header-timeout", "2"});
  ASSERT_TRUE(server->started());
  {
    // The first request makes the server allocate what it needs only once, so that this doesn't
    // count as the cost of the connections.
    HttpClient warm(server->port());
    ASSERT_EQ(warm.get("/v1/health").status, 200);
  }
  const long before = server->rssKb();
  std::vector<int> idle;
  for (int i = 0; i < 1000; ++i) {
    const int fd = connectTo(server->port());
    ASSERT_GE(fd, 0) << "connection " << i;
    idle.push_back(fd);
    // Half of them start a request and stop.
    if (i % 2) {
      ASSERT_GT(send(fd, "GET /v1/hea", 11, MSG_NOSIGNAL), 0);
    }
  }
  // Long enough for the server to take the connections in, but well under the header timeout of 2
  // seconds, so that they are still open when the memory is read.
  std::this_thread::sleep_for(300ms);
  // The 48 MB allowed below come to about 49 kB for each of the 1,000 connections.
  const long during = server->rssKb();
  HttpClient fresh(server->port(), 2s);
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(fresh.get("/v1/health").status, 200);
  // The idle connections must not hold up a new one: the answer has to come within a second.
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  // A few kilobytes a connection, not a thread's stack each.
  EXPECT_LT(during - before, 48 * 1024) << "RSS " << before << " kB before, " << during << " kB with 1,000 open";
  // All of them cut at the header timeout.
  int closed = 0;
  const auto cutBy = std::chrono::steady_clock::now() + 8s;
  // All the sockets share one deadline. Once it has passed the remaining time is negative, and
  // closedWithin would return false without looking, so each socket gets at least 10 ms to show
  // that it was closed.
  for (int fd : idle)
    closed += closedWithin(
        fd, std::max(std::chrono::milliseconds(10),
                     std::chrono::duration_cast<std::chrono::milliseconds>(cutBy - std::chrono::steady_clock::now())));
  EXPECT_EQ(closed, 1000);
  for (int fd : idle) close(fd);
  EXPECT_EQ(fresh.get("/v1/health").status, 200);
}

TEST_F(ProcessTest, SlowHeaderIsCutAtTheTimeout) {
  auto server = serve(sqlite(), {"--header-timeout", "1"});
  ASSERT_TRUE(server->started());
  const int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  const auto began = std::chrono::steady_clock::now();
  std::string got;
  bool closed = false;
  // The header never reaches its closing blank line. At up to 150 ms a character the 25 of the
  // first line alone would take 3.75 seconds, past the limit checked below, so a timer that
  // started again with every byte would fail the test.
  const char* drip = "GET /v1/health HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  for (int i = 0; drip[i] && !closed; ++i) {
    send(fd, drip + i, 1, MSG_NOSIGNAL);
    closed = closedWithin(fd, 150ms, &got);
  }
  const auto took = std::chrono::steady_clock::now() - began;
  close(fd);
  EXPECT_TRUE(closed);
  // The timeout is 1 second; the rest is slack for a busy machine.
  EXPECT_LT(took, 2500ms);
  // The connection is cut without a reply.
  EXPECT_TRUE(got.empty()) << got;
  // The server goes on.
  HttpClient c(server->port());
  EXPECT_EQ(c.get("/v1/health").status, 200);
}

TEST_F(ProcessTest, MalformedRequestsGetAFourHundredAndAReason) {
  auto server = serve(sqlite());
  ASSERT_TRUE(server->started());
  const std::string bigHeader = "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n";
  std::string bigChunked = "POST /v1/players HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Each chunk is 400 in hexadecimal, 1024 bytes, so 70 of them make 71,680, over the limit of
  // 65,536. No closing chunk follows: the server has to refuse on the running total, without
  // waiting for the end.
  for (int i = 0; i < 70; ++i) bigChunked += "400\r\n" + std::string(1024, ' ') + "\r\n";
  // Each case is sent byte for byte, since a proper HTTP client would not build such requests. The
  // case with a declared length sends no body at all, so the server has to refuse it from the
  // header alone.
  const struct {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"garbage", "hello there\r\n\r\n", 400},
      {"bad version", "GET /v1/health HTTP/9\r\n\r\n", 400},
      {"bad method characters", "G(T /v1/health HTTP/1.1\r\n\r\n", 400},
      {"absolute target", "GET http://x/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
      {"header over the limit", bigHeader, 431},
      {"declared body over 64 KB", "POST /v1/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", 413},
      {"chunked body over 64 KB", bigChunked, 413},
      {"bad length", "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n", 400},
      {"two lengths", "POST /v1/players HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"bad chunk", "POST /v1/players HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      // Read, then refused by the API (the connection would stay open).
      {"broken escape", "GET /v1/records/%zz HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"NUL in path", "GET /v1/%00 HTTP/1.1\r\nConnection: close\r\n\r\n", 400},
      {"body not JSON", "POST /v1/players HTTP/1.1\r\nConnection: close\r\nContent-Length: 3\r\n\r\n{{{", 400},
  };
  for (const auto& c : cases) {
    const std::string got = rawExchange(server->port(), c.bytes);
    EXPECT_EQ(statusOf(got), c.status) << c.name << ": " << got.substr(0, 200);
    // Even what never reaches the API must get an error body in its form.
    EXPECT_NE(got.find("\"error\""), std::string::npos) << c.name;
  }
  // A client that waits for "100 Continue" before its body gets one.
  const std::string body = R"({"name": "Patient"})";
  const std::string expect =
      "POST /v1/players HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n";
  const int fd = connectTo(server->port());
  ASSERT_GE(fd, 0);
  send(fd, expect.data(), expect.size(), MSG_NOSIGNAL);
  std::string got;
  // Used as a timed read: the connection stays open and the interim reply is collected in got. The
  // body is sent only after it.
  closedWithin(fd, 300ms, &got);
  EXPECT_EQ(statusOf(got), 100) << got;
  send(fd, body.data(), body.size(), MSG_NOSIGNAL);
  closedWithin(fd, 500ms, &got);
  close(fd);
  // The second read was appended to the first, so got begins with the 100 and the final status has
  // to be searched for.
  EXPECT_NE(got.find("HTTP/1.1 201"), std::string::npos) << got;
  HttpClient c(server->port());
  EXPECT_EQ(c.get("/v1/health").status, 200);
}

TEST_F(ProcessTest, OneLogLineARequestAndACleanStop) {
  auto server = serve(sqlite());
  ASSERT_TRUE(server->started());
  HttpClient c(server->port());
  const Player p = join(c, "Logged");
  EXPECT_EQ(c.post("/v1/scores", makeRecord({.seed = 3}).json, p.token).status, 201);
  EXPECT_EQ(c.get("/v1/leaderboards/classic_8?limit=3").status, 200);
  EXPECT_EQ(c.get("/v1/records/999").status, 404);
  // The server has to end before the log is read, so that every line is written; an exit status of
  // 0 is the clean stop.
  EXPECT_EQ(server->terminate(), 0);
  std::ifstream in(log());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The path may hold no space and no question mark, so a line that logged the query would not
  // match. That is why the leaderboard request, sent with a limit, is expected below without it.
  const std::regex shape(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (GET|POST) (/[^ ?]*) (\d{3}) \d+\.\d\dms$)");
  // Also keeps the loop inside the four entries of want. One client sends one request after
  // another, so the lines come in the same order.
  ASSERT_EQ(lines.size(), 4u);
  const char* want[][2] = {{"POST /v1/players", "201"},
                           {"POST /v1/scores", "201"},
                           {"GET /v1/leaderboards/classic_8", "200"},
                           {"GET /v1/records/999", "404"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
    EXPECT_EQ(m[1].str() + " " + m[2].str(), want[i][0]);
    EXPECT_EQ(m[3].str(), want[i][1]);
    // The player's token must not end up in the log.
    EXPECT_EQ(lines[i].find(p.token), std::string::npos);
  }
}

TEST_F(ProcessTest, ServesAFolderBesideTheApiUnderApi) {
  const auto site = dir_.path() / "site";
  std::filesystem::create_directories(site / "sub");
  std::ofstream(site / "index.html") << "<html>varnel</html>";
  std::ofstream(site / "varnel.wasm") << "wasm";
  std::ofstream(site / "sub" / "a.js") << "js";
  // This file lies beside the served folder, and the link inside the folder points to it. Neither
  // a path with dots, plain or escaped, nor the link may lead there.
  std::ofstream(dir_.path() / "secret.txt") << "secret";
  std::filesystem::create_symlink(dir_.path() / "secret.txt", site / "link.txt");
  auto server = serve(sqlite(), {"--static", site.string()});
  ASSERT_TRUE(server->started());
  HttpClient c(server->port());
  const Reply index = c.get("/");
  // Checked first because at() below throws when the header is absent.
  ASSERT_TRUE(index.headers.count("content-type"));
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, "<html>varnel</html>");
  EXPECT_EQ(index.headers.at("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(c.get("/varnel.wasm").headers["content-type"], "application/wasm");
  EXPECT_EQ(c.get("/sub/a.js").body, "js");
  // A folder without an index is not found, and its files are not listed.
  EXPECT_EQ(c.get("/sub/").status, 404);
  EXPECT_EQ(c.get("/../secret.txt").status, 404);
  EXPECT_EQ(c.get("/sub/%2e%2e/%2e%2e/secret.txt").status, 404);
  EXPECT_EQ(c.get("/link.txt").status, 404);
  EXPECT_EQ(c.get("/missing.js").status, 404);
  EXPECT_EQ(c.request("POST", "/index.html", "x").status, 405);
  // HEAD must give the length that GET would send, the 19 characters of the index page.
  EXPECT_EQ(c.request("HEAD", "/").headers["content-length"], "19");
  EXPECT_EQ(c.get("/api/v1/health").status, 200);
  EXPECT_EQ(c.get("/v1/health").status, 200);
  // Both prefixes must lead to the same API even when a folder is served beside it.
  EXPECT_EQ(c.get("/api/v1/daily").body, c.get("/v1/daily").body);
}

// The browser build's files are precompressed beside themselves: the copy
// the browser takes goes, brotli first, with its coding; a copy older than
// its file (a build stopped half way) or one the browser refuses does not.
TEST_F(ProcessTest, ServesThePrecompressedCopyTheBrowserTakes) {
  const auto site = dir_.path() / "site";
  std::filesystem::create_directories(site);
  // Every file and copy has its own plain text, so the body alone shows which one was sent.
  // Nothing is really compressed, and the bodies are compared undecoded.
  for (const char* name : {"a.js", "stale.js", "plain.js"}) std::ofstream(site / name) << "text of " << name;
  std::ofstream(site / "a.js.br") << "br of a";
  std::ofstream(site / "a.js.gz") << "gz of a";
  std::ofstream(site / "stale.js.gz") << "old gz";
  // Set an hour back explicitly, because files written one after another may have times too close
  // to tell apart.
  std::filesystem::last_write_time(site / "stale.js.gz",
                                   std::filesystem::last_write_time(site / "stale.js") - std::chrono::hours(1));
  auto server = serve(sqlite(), {"--static", site.string()});
  ASSERT_TRUE(server->started());
  HttpClient c(server->port());
  struct Case {
    const char* file;
    const char* accept;  // nullptr: no Accept-Encoding
    const char* body;
    const char* coding;  // "": none
  };
  // In the third case q=0 refuses brotli, so gzip is taken although it has the lower preference of
  // 0.5, and its capitals must not matter. The stale and plain files must go out as they are even
  // to a browser that takes both codings.
  const Case cases[] = {
      {"/a.js", "gzip, deflate, br", "br of a", "br"},
      {"/a.js", "gzip", "gz of a", "gzip"},
      {"/a.js", "br;q=0, GZIP;q=0.5", "gz of a", "gzip"},
      {"/a.js", "identity", "text of a.js", ""},
      {"/a.js", nullptr, "text of a.js", ""},
      {"/stale.js", "gzip, br", "text of stale.js", ""},
      {"/plain.js", "gzip, br", "text of plain.js", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.file) + " " + (k.accept ? k.accept : "(nothing)"));
    std::vector<std::pair<std::string, std::string>> headers;
    if (k.accept) headers.emplace_back("Accept-Encoding", k.accept);
    Reply r = c.request("GET", k.file, {}, headers);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, k.body);
    // The type is that of the file asked for, whichever copy goes out.
    EXPECT_EQ(r.headers["content-type"], "text/javascript; charset=utf-8");
    // Counted first because operator[] would add the header as an empty one.
    EXPECT_EQ(r.headers.count("content-encoding") ? r.headers["content-encoding"] : "", k.coding);
  }
  std::vector<std::pair<std::string, std::string>> gzip{{"Accept-Encoding", "gzip"}};
  // Tells caches that the answer depends on what the browser accepts, so that a gzip copy isn't
  // handed to one that can't read it.
  EXPECT_EQ(c.request("GET", "/a.js", {}, gzip).headers["vary"], "Accept-Encoding");
  // The length is that of the copy, the 7 characters of "gz of a", not of the file itself.
  EXPECT_EQ(c.request("HEAD", "/a.js", {}, gzip).headers["content-length"], "7");
}

}  // namespace
}  // namespace varnel::server::test
