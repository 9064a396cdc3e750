// The API as a client meets it, on each store: every status a request can
// get, the leaderboards' shapes, the daily game and CORS. Requests go
// through the site's handler, as the HTTP server passes them on; the records
// are games played by the rule core's steps and checked by its verifier.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "rules/daily.h"
#include "server/api.h"
#include "server/record_check.h"
#include "server/site.h"
#include "support/records.h"
#include "support/stores.h"

namespace varnel::server::test {
namespace {

using nlohmann::json;

// One answer in the forms the tests need: the text as sent, the same text parsed, and the raw
// response for its headers. When the text is not JSON, body is a discarded value, on which
// contains() is false.
struct Call {
  int status = 0;
  json body;
  std::string text;
  Response raw;
  std::string header(const std::string& name) const {
    for (const auto& [k, v] : raw.headers)
      if (k == name) return v;
    // An absent header and an empty one both give "", which is how the CORS test checks that no
    // origin was allowed. Names are compared with their case.
    return {};
  }
};

// Records changed the way a cheat or a broken client would.
std::string withFirstDropTwice(const std::string& text) {
  // Needs a record with at least one move. Moves a, b, c become a, a, b, c, while the score and
  // all other fields stay as they were, so the record is still well formed and only replaying it
  // shows the fault.
  json j = json::parse(text);
  // The slot is empty then, or its new piece finds the cells taken.
  j["moves"].insert(j["moves"].begin() + 1, j["moves"][0]);
  return j.dump();
}

// Only the mode changes and the board field stays, so the two contradict each other. That can be
// seen without replaying a move, and the status expected is 400, not the 422 of a game that fails
// the check.
std::string hexaOnASquareBoard(const std::string& text) {
  json j = json::parse(text);
  j["mode"] = "hexa";
  return j.dump();
}

struct Joined {
  std::int64_t id = 0;
  std::string token;
};

// Runs each test once for each kind of store. The members are declared in the order they depend on
// each other: the store is opened in dir_, the Api works on the store and the Site on the Api.
// They are destroyed in reverse, so nothing outlives what it was built on.
class ApiTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    const std::string url = newStoreUrl(GetParam(), dir_, &skip);
    // A store kind that can't be had on this machine skips its tests with the reason instead of
    // failing them.
    if (url.empty()) GTEST_SKIP() << skip;
    store_ = openStore(url);
    start({});
  }

  // Builds the Api and Site anew over the same store, so a test can change the options half way
  // and keep its players and scores. The old Site goes first because it was built on the Api that
  // is about to be replaced. The clock is a lambda that reads now_ at each call, so a test moves
  // time by changing now_.
  void start(ApiOptions options) {
    site_.reset();
    api_ = std::make_unique<Api>(
        *store_, checkRecord, [this] { return now_; }, std::move(options));
    site_ = std::make_unique<Site>(*api_, std::nullopt);
  }

  // Hands the request straight to the Site without a socket, so what depends on reading HTTP from
  // a connection is not covered by these tests.
  Call call(const std::string& method, const std::string& target, const std::string& body = {},
            std::vector<std::pair<std::string, std::string>> headers = {}) {
    Request req;
    req.method = method;
    req.target = target;
    req.body = body;
    req.headers = std::move(headers);
    Call c;
    c.raw = site_->handle(req);
    c.status = c.raw.status;
    c.text = c.raw.body;
    // With exceptions turned off, text that isn't JSON gives a discarded value instead of ending
    // the test with a throw.
    c.body = json::parse(c.text, nullptr, false);
    return c;
  }

  // A refusal is recorded as a failure but does not stop the test, since a function that returns a
  // value can't use ASSERT. Fields absent from the reply give id 0 and an empty token.
  Joined join(const std::string& name) {
    const Call c = call("POST", "/v1/players", json{{"name", name}}.dump());
    EXPECT_EQ(c.status, 201) << c.text;
    return {c.body.value("id", std::int64_t(0)), c.body.value("token", std::string())};
  }

  Call submit(const Joined& who, const std::string& record) {
    return call("POST", "/v1/scores", record, {{"Authorization", "Bearer " + who.token}});
  }

  TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Api> api_;
  std::unique_ptr<Site> site_;
  std::int64_t now_ = 1767268800;  // 2026-01-01 12:00 UTC
};

TEST_P(ApiTest, RegisteringGivesAnIdAndATokenOrTheReason) {
  const Call ok = call("POST", "/v1/players", R"({"name": "  Zoë_1  "})");
  ASSERT_EQ(ok.status, 201) << ok.text;
  EXPECT_GT(ok.body["id"].get<std::int64_t>(), 0);
  EXPECT_EQ(ok.body["name"], "Zoë_1");
  EXPECT_EQ(ok.body["token"].get<std::string>().size(), 64u);
  // A second player may take the same name: join expects 201 again, and only the token must
  // differ.
  EXPECT_NE(join("Zoë_1").token, ok.body["token"]);

  const struct {
    const char* body;
    const char* reason;  // a part of it
  } bad[] = {
      {"", "not JSON"},
      {"{", "not JSON"},
      {"[]", "object"},
      {"{}", "missing"},
      {R"({"name": 7})", "string"},
      {R"({"name": "   "})", "empty"},
      {R"({"name": "abcdefghijklmnopqrstu"})", "longer than 20"},
      {R"({"name": "drop;table"})", "U+003B"},
  };
  // Only a part of each message is compared, so its wording may change around the words listed.
  // The long name has 21 letters, one over the limit, and U+003B is the semicolon.
  for (const auto& b : bad) {
    const Call c = call("POST", "/v1/players", b.body);
    EXPECT_EQ(c.status, 400) << b.body;
    EXPECT_NE(c.body.value("error", std::string()).find(b.reason), std::string::npos) << b.body << " " << c.text;
  }
}

TEST_P(ApiTest, SubmissionStatuses) {
  const Joined ada = join("Ada"), bob = join("Bob");
  const MadeRecord game = makeRecord({.seed = 7});
  const Call first = submit(ada, game.json);
  ASSERT_EQ(first.status, 201) << first.text;
  EXPECT_EQ(first.body["score"], game.score);
  EXPECT_EQ(first.body["rank"], 1);
  EXPECT_EQ(first.body["leaderboard"], "classic_8");
  EXPECT_TRUE(first.body["daily"].is_null());

  // Sending the same record again is harmless for its owner, who gets 200 and the first id, so a
  // client may retry after a lost reply. From another player the same game is a conflict.
  const Call again = submit(ada, game.json);
  EXPECT_EQ(again.status, 200) << again.text;
  EXPECT_EQ(again.body["id"], first.body["id"]);
  EXPECT_EQ(submit(bob, game.json).status, 409);

  // The requests are lambdas so that each is sent inside the loop, under its own case name. The
  // clock stands still in this test, so all of Bob's submissions fall in one minute; cases added
  // for him must keep him under the limit of 30.
  const struct {
    std::string name;
    std::function<Call()> send;
    int status;
  } cases[] = {
      {"tampered score", [&] { return submit(bob, tamperedScore(makeRecord({.seed = 8}).json)); }, 422},
      {"not JSON", [&] { return submit(bob, "{\"moves\": ["); }, 400},
      {"not a record", [&] { return submit(bob, R"({"version": 1})"); }, 400},
      {"unknown version", [&] { return submit(bob, R"({"version": 2})"); }, 400},
      {"a refused move", [&] { return submit(bob, withFirstDropTwice(makeRecord({.seed = 9}).json)); }, 422},
      {"from a stored position", [&] { return submit(bob, fromStoredPosition(10)); }, 422},
      {"empty body", [&] { return submit(bob, ""); }, 400},
      {"hexa on a square board", [&] { return submit(bob, hexaOnASquareBoard(makeRecord({.seed = 11}).json)); }, 400},
      {"no token", [&] { return call("POST", "/v1/scores", game.json); }, 401},
      {"not a bearer",
       [&] {
         return call("POST", "/v1/scores", game.json, {{"Authorization", "Basic abc"}});
       },
       401},
      {"unknown token",
       [&] {
         // This token has the 64 characters of a real one but belongs to nobody, while the next
         // case's is too short to be one. Both get the same 401.
         return submit({0, std::string(64, 'a')}, game.json);
       },
       401},
      {"malformed token",
       [&] {
         return submit({0, "x"}, game.json);
       },
       401},
      {"over 64 KB", [&] { return submit(bob, std::string(65 * 1024, ' ')); }, 413},
  };
  for (const auto& c : cases) {
    const Call r = c.send();
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.text;
    EXPECT_TRUE(r.body.contains("error")) << c.name << ": " << r.text;
  }
  // A 401 has to name the scheme the client should use, as HTTP asks.
  EXPECT_EQ(call("POST", "/v1/scores", game.json).header("WWW-Authenticate"), "Bearer");
  // Only the first one is on the board.
  const Call board = call("GET", "/v1/leaderboards/classic_8");
  // Ada's repeat, Bob's copy and all the refused cases must have left nothing behind.
  EXPECT_EQ(board.body["total"], 1);
}

