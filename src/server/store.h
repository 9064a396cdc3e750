#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnel::server {

// The store failed (disk, connection): the request gets a 503, the process
// goes on.
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Player {
  std::int64_t id = 0;
  std::string name;
};

// A record that replayed, on its way into the store.
struct AcceptedRecord {
  std::string leaderboard;           // "classic_8", ...
  std::optional<std::string> daily;  // "daily_YYYY-MM-DD" when it counts for that day
  int score = 0;
  bool over = false;
  std::string hash;  // hex SHA-256 of the canonical text
  std::string body;  // the canonical text
};

struct Submission {
  std::int64_t player = 0;
  std::int64_t now = 0;                  // seconds since 1970, UTC
  int perMinute = 30;                    // submissions a player may make in 60 s
  std::optional<AcceptedRecord> record;  // none: refused, counted for the limit only
};

struct SubmitResult {
  enum class Status {
    created,      // a new entry
    duplicate,    // this player sent this record before: the same entry
    taken,        // another player sent this record first
    rateLimited,  // over the limit; nothing stored
    refused,      // the submission had no record; counted
  };
  Status status = Status::refused;
  std::int64_t record = 0;
  int score = 0;
  std::string leaderboard;
  // 1 + the other players whose best is above this score.
  std::int64_t rank = 0;
  // Rank on the day's board, when the record counts there.
  std::optional<std::int64_t> dailyRank;
  std::optional<std::string> daily;  // that board, "daily_YYYY-MM-DD"
  // Whether this record is the one the day's board counts for the player
  // (the first finished game of the day).
  bool dailyCounted = false;
};

struct Entry {
  std::int64_t rank = 0;
  std::int64_t player = 0;
  std::string name;
  int score = 0;
  std::int64_t record = 0;
};

struct Page {
  std::int64_t total = 0;  // players on the board
  std::vector<Entry> entries;
};

// Rows for loading a board in bulk (benchmarks, imports): one new player and
// one record each.
struct BulkScore {
  std::string name;
  int score = 0;
  std::string body;
};

// Where players, records and leaderboards live. Every method is safe to call
// from many threads at once; nothing is kept in the process between calls,
// so several server processes can share one database.
class Store {
 public:
  virtual ~Store() = default;

  // The new player's id. tokenHash is the hex SHA-256 of its token.
  virtual std::int64_t createPlayer(const std::string& name, const std::string& tokenHash, std::int64_t now) = 0;
  virtual std::optional<Player> playerByToken(const std::string& tokenHash) = 0;
  virtual std::optional<Player> player(std::int64_t id) = 0;

  // Submissions the player made in the 60 s up to `now`.
  virtual int recentSubmissions(std::int64_t player, std::int64_t now) = 0;
  // Counts the submission against the player's limit and, when it carries a
  // record, stores it and updates the player's bests, all in one durable
  // commit before it returns.
  virtual SubmitResult submit(const Submission& s) = 0;

  // The board's best entries, best first.
  virtual Page top(const std::string& board, int limit) = 0;
  // `limit` entries around the player's best, the player as near the middle
  // as the board allows; none when the player has no entry there.
  virtual std::optional<Page> around(const std::string& board, std::int64_t player, int limit) = 0;

  virtual std::optional<std::string> record(std::int64_t id) = 0;
  // Whether the store answers.
  virtual bool healthy() = 0;

  virtual void bulkLoad(const std::string& board, const std::vector<BulkScore>& rows, std::int64_t now) = 0;
};

// "sqlite:PATH" or "postgresql://..." / "postgres://..." (a pool of
// pgConnections); throws
// std::invalid_argument for another form and StoreError when it cannot open.
std::unique_ptr<Store> openStore(const std::string& url, int pgConnections = 16);

}  // namespace varnel::server
