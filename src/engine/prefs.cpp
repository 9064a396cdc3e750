#include "engine/prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/log.h"
#include "engine/own_files.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Finalizes on every path out, so the connection can always close.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return code_ == SQLITE_OK && stmt_ != nullptr; }
  int code() const { return code_; }
  int step() { return sqlite3_step(stmt_); }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  void bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int type(int column) const { return sqlite3_column_type(stmt_, column); }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string text(int column) const {
    // Keeps embedded NULs: the length comes from SQLite, not strlen.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

// Errors that say the file itself is bad, as opposed to a busy lock, a full
// disk or memory trouble, where the file must be left alone.
bool meansDamagedFile(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return true;
    case SQLITE_IOERR:
      return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ || code == SQLITE_IOERR_CORRUPTFS;
    default: return false;
  }
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

fs::path withSuffix(const fs::path& file, const std::string& suffix) {
  fs::path out = file;
  out += suffix;
  return out;
}

// What SQLite keeps beside the database; moved along with it so a stale
// journal is never replayed into the fresh file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The value column has no declared type so SQLite keeps integers and texts
// exactly as bound; the stored type tells which one a key holds.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
    "value CHECK (typeof(value) IN ('integer', 'text'))) WITHOUT ROWID";

}  // namespace

void PrefStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

PrefStore::PrefStore() = default;

PrefStore::PrefStore(fs::path file) : file_(std::move(file)), memoryOnly_(false) { open(); }

PrefStore::~PrefStore() = default;
PrefStore::PrefStore(PrefStore&&) noexcept = default;
PrefStore& PrefStore::operator=(PrefStore&&) noexcept = default;

void PrefStore::open() {
  OpenResult result = tryOpen();
  if (result.status == OpenStatus::Damaged) {
    db_.reset();
    values_.clear();
    if (!moveAside(result.reason)) return;
    result = tryOpen();
  }
  const bool linkedFolder = file_.has_parent_path() && isLink(file_.parent_path());
  if (result.status == OpenStatus::Unusable && !linkedFolder && readWithoutWriting(result.reason)) return;
  if (result.status != OpenStatus::Ok) {
    db_.reset();
    values_.clear();
    Log::error("Preferences: cannot use " + file_.string() + " (" + result.reason +
               "); keeping preferences in memory only, they will not be saved");
    notice_ = tr("Progress can't be saved: the preference file can't be used");
  }
}

bool PrefStore::readWithoutWriting(const std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(file_, ec) || ::access(file_.c_str(), R_OK) != 0) return false;
  // A read-only folder cannot hold the journal: read what is there, then
  // play on in memory and leave the file exactly as it was.
  const std::string uri = "file:" + file_.string();
  for (const std::string& name : {file_.string(), uri + "?immutable=1"}) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READONLY | (name == file_.string() ? 0 : SQLITE_OPEN_URI);
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    if (rc != SQLITE_OK) continue;
    std::map<std::string, Value> loaded;
    bool hasTable = false;
    if (readStore(raw, loaded, hasTable).status != OpenStatus::Ok) continue;
    db_.reset();
    values_ = std::move(loaded);
    pending_.clear();
    wipeAll_ = false;
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    const bool writable = ::access(file_.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
    Log::error("Preferences: cannot write " + file_.string() + " (" + (writable ? why : "read-only") +
               "); playing with its values in memory, changes will not be saved");
    notice_ = tr("Progress can't be saved: the data folder is read-only");
    return true;
  }
  return false;
}

