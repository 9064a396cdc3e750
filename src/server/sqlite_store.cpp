/*
 * Keeps players, records, bests and per-score counts in one SQLite file and works out ranks from
 * them. A writing method hands write() a lambda and blocks; writeLoop runs queued lambdas on
 * writer_, each in its own savepoint, and answers the callers after the shared commit. A reading
 * method borrows a Connection through read(), which opens one when none is idle and takes it back
 * afterwards. Both run their SQL through Statement, which reuses what its connection has prepared.
 * Changes to bests and score_counts belong in the same write, because totals and ranks come from
 * the counts, not from counting bests.
 */
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/ranking.h"
#include "server/tokens.h"

namespace varnel::server {

namespace {

// sqlite3_errmsg describes the connection's latest call, so this has to run before anything else
// uses db.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw StoreError(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// A connection and the statements prepared on it, kept for its life:
// preparing costs more than running most of these queries.
struct Connection {
  sqlite3* db = nullptr;
  // Keyed by the pointer, not the text. That works for string literals, whose address stays put;
  // SQL built in a temporary buffer could reuse an address and fetch the wrong statement.
  std::unordered_map<const char*, sqlite3_stmt*> statements;
  explicit Connection(sqlite3* handle) : db(handle) {}
  ~Connection() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is still unfinalized,
    // and the connection would stay open.
    for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  // A copy would finalize and close the same handles a second time.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // The id belongs to this connection's latest insert, so read it before the next one. Inserts
  // into WITHOUT ROWID tables such as bests leave it alone.
  std::int64_t lastId() const { return sqlite3_last_insert_rowid(db); }
};

// One use of a connection's prepared statement; parameters bound by
// position, from 1. At most one use of a statement at a time.
class Statement {
 public:
  // Prepares the SQL at its first use on this connection; later uses find it in the map. The
  // Statement borrows the handle and the Connection finalizes it.
  Statement(Connection& c, const char* sql) : db_(c.db) {
    auto it = c.statements.find(sql);
    if (it == c.statements.end()) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(c.db, "prepare");
      it = c.statements.emplace(sql, stmt).first;
    }
    stmt_ = it->second;
  }
  // Ends the use even when a query stopped at its first row or threw. An unreset statement would
  // keep its read snapshot open and reject the next bind.
  ~Statement() { reset(); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int i, std::int64_t v) {
    check(sqlite3_bind_int64(stmt_, i, v));
    return *this;
  }
  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string may be bound and
    // be gone by the time the statement runs.
    check(sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bindNull(int i) {
    check(sqlite3_bind_null(stmt_, i));
    return *this;
  }
  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
  }
  void run() {
    while (step()) {
    }
  }
  void reset() {
    // The result repeats the error of the last step, which step() has already thrown, so it is not
    // checked.
    sqlite3_reset(stmt_);
    // sqlite3_reset alone keeps the old parameters; clearing them makes a forgotten bind read as
    // NULL, not as the previous row's value.
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string text(int col) const {
    // A NULL column gives a null pointer and becomes an empty string. The text is fetched before
    // its byte count, so the count is that of the UTF-8 form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(db_, "bind");
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // SQLite allocated the message; it is copied so that it can be freed before the throw.
    std::string text = message ? message : "?";
    sqlite3_free(message);
    throw StoreError(std::string("sqlite: ") + text);
  }
}

// Run at every open, so each statement must do nothing when its work is already done. The hash is
// unique across all players, which is what tells a duplicate or taken record. bests holds one row
// per board and player, and its index follows the listing order: higher score first, then the
// lower record id. In score_counts, level 0 has the score itself as key.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT OR IGNORE INTO meta (key, value) VALUES ('schema', '1');
CREATE TABLE IF NOT EXISTS players (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS records (
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL,
  board TEXT NOT NULL,
  score INTEGER NOT NULL,
  over INTEGER NOT NULL,
  daily TEXT,
  hash TEXT NOT NULL UNIQUE,
  body TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS bests (
  board TEXT NOT NULL,
  player INTEGER NOT NULL,
  score INTEGER NOT NULL,
  record INTEGER NOT NULL,
  PRIMARY KEY (board, player)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS bests_order ON bests (board, score DESC, record);
CREATE TABLE IF NOT EXISTS score_counts (
  board TEXT NOT NULL,
  level INTEGER NOT NULL,
  key INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY (board, level, key)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS attempts (player INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS attempts_player ON attempts (player, at);
)sql";

sqlite3* openConnection(const std::string& path, bool reader) {
  // Memory statistics take one lock of the whole process at every
  // allocation, which many readers at once queue on; nothing here reads them.
  static const bool configured = [] {
    // The setting is only accepted before SQLite is initialized, hence the static: the first open
    // does both, once, and other threads wait for it.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  (void)configured;
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own lock on the connection, so a connection must never be used by two
  // threads at once. The writer thread and the reader pool keep to that.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the error text and has to be closed
    // after the text is copied.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError("cannot open " + path + ": " + why);
  }
  // Waits up to 10 seconds for a lock held by another connection, perhaps in another process,
  // before a call fails as busy.
  sqlite3_busy_timeout(db, 10000);
  try {
    exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at every commit: a commit is on disk
    // before the reply that says so.
    exec(db, "PRAGMA synchronous=FULL");
    if (reader) {
      // Makes SQLite reject a write on a pooled connection, so changes can't slip past the writer
      // thread.
      exec(db, "PRAGMA query_only=1");
      // Reads map the file instead of copying pages into each connection.
      exec(db, "PRAGMA mmap_size=1073741824");
    }
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  return db;
}

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {
    // The order matters: the tables exist before a caller can read, and the writer connection is
    // complete before the thread that uses it starts. From then on only that thread touches
    // writer_.
    writer_ = std::make_unique<Connection>(openConnection(path_, false));
    exec(writer_->db, kSchema);
    thread_ = std::thread([this] { writeLoop(); });
  }

  ~SqliteStore() override {
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex so that writeLoop can't miss it between testing its condition and
      // going to sleep.
      stopping_ = true;
    }
    wake_.notify_all();
    // Returns once the jobs already queued are done; the members the loop uses must outlive it.
    thread_.join();
  }

  std::int64_t createPlayer(const std::string& name, const std::string& tokenHash, std::int64_t now) override {
    // Capturing by reference is fine because write() does not return before the lambda has run or
    // failed.
    return write<std::int64_t>([&](Connection& db) {
      Statement s(db, "INSERT INTO players (name, token_hash, created) VALUES (?1, ?2, ?3)");
      s.bind(1, name).bind(2, tokenHash).bind(3, now).run();
      return db.lastId();
    });
  }

  std::optional<Player> playerByToken(const std::string& tokenHash) override {
    return read<std::optional<Player>>([&](Connection& db) -> std::optional<Player> {
      Statement s(db, "SELECT id, name FROM players WHERE token_hash = ?1");
      s.bind(1, tokenHash);
      if (!s.step()) return std::nullopt;
      return Player{s.integer(0), s.text(1)};
    });
  }

  std::optional<Player> player(std::int64_t id) override {
    return read<std::optional<Player>>([&](Connection& db) -> std::optional<Player> {
      Statement s(db, "SELECT id, name FROM players WHERE id = ?1");
      s.bind(1, id);
      if (!s.step()) return std::nullopt;
      return Player{s.integer(0), s.text(1)};
    });
  }

  int recentSubmissions(std::int64_t player, std::int64_t now) override {
    return read<int>([&](Connection& db) {
      Statement s(db, "SELECT COUNT(*) FROM attempts WHERE player = ?1 AND at > ?2");
      // The same window as in submitIn: with now at 1000, an attempt at 941 counts and one at 940
      // does not.
      s.bind(1, player).bind(2, now - 60);
      s.step();
      return int(s.integer(0));
    });
  }

  SubmitResult submit(const Submission& sub) override {
    return write<SubmitResult>([&](Connection& db) { return submitIn(db, sub); });
  }

  Page top(const std::string& board, int limit) override {
    return read<Page>([&](Connection& db) {
      Page page;
      page.total = total(db, board);
      Statement s(db,
                  "SELECT b.player, p.name, b.score, b.record FROM bests b JOIN players p ON p.id = b.player "
                  "WHERE b.board = ?1 ORDER BY b.score DESC, b.record LIMIT ?2");
      s.bind(1, board).bind(2, limit);
      while (s.step()) page.entries.push_back({0, s.integer(0), s.text(1), int(s.integer(2)), s.integer(3)});
      // The rows come out of the query in board order with rank 0 as a placeholder, filled in
      // here.
      rankTop(page.entries);
      return page;
    });
  }

  std::optional<Page> around(const std::string& board, std::int64_t player, int limit) override {
    return read<std::optional<Page>>([&](Connection& db) -> std::optional<Page> {
      // The player's own row comes first: its score and record id are the point from which both
      // neighbour queries start.
      Entry self;
      {
        Statement s(db,
                    "SELECT b.player, p.name, b.score, b.record FROM bests b JOIN players p ON p.id = b.player "
                    "WHERE b.board = ?1 AND b.player = ?2");
        s.bind(1, board).bind(2, player);
        if (!s.step()) return std::nullopt;
        self = {0, s.integer(0), s.text(1), int(s.integer(2)), s.integer(3)};
      }
      // Fetches up to limit rows on one side, nearest first. Taking the full limit from each side
      // leaves enough to fill the window when the player is near an end of the board. For a player
      // at score 50 with record 9, the rows above start with ties at 50 from record 8 downwards,
      // then go on to higher scores.
      auto neighbours = [&](const char* sql) {
        std::vector<Entry> out;
        Statement s(db, sql);
        s.bind(1, board).bind(2, self.score).bind(3, self.record).bind(4, limit);
        while (s.step()) out.push_back({0, s.integer(0), s.text(1), int(s.integer(2)), s.integer(3)});
        return out;
      };
      // Each half of an OR on its own, so both walk the board's index.
      const auto above = neighbours(
          "SELECT player, name, score, record FROM ("
          " SELECT * FROM (SELECT b.player, p.name, b.score, b.record FROM bests b JOIN players p ON p.id = b.player"
          "  WHERE b.board = ?1 AND b.score = ?2 AND b.record < ?3 ORDER BY b.record DESC LIMIT ?4)"
          " UNION ALL"
          " SELECT * FROM (SELECT b.player, p.name, b.score, b.record FROM bests b JOIN players p ON p.id = b.player"
          "  WHERE b.board = ?1 AND b.score > ?2 ORDER BY b.score ASC, b.record DESC LIMIT ?4))"
          " ORDER BY score ASC, record DESC LIMIT ?4");
      // The mirror image: ties with a later record first, then lower scores, again nearest first.
      const auto below = neighbours(
          "SELECT player, name, score, record FROM ("
          " SELECT * FROM (SELECT b.player, p.name, b.score, b.record FROM bests b JOIN players p ON p.id = b.player"
          "  WHERE b.board = ?1 AND b.score = ?2 AND b.record > ?3 ORDER BY b.record ASC LIMIT ?4)"
          " UNION ALL"
          " SELECT * FROM (SELECT b.player, p.name, b.score, b.record FROM bests b JOIN players p ON p.id = b.player"
          "  WHERE b.board = ?1 AND b.score < ?2 ORDER BY b.score DESC, b.record ASC LIMIT ?4))"
          " ORDER BY score DESC, record ASC LIMIT ?4");
      Page page;
      page.total = total(db, board);
      page.entries = aroundWindow(above, self, below, limit);
      // Entries run best first, so the two ends bound the scores whose counts are needed.
      const int high = page.entries.front().score, low = page.entries.back().score;
      std::map<int, std::int64_t> playersWith;
      Statement s(db, "SELECT key, n FROM score_counts WHERE board = ?1 AND level = 0 AND key >= ?2 AND key <= ?3");
      s.bind(1, board).bind(2, low).bind(3, high);
      while (s.step()) playersWith[int(s.integer(0))] = s.integer(1);
      // The first entry's rank is 1 plus the players above its score: 4 above gives 5. The map has
      // the full number of players at each score, including ties the window cuts off: if 3 share
      // that score, the next score ranks 8 even when only one of them is shown.
      rankRun(page.entries, 1 + playersAbove(db, board, high), playersWith);
      return page;
    });
  }

  std::optional<std::string> record(std::int64_t id) override {
    return read<std::optional<std::string>>([&](Connection& db) -> std::optional<std::string> {
      Statement s(db, "SELECT body FROM records WHERE id = ?1");
      s.bind(1, id);
      if (!s.step()) return std::nullopt;
      return s.text(0);
    });
  }

  bool healthy() override {
    // Opening a connection can fail as well as the query, and both arrive as StoreError. This
    // exercises the read side only.
    try {
      return read<bool>([](Connection& db) {
        Statement s(db, "SELECT 1");
        return s.step();
      });
    } catch (const StoreError&) {
      return false;
    }
  }

  void bulkLoad(const std::string& board, const std::vector<BulkScore>& rows, std::int64_t now) override {
    // The whole load is one job, so a failing row undoes all of it.
    write<int>([&](Connection& db) {
      Statement player(db, "INSERT INTO players (name, token_hash, created) VALUES (?1, ?2, ?3)");
      Statement record(db,
                       "INSERT INTO records (player, board, score, over, daily, hash, body, created) "
                       "VALUES (?1, ?2, ?3, 1, NULL, ?4, ?5, ?6)");
      Statement best(db, "INSERT INTO bests (board, player, score, record) VALUES (?1, ?2, ?3, ?4)");
      Statement delta(db,
                      "INSERT INTO score_counts (board, level, key, n) VALUES (?1, ?2, ?3, ?4) "
                      "ON CONFLICT (board, level, key) DO UPDATE SET n = n + excluded.n");
      // Changes are summed by level and key first, so a count shared by many rows is written once.
      std::map<std::pair<int, std::int64_t>, std::int64_t> counts;
      for (const BulkScore& row : rows) {
        const std::int64_t id = insertReset(player, [&](Statement& s) {
          // A random stand-in: no token hashes to it.
          s.bind(1, row.name).bind(2, newToken()).bind(3, now);
        });
        const std::int64_t rid = insertReset(record, [&](Statement& s) {
          s.bind(1, id).bind(2, board).bind(3, row.score).bind(4, "bulk-" + std::to_string(id));
          s.bind(5, row.body).bind(6, now);
        });
        insertReset(best, [&](Statement& s) { s.bind(1, board).bind(2, id).bind(3, row.score).bind(4, rid); });
        for (const CountDelta& d : countDeltas(board, std::nullopt, row.score)) counts[{d.level, d.key}] += d.n;
      }
      for (const auto& count : counts)
        insertReset(delta, [&](Statement& s) {
          s.bind(1, board).bind(2, count.first.first).bind(3, count.first.second).bind(4, count.second);
        });
      // The planner's statistics for the tables as they now are.
      exec(db.db, "ANALYZE");
      // write() needs a value to carry back; this one is ignored.
      return 0;
    });
  }

 private:
  // Resets after each row so that the same Statement can be bound again in a loop. The id is read
  // from writer_, so call it only inside a write job, with a statement of that connection.
  template <class Bind>
  std::int64_t insertReset(Statement& s, Bind bind) {
    bind(s);
    s.run();
    s.reset();
    return writer_->lastId();
  }

  static std::int64_t total(Connection& db, const std::string& board) {
    // Adds up a single level, since adding several would count players more than once. SUM over no
    // rows is NULL; COALESCE makes an empty board 0.
    Statement s(db, "SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ?1 AND level = ?2");
    s.bind(1, board).bind(2, kRankLevels - 1);
    s.step();
    return s.integer(0);
  }

  static std::int64_t playersAbove(Connection& db, const std::string& board, int score) {
    // Splits the scores above this one into a range per level, each excluding its start and
    // including its end. The SQL spells out four levels, so kRankLevels and the text must change
    // together: level 0 binds ?2 and ?3, level 3 binds ?8 and ?9. Without COALESCE one empty range
    // would turn the whole sum into NULL.
    const auto ranges = aboveRanges(score);
    Statement s(
        db,
        "SELECT "
        "(SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ?1 AND level = 0 AND key > ?2 AND key <= ?3)"
        " + (SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ?1 AND level = 1 AND key > ?4 AND key <= ?5)"
        " + (SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ?1 AND level = 2 AND key > ?6 AND key <= ?7)"
        " + (SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = ?1 AND level = 3 AND key > ?8 AND key <= ?9)");
    s.bind(1, board);
    for (int l = 0; l < kRankLevels; ++l)
      s.bind(2 + 2 * l, ranges[std::size_t(l)].after).bind(3 + 2 * l, ranges[std::size_t(l)].last);
    s.step();
    return s.integer(0);
  }

  static std::optional<int> bestOf(Connection& db, const std::string& board, std::int64_t player) {
    Statement s(db, "SELECT score FROM bests WHERE board = ?1 AND player = ?2");
    s.bind(1, board).bind(2, player);
    // No row is kept apart from a best of 0, which is a real score.
    if (!s.step()) return std::nullopt;
    return int(s.integer(0));
  }

  static void applyDeltas(Connection& db, const std::vector<CountDelta>& deltas) {
    // Adds to the existing count or starts a new one, so a delta is a change and not a new total:
    // a stored 3 with a delta of -1 becomes 2.
    Statement s(db,
                "INSERT INTO score_counts (board, level, key, n) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (board, level, key) DO UPDATE SET n = n + excluded.n");
    for (const CountDelta& d : deltas) {
      s.bind(1, d.board).bind(2, d.level).bind(3, d.key).bind(4, d.n).run();
      s.reset();
    }
  }

  // Rank of a score for a player: 1 + the other players above it.
  static std::int64_t rankFor(Connection& db, const std::string& board, std::int64_t player, int score) {
    std::int64_t above = playersAbove(db, board, score);
    const auto own = bestOf(db, board, player);
    // The player's own better best is among those counted above and must not push the score down.
    // With a score of 40, an own best of 60 and others at 50 and 70, 3 are above, 2 remain and the
    // rank is 3.
    if (own && *own > score) --above;
    return above + 1;
  }

  static SubmitResult submitIn(Connection& db, const Submission& sub) {
    // The status starts as refused, which below also serves as "no entry found yet".
    SubmitResult out;
    // Drops attempts that have left the 60 s window, so the count that follows needs no time
    // condition.
    Statement(db, "DELETE FROM attempts WHERE player = ?1 AND at <= ?2")
        .bind(1, sub.player)
        .bind(2, sub.now - 60)
        .run();
    {
      Statement s(db, "SELECT COUNT(*) FROM attempts WHERE player = ?1");
      s.bind(1, sub.player).step();
      // With perMinute at 30, the 31st submission in the window stops here. It is not added to
      // attempts, so retrying does not prolong the wait.
      if (s.integer(0) >= sub.perMinute) {
        out.status = SubmitResult::Status::rateLimited;
        return out;
      }
    }
    // Counted before the record is looked at, so refused and repeated submissions use up the
    // allowance too.
    Statement(db, "INSERT INTO attempts (player, at) VALUES (?1, ?2)").bind(1, sub.player).bind(2, sub.now).run();
    if (!sub.record) return out;
    const AcceptedRecord& rec = *sub.record;
    out.score = rec.score;
    out.leaderboard = rec.leaderboard;
    {
      Statement s(db, "SELECT id, player FROM records WHERE hash = ?1");
      s.bind(1, rec.hash);
      if (s.step()) {
        out.record = s.integer(0);
        // The hash decides whose record it is: the sender's own is a duplicate, anyone else's is
        // taken. Either way out.record is the id already stored.
        out.status = s.integer(1) == sub.player ? SubmitResult::Status::duplicate : SubmitResult::Status::taken;
      }
    }
    if (out.status == SubmitResult::Status::refused) {
      Statement s(db,
                  "INSERT INTO records (player, board, score, over, daily, hash, body, created) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
      s.bind(1, sub.player).bind(2, rec.leaderboard).bind(3, rec.score).bind(4, rec.over ? 1 : 0);
      if (rec.daily)
        s.bind(5, *rec.daily);
      else
        s.bindNull(5);
      s.bind(6, rec.hash).bind(7, rec.body).bind(8, sub.now).run();
      out.record = db.lastId();
      out.status = SubmitResult::Status::created;

      std::vector<CountDelta> deltas;
      // Read before the upsert overwrites it: countDeltas needs the old score to move the player
      // from there to the new one.
      const auto before = bestOf(db, rec.leaderboard, sub.player);
      // An equal score changes nothing, so the player keeps the earlier record and with it the
      // better place among ties.
      if (!before || rec.score > *before) {
        Statement(db,
                  "INSERT INTO bests (board, player, score, record) VALUES (?1, ?2, ?3, ?4) "
                  "ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, record = excluded.record")
            .bind(1, rec.leaderboard)
            .bind(2, sub.player)
            .bind(3, rec.score)
            .bind(4, out.record)
            .run();
        deltas = countDeltas(rec.leaderboard, before, rec.score);
      }
      // The day's board keeps a player's first finished game only.
      if (rec.daily && rec.over && !bestOf(db, *rec.daily, sub.player)) {
        Statement(db, "INSERT INTO bests (board, player, score, record) VALUES (?1, ?2, ?3, ?4)")
            .bind(1, *rec.daily)
            .bind(2, sub.player)
            .bind(3, rec.score)
            .bind(4, out.record)
            .run();
        // Without an earlier score on this board there is nothing to take away, only the new entry
        // to add.
        for (CountDelta& d : countDeltas(*rec.daily, std::nullopt, rec.score)) deltas.push_back(std::move(d));
      }
      std::sort(deltas.begin(), deltas.end());
      applyDeltas(db, deltas);
    }
    // Another player's record gets its id and score back but no rank; a duplicate goes on and gets
    // its rank as of now.
    if (out.status == SubmitResult::Status::taken) return out;
    // Comes after applyDeltas, so the counts already include this submission.
    out.rank = rankFor(db, rec.leaderboard, sub.player, rec.score);
    if (rec.daily) {
      out.daily = rec.daily;
      Statement s(db, "SELECT record, score FROM bests WHERE board = ?1 AND player = ?2");
      s.bind(1, *rec.daily).bind(2, sub.player);
      if (s.step()) {
        // The row may belong to an earlier game. If the first finished game scored 30 and this one
        // 80, dailyCounted is false and dailyRank is the place of the 30.
        out.dailyCounted = s.integer(0) == out.record;
        out.dailyRank = 1 + playersAbove(db, *rec.daily, int(s.integer(1)));
      }
    }
    return out;
  }

  // ---- Reads: a pool of connections ----

  template <class T, class F>
  T read(F f) {
    std::unique_ptr<Connection> c;
    {
      // Held only to take a connection out; the query itself runs without the lock, so reads don't
      // wait for each other.
      std::lock_guard lock(readMutex_);
      if (!readers_.empty()) {
        c = std::move(readers_.back());
        readers_.pop_back();
      }
    }
    // The pool has no upper limit: it grows to the largest number of reads that ran at once and
    // keeps those connections until the store closes.
    if (!c) c = std::make_unique<Connection>(openConnection(path_, true));
    // Gives the connection back on return and on a throw alike. By then the Statements inside f
    // are gone, so the next borrower finds them reset.
    struct Back {
      SqliteStore* store;
      std::unique_ptr<Connection>& c;
      ~Back() {
        std::lock_guard lock(store->readMutex_);
        store->readers_.push_back(std::move(c));
      }
    } back{this, c};
    return f(*c);
  }

  // ---- Writes: one thread, many writes to a commit ----

  struct WriteJob {
    // The job lives on the stack of the caller in write(), and the queue holds only a pointer to
    // it.
    std::function<void(Connection&)> run;
    std::promise<void> done;
  };

  template <class T, class F>
  T write(F f) {
    // Filled by the writer thread and read after done.get(), which orders the two; no further lock
    // is needed.
    std::optional<T> result;
    WriteJob job;
    job.run = [&](Connection& db) { result.emplace(f(db)); };
    // Taken before the job is queued, since the writer may finish it at any moment afterwards.
    std::future<void> done = job.done.get_future();
    {
      std::lock_guard lock(mutex_);
      if (stopping_) throw StoreError("store is closing");
      queue_.push_back(&job);
    }
    wake_.notify_one();
    done.get();  // rethrows the job's failure
    return std::move(*result);
  }

  void writeLoop() {
    std::vector<WriteJob*> batch;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Stopping alone does not end the loop: jobs accepted before it still get committed.
        if (queue_.empty()) return;  // stopping, nothing left
        // Bounds one transaction. Of 1500 waiting jobs, 1024 go now and the rest in the next
        // round.
        while (!queue_.empty() && batch.size() < 1024) {
          batch.push_back(queue_.front());
          queue_.pop_front();
        }
      }
      std::vector<std::exception_ptr> errors(batch.size());
      std::exception_ptr commitError;
      try {
        // IMMEDIATE takes the write lock at the start, so waiting for another process happens here
        // and not halfway through the jobs.
        exec(writer_->db, "BEGIN IMMEDIATE");
        for (std::size_t i = 0; i < batch.size(); ++i) {
          // A savepoint per job lets one fail, say on a UNIQUE constraint, without undoing its
          // neighbours in the batch.
          exec(writer_->db, "SAVEPOINT job");
          try {
            batch[i]->run(*writer_);
            exec(writer_->db, "RELEASE job");
          } catch (...) {
            errors[i] = std::current_exception();
            exec(writer_->db, "ROLLBACK TO job");
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it
            // before the next job opens its own.
            exec(writer_->db, "RELEASE job");
          }
        }
        exec(writer_->db, "COMMIT");
      } catch (...) {
        // Reached when a transaction command fails. Nothing of the batch is kept, so every job in
        // it gets this error, even one that ran well.
        commitError = std::current_exception();
        // Called directly because its failure must be ignored: after a failed BEGIN there is
        // nothing to roll back, and a throw here would leave the thread and end the process.
        sqlite3_exec(writer_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      // Callers are answered only now, after the commit. Once its promise is set, a caller may
      // return and destroy its WriteJob, so the job is not used again.
      for (std::size_t i = 0; i < batch.size(); ++i) {
        if (commitError)
          batch[i]->done.set_exception(commitError);
        else if (errors[i])
          batch[i]->done.set_exception(errors[i]);
        else
          batch[i]->done.set_value();
      }
      batch.clear();
    }
  }

  std::string path_;
  std::unique_ptr<Connection> writer_;
  std::thread thread_;
  // Guards queue_ and stopping_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<WriteJob*> queue_;
  bool stopping_ = false;

  std::mutex readMutex_;
  // Idle connections only, guarded by readMutex_; one in use belongs to its read() call.
  std::vector<std::unique_ptr<Connection>> readers_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace varnel::server