TEST_P(ApiTest, MoreThanThirtySubmissionsAMinuteWait) {
  const Joined ada = join("Ada");
  // The clock moves a second after each request, so the 30 fall at seconds 0 to 29 and the next
  // one comes at second 30. Every third body is nonsense, which makes ten refused records among
  // them.
  for (int i = 0; i < 30; ++i) {
    // Refused records count too.
    const std::string body = i % 3 ? makeRecord({.seed = std::uint64_t(100 + i)}).json : "nonsense";
    const Call c = submit(ada, body);
    ASSERT_NE(c.status, 429) << i;
    now_ += 1;
  }
  const Call over = submit(ada, makeRecord({.seed = 999}).json);
  EXPECT_EQ(over.status, 429) << over.text;
  EXPECT_EQ(over.header("Retry-After"), "60");
  // The limit is each player's own. Bob sends the very record Ada was just refused, and 201
  // instead of 409 shows that her attempt stored nothing.
  EXPECT_EQ(submit(join("Bob"), makeRecord({.seed = 999}).json).status, 201);
  now_ += 31;  // the first of the 30 is now over a minute old
  EXPECT_EQ(submit(ada, makeRecord({.seed = 998}).json).status, 201);
}

TEST_P(ApiTest, LeaderboardListsEachPlayersBestOnceWithRanks) {
  // Five players, two games each; scores from the games themselves.
  std::vector<Joined> players;
  std::map<std::int64_t, int> best;
  std::uint64_t seed = 1;
  for (int p = 0; p < 5; ++p) {
    players.push_back(join("Player " + std::to_string(p)));
    for (int g = 0; g < 2; ++g) {
      // Each game has its own seed, since a record already stored for another player would be
      // refused.
      const MadeRecord r = makeRecord({.seed = seed++});
      ASSERT_EQ(submit(players.back(), r.json).status, 201);
      best[players.back().id] = std::max(best[players.back().id], r.score);
    }
  }
  const Call top = call("GET", "/v1/leaderboards/classic_8");
  ASSERT_EQ(top.status, 200) << top.text;
  EXPECT_EQ(top.body["total"], 5);
  ASSERT_EQ(top.body["entries"].size(), 5u);
  // Higher than the first entry's score, so that the descending order can be checked from the
  // first entry on.
  int previous = 1 << 30;
  for (const json& e : top.body["entries"]) {
    const std::int64_t id = e["player"];
    EXPECT_EQ(e["score"], best[id]);
    EXPECT_LE(e["score"].get<int>(), previous);
    previous = e["score"];
    int above = 0;
    // The rank is one more than the number of players with a strictly better best, so equal scores
    // share a rank: bests of 90, 70, 70 and 50 would rank 1, 2, 2 and 4.
    for (const auto& [p, s] : best) above += s > best[id];
    EXPECT_EQ(e["rank"], above + 1);
    EXPECT_EQ(e["name"].get<std::string>().rfind("Player ", 0), 0u);
    // The entry's record is there to watch.
    const Call rec = call("GET", "/v1/records/" + std::to_string(e["record"].get<std::int64_t>()));
    EXPECT_EQ(rec.status, 200);
    EXPECT_EQ(rec.body["score"], best[id]);
  }
  const Call two = call("GET", "/v1/leaderboards/classic_8?limit=2");
  EXPECT_EQ(two.body["entries"].size(), 2u);
  // The total counts the players on the board, not the entries on the page.
  EXPECT_EQ(two.body["total"], 5);

  const std::int64_t last = top.body["entries"][4]["player"];
  // Nobody comes after the last player, so the window of three can't be centred on them and moves
  // up: it holds entries 2, 3 and 4 of the full list, with the player at its end. The /api prefix
  // leads to the same leaderboard.
  const Call around = call("GET", "/api/v1/leaderboards/classic_8?around=" + std::to_string(last) + "&limit=3");
  ASSERT_EQ(around.status, 200) << around.text;
  ASSERT_EQ(around.body["entries"].size(), 3u);
  EXPECT_EQ(around.body["entries"][2]["player"], last);
  EXPECT_EQ(around.body["entries"][0]["rank"], top.body["entries"][2]["rank"]);

  // A malformed request gets 400, and a well-formed one that names nothing gets 404. So record 0
  // is a bad id while 123456 is just not there, and February 30 is refused although it has the
  // shape of a date.
  const struct {
    const char* target;
    int status;
  } bad[] = {
      {"/v1/leaderboards/classic_8?limit=0", 400},
      {"/v1/leaderboards/classic_8?limit=101", 400},
      {"/v1/leaderboards/classic_8?limit=x", 400},
      {"/v1/leaderboards/classic_8?around=abc", 400},
      {"/v1/leaderboards/classic_8?around=99999", 404},
      {"/v1/leaderboards/classic_8?sort=up", 400},
      {"/v1/leaderboards/classic_8?limit=%zz", 400},
      {"/v1/leaderboards/classic_9", 404},
      {"/v1/leaderboards/daily/2026-02-30", 400},
      {"/v1/leaderboards/daily/today", 400},
      {"/v1/records/0", 400},
      {"/v1/records/abc", 400},
      {"/v1/records/123456", 404},
      {"/v1/nothing", 404},
      {"/elsewhere", 404},
  };
  for (const auto& b : bad) {
    const Call c = call("GET", b.target);
    EXPECT_EQ(c.status, b.status) << b.target << " " << c.text;
    EXPECT_TRUE(c.body.contains("error")) << b.target;
  }
  // A board that exists but has no scores yet is an empty list, unlike classic_9, which is no
  // board at all.
  EXPECT_EQ(call("GET", "/v1/leaderboards/hexa_hex").body["total"], 0);
  EXPECT_EQ(call("DELETE", "/v1/leaderboards/classic_8").status, 405);
  EXPECT_EQ(call("GET", "/v1/scores").header("Allow"), "POST");
}