PrefStore::OpenResult PrefStore::tryOpen() {
  std::error_code ec;
  // Nothing is written through a link: a linked folder is not used, and a
  // link in the file's place (or a companion's) is moved aside like a
  // damaged file, leaving what it points to as it was.
  if (file_.has_parent_path() && isLink(file_.parent_path()))
    return {OpenStatus::Unusable, "its folder " + file_.parent_path().string() + " is a link"};
  if (isLink(file_)) return {OpenStatus::Damaged, "it is a link"};
  for (const char* suffix : kCompanions)
    if (isLink(withSuffix(file_, suffix)))
      return {OpenStatus::Damaged, std::string("its ") + suffix + " file is a link"};
  const fs::file_status status = fs::status(file_, ec);
  const bool existed = fs::exists(status);
  // A directory or anything else in the file's place is moved aside like a
  // damaged file; opening a FIFO would even block.
  if (existed && !fs::is_regular_file(status)) return {OpenStatus::Damaged, "not a regular file"};
  // Not being allowed to read it says nothing about its contents.
  if (existed && ::access(file_.c_str(), R_OK) != 0) {
    return {OpenStatus::Unusable, std::string("cannot be read: ") + std::strerror(errno)};
  }
  if (!existed && file_.has_parent_path()) {
    fs::create_directories(file_.parent_path(), ec);
    if (ec) return {OpenStatus::Unusable, "cannot create its directory: " + ec.message()};
  }

  sqlite3* raw = nullptr;
  int rc =
      sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    db_.reset();
    return {OpenStatus::Unusable, message};
  }
  sqlite3_extended_result_codes(raw, 1);
  // Another running copy of the game may hold a lock for a moment.
  sqlite3_busy_timeout(raw, 2000);

  std::map<std::string, Value> loaded;
  bool hasTable = false;
  OpenResult read = readStore(raw, loaded, hasTable);
  if (read.status != OpenStatus::Ok) return read;
  auto failure = [&](int code) -> OpenResult {
    return {meansDamagedFile(code) ? OpenStatus::Damaged : OpenStatus::Unusable, sqlite3_errmsg(raw)};
  };

  if (sqlite3_db_readonly(raw, "main") == 1) return {OpenStatus::Unusable, "the file is read-only"};
  {
    // WAL: a commit is in the log file when save() returns, safe from the
    // process ending; save() or sync() then syncs the log to the disk. The
    // page's files live in memory and are copied out whole after each save
    // (web/shell.js): one file, with its journal in memory, is the least to copy.
#ifdef __EMSCRIPTEN__
    Statement journal(raw, "PRAGMA journal_mode = MEMORY");
#else
    Statement journal(raw, "PRAGMA journal_mode = WAL");
#endif
    if (!journal.ok()) return failure(journal.code());
    rc = journal.step();
    if (rc != SQLITE_ROW) return failure(rc);
    if (sqlite3_exec(raw, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
      return failure(sqlite3_errcode(raw));
    }
    if (!hasTable && sqlite3_exec(raw, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return failure(sqlite3_errcode(raw));
    }
  }

  values_ = std::move(loaded);
  pending_.clear();
  wipeAll_ = false;
  return {OpenStatus::Ok, ""};
}

PrefStore::OpenResult PrefStore::readStore(sqlite3* raw, std::map<std::string, Value>& loaded, bool& hasTable) const {
  int rc = SQLITE_OK;
  auto failure = [&](int code) -> OpenResult {
    return {meansDamagedFile(code) ? OpenStatus::Damaged : OpenStatus::Unusable, sqlite3_errmsg(raw)};
  };

  {
    // A value the table's check refuses (a real, a blob, written by another
    // program) is a row the reader below skips, not a damaged file; any
    // other finding is damage.
    Statement check(raw, "PRAGMA integrity_check(1000)");
    if (!check.ok()) return failure(check.code());
    int findings = 0;
    while ((rc = check.step()) == SQLITE_ROW) {
      const std::string verdict = check.text(0);
      if (verdict == "ok") break;
      ++findings;
      const bool skippedRow =
          verdict.rfind("CHECK constraint failed in prefs", 0) == 0 || verdict.rfind("NULL value in prefs.", 0) == 0;
      if (!skippedRow || findings >= 1000) return {OpenStatus::Damaged, "integrity check failed: " + verdict};
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failure(rc);
  }

  hasTable = false;
  bool hasOtherTables = false;
  {
    Statement tables(raw, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!tables.ok()) return failure(tables.code());
    while ((rc = tables.step()) == SQLITE_ROW) {
      if (tables.text(0) == "prefs") {
        hasTable = true;
      } else {
        hasOtherTables = true;
      }
    }
    if (rc != SQLITE_DONE) return failure(rc);
  }
  if (!hasTable && hasOtherTables) return {OpenStatus::Damaged, "not a preference file"};
  if (hasTable) {
    Statement columns(raw, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid");
    if (!columns.ok()) return failure(columns.code());
    std::vector<std::string> found;
    while ((rc = columns.step()) == SQLITE_ROW) {
      found.push_back(columns.text(0) + "/" + columns.text(1) + "/" + std::to_string(columns.integer(2)));
    }
    if (rc != SQLITE_DONE) return failure(rc);
    if (found != std::vector<std::string>{"key/TEXT/1", "value//0"}) {
      return {OpenStatus::Damaged, "unexpected preference table layout"};
    }
  }

  // Every row is checked before anything is written, so a file that turns
  // out not to be ours is moved aside exactly as it was found. A single
  // value of a type the store never writes is left where it is, unread.
  if (hasTable) {
    Statement rows(raw, "SELECT key, value FROM prefs");
    if (!rows.ok()) return failure(rows.code());
    while ((rc = rows.step()) == SQLITE_ROW) {
      std::string key = rows.text(0);
      if (rows.type(0) != SQLITE_TEXT) {
        Log::error("Preferences: " + file_.string() + " has a key '" + key + "' that is not text; left unread");
      } else if (rows.type(1) == SQLITE_TEXT) {
        loaded[key] = rows.text(1);
      } else if (rows.type(1) == SQLITE_INTEGER && rows.integer(1) >= std::numeric_limits<std::int32_t>::min() &&
                 rows.integer(1) <= std::numeric_limits<std::int32_t>::max()) {
        loaded[key] = static_cast<std::int32_t>(rows.integer(1));
      } else {
        Log::error("Preferences: the value of '" + key + "' in " + file_.string() + " (" + rows.text(1) +
                   ") is neither a 32-bit integer nor a text; its default is used");
      }
    }
    if (rc != SQLITE_DONE) return failure(rc);
  }

  return {OpenStatus::Ok, ""};
}

bool PrefStore::moveAside(const std::string& reason) {
  const fs::path base = withSuffix(file_, ".corrupt-" + timestamp());
  fs::path target = base;
  for (int n = 2; fs::exists(fs::symlink_status(target)); ++n) {
    std::string suffix = "-";
    suffix += std::to_string(n);
    target = withSuffix(base, suffix);
  }

  std::error_code ec;
  // Only a companion may be there (a link in a log's place).
  if (fs::exists(fs::symlink_status(file_))) fs::rename(file_, target, ec);
  if (ec) {
    Log::error("Preferences: " + file_.string() + " is damaged (" + reason + ") and could not be moved to " +
               target.string() + ": " + ec.message() + "; keeping preferences in memory only");
    return false;
  }
  for (const char* suffix : kCompanions) {
    const fs::path side = withSuffix(file_, suffix);
    if (!fs::exists(fs::symlink_status(side))) continue;
    fs::rename(side, withSuffix(target, suffix), ec);
    if (ec) {
      Log::error("Preferences: moved damaged " + file_.string() + " to " + target.string() + " but could not move " +
                 side.string() + ": " + ec.message() + "; keeping preferences in memory only");
      return false;
    }
  }
  Log::error("Preferences: " + file_.string() + " is damaged (" + reason + "); moved it to " + target.string() +
             " and starting with defaults");
  return true;
}

std::optional<PrefStore::Value> PrefStore::value(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

int PrefStore::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value ? *value : def;
}

std::string PrefStore::getString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : def;
}

bool PrefStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void PrefStore::setValue(const std::string& key, Value value) {
  values_[key] = std::move(value);
  pending_.insert(key);
}

void PrefStore::setInt(const std::string& key, std::int32_t value) { setValue(key, value); }
void PrefStore::setString(const std::string& key, std::string value) { setValue(key, std::move(value)); }

void PrefStore::deleteKey(const std::string& key) {
  if (values_.erase(key) != 0) pending_.insert(key);
}

void PrefStore::deleteAll() {
  values_.clear();
  pending_.clear();
  wipeAll_ = true;
}

bool PrefStore::save() {
  if (!db_) {
    if (memoryOnly_) {
      pending_.clear();
      wipeAll_ = false;
      return true;
    }
    // Said once: every move saves, and the reason does not change.
    if (!toldUnsaved_) Log::error("Preferences: cannot save, " + file_.string() + " is not available");
    toldUnsaved_ = true;
    return false;
  }
  if (!hasUnsavedChanges()) return true;
  std::error_code ec;
  if (!fs::exists(file_, ec)) {
    // Writing on would only fill a file no one can find again.
    Log::error("Preferences: cannot save, " + file_.string() + " is gone (its folder was removed or renamed)");
    return false;
  }

  sqlite3* db = db_.get();
  auto fail = [&](const char* what) {
    std::string message = sqlite3_errmsg(db);
    if (const int code = sqlite3_system_errno(db); code != 0) message += std::string(" (") + std::strerror(code) + ")";
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    Log::error("Preferences: saving " + file_.string() + " failed while " + what + ": " + message);
    return false;
  };

  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("starting");
  if (wipeAll_ && sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail("clearing");
  }
  {
    Statement put(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
    Statement remove(db, "DELETE FROM prefs WHERE key = ?1");
    if (!put.ok() || !remove.ok()) return fail("preparing");
    for (const std::string& key : pending_) {
      auto it = values_.find(key);
      Statement& statement = it == values_.end() ? remove : put;
      statement.bind(1, key);
      if (it != values_.end()) {
        if (const auto* number = std::get_if<std::int32_t>(&it->second)) {
          put.bind(2, static_cast<std::int64_t>(*number));
        } else {
          put.bind(2, std::get<std::string>(it->second));
        }
      }
      const int rc = statement.step();
      statement.reset();
      if (rc != SQLITE_DONE) return fail("writing");
    }
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("committing");

  // One line a save: enough to follow a bug report, short enough for every move.
  Log::info("Saved " + std::to_string(pending_.size()) + (pending_.size() == 1 ? " change" : " changes") +
            (wipeAll_ ? " after clearing all" : "") + " to " + file_.filename().string());
  pending_.clear();
  wipeAll_ = false;
  if (held_)
    syncDue_ = true;
  else
    syncLog();
  if (savedListener_) savedListener_();
  return true;
}

void PrefStore::sync() {
  if (!syncDue_) return;
  syncLog();
}

void PrefStore::syncLog() {
  syncDue_ = false;
  if (!db_) return;
  // Without a log (not in WAL mode) the commit synced itself.
  const std::string log = file_.string() + "-wal";
  const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ++syncs_;
  if (::fdatasync(fd) != 0) Log::error("Preferences: syncing " + log + " failed: " + std::strerror(errno));
  ::close(fd);
}

std::vector<std::string> PrefStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

}  // namespace plat