TEST_P(ApiTest, DailyGameAndItsLeaderboard) {
  const Call daily = call("GET", "/v1/daily");
  ASSERT_EQ(daily.status, 200);
  EXPECT_EQ(daily.body["date"], "2026-01-01");
  EXPECT_EQ(daily.body["mode"], "classic");
  EXPECT_EQ(daily.body["board"], 8);
  EXPECT_EQ(daily.body["seed"], dailySeed("2026-01-01"));

  const Joined ada = join("Ada"), bob = join("Bob");
  // Plays a game of the given day. With maxMoves left at -1 it must run to its end, and with a
  // limit it must stop before it; the check keeps the cases below from testing the wrong kind of
  // game. A nonzero plus moves the seed away from the day's.
  auto dailyGame = [](const std::string& date, int maxMoves = -1, std::uint64_t plus = 0) {
    MadeRecord r = makeRecord({.seed = dailySeed(date) + plus, .daily = date, .maxMoves = maxMoves});
    EXPECT_EQ(r.over, maxMoves < 0) << "the test's game did not end: " << r.moves << " moves";
    return r;
  };
  // Unfinished: on the mode's board, not on the day's.
  const Call part = submit(ada, dailyGame("2026-01-01", 2).json);
  ASSERT_EQ(part.status, 201) << part.text;
  EXPECT_EQ(part.body["daily"]["counted"], false);
  const MadeRecord first = dailyGame("2026-01-01");
  const Call counted = submit(ada, first.json);
  ASSERT_EQ(counted.status, 201) << counted.text;
  EXPECT_EQ(counted.body["daily"]["date"], "2026-01-01");
  EXPECT_EQ(counted.body["daily"]["counted"], true);
  EXPECT_EQ(counted.body["daily"]["rank"], 1);
  // A second finished game of the day: accepted, the first still counts.
  const MadeRecord second = makeRecord({.seed = dailySeed("2026-01-01"), .daily = "2026-01-01", .variant = 1});
  ASSERT_TRUE(second.over);
  ASSERT_NE(second.json, first.json);
  const Call again = submit(ada, second.json);
  ASSERT_EQ(again.status, 201) << again.text;
  EXPECT_EQ(again.body["daily"]["counted"], false);
  EXPECT_EQ(again.body["daily"]["rank"], 1);
  // Yesterday's still counts on its day; older only on the mode's board.
  const Call yesterday = submit(bob, dailyGame("2025-12-31").json);
  EXPECT_EQ(yesterday.status, 201) << yesterday.text;
  EXPECT_EQ(yesterday.body["daily"]["counted"], true);
  const Call old = submit(bob, dailyGame("2025-12-30").json);
  EXPECT_EQ(old.status, 201) << old.text;
  EXPECT_EQ(old.body["daily"]["counted"], false);
  EXPECT_EQ(submit(bob, dailyGame("2026-01-02").json).status, 422);         // not yet
  EXPECT_EQ(submit(bob, dailyGame("2026-01-01", -1, 1).json).status, 422);  // another seed
  // The date and seed are right but the board is 10, not the daily game's 8.
  EXPECT_EQ(submit(bob, makeRecord({.board = 10, .seed = dailySeed("2026-01-01"), .daily = "2026-01-01"}).json).status,
            422);

  const Call today = call("GET", "/v1/leaderboards/daily/2026-01-01");
  ASSERT_EQ(today.status, 200) << today.text;
  EXPECT_EQ(today.body["date"], "2026-01-01");
  ASSERT_EQ(today.body["entries"].size(), 1u);
  EXPECT_EQ(today.body["entries"][0]["player"], ada.id);
  // The first finished game's score stands, whatever the second one reached.
  EXPECT_EQ(today.body["entries"][0]["score"], first.score);
  EXPECT_EQ(call("GET", "/v1/leaderboards/daily/2025-12-31").body["total"], 1);
  EXPECT_EQ(call("GET", "/v1/leaderboards/daily/2025-12-30").body["total"], 0);
  // The clock starts at noon, so a full day later it is noon again, well away from the change of
  // date.
  now_ += 86400;
  EXPECT_EQ(call("GET", "/v1/daily").body["date"], "2026-01-02");
}

TEST_P(ApiTest, CorsForTheOriginsAllowed) {
  start({.allowOrigins = {"https://play.example"}});
  const Call allowed = call("GET", "/v1/health", {}, {{"Origin", "https://play.example"}});
  EXPECT_EQ(allowed.status, 200);
  EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "https://play.example");
  EXPECT_EQ(allowed.header("Vary"), "Origin");
  const Call other = call("GET", "/v1/health", {}, {{"Origin", "https://elsewhere.example"}});
  EXPECT_EQ(other.header("Access-Control-Allow-Origin"), "");
  // The browser sends this by itself before a POST with an Authorization header, and makes the
  // real request only if that header is among those allowed.
  const Call preflight = call("OPTIONS", "/v1/scores", {},
                              {{"Origin", "https://play.example"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "https://play.example");
  EXPECT_NE(preflight.header("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  // Errors carry the header too, so the page can read the reason.
  const Call error = call("POST", "/v1/players", "{", {{"Origin", "https://play.example"}});
  EXPECT_EQ(error.status, 400);
  EXPECT_EQ(error.header("Access-Control-Allow-Origin"), "https://play.example");

  start({.allowOrigins = {"*"}});
  // With the wildcard the answer is the star itself, not the caller's origin.
  EXPECT_EQ(call("GET", "/v1/daily", {}, {{"Origin", "http://x"}}).header("Access-Control-Allow-Origin"), "*");
  // The default options allow no origin, so no CORS header is sent.
  start({});
  EXPECT_EQ(call("GET", "/v1/daily", {}, {{"Origin", "http://x"}}).header("Access-Control-Allow-Origin"), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, ApiTest, ::testing::ValuesIn(kStoreKinds),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace varnel::server::test
