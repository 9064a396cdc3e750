#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>
#include "engine/label.h"

struct sqlite3;

namespace plat {

// The player's preferences: 32-bit integers and strings by key, kept in an
// SQLite file. Reads and writes work on memory; save() makes every pending
// change durable in one transaction. Nothing reaches the disk without save().
//
// A damaged or foreign file is never overwritten: it is renamed to
// "<file>.corrupt-<YYYYMMDD-HHMMSS>" and the store starts empty. A single
// value of a type it never writes (a real, a blob, an integer beyond 32 bits)
// is logged and left unread. A file it may read but not write (a read-only
// folder or file) gives its values and the store plays on in memory; one it
// may not read, or no file at all, gives an empty store in memory. In both
// cases save() fails and notice() says so.
class PrefStore {
 public:
  // Memory only; never touches the disk. save() succeeds and does nothing.
  PrefStore();
  // Opens or creates the file, creating missing directories.
  explicit PrefStore(std::filesystem::path file);
  ~PrefStore();
  PrefStore(PrefStore&&) noexcept;
  PrefStore& operator=(PrefStore&&) noexcept;
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // A missing key, or a key holding the other type, gives the default.
  int getInt(const std::string& key, int def = 0) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  bool hasKey(const std::string& key) const;

  using Value = std::variant<std::int32_t, std::string>;
  // The value with its type; nothing for a missing key.
  std::optional<Value> value(const std::string& key) const;

  // A key holds one value; setting either type replaces what was there.
  void setInt(const std::string& key, std::int32_t value);
  void setString(const std::string& key, std::string value);
  void deleteKey(const std::string& key);
  void deleteAll();

  // Writes all pending changes in one durable transaction. False (and an
  // error log line) when they could not be written; they stay pending.
  // A written transaction outlives the process at once; while syncs are
  // held, its way to the disk itself waits for sync().
  bool save();
  // Runs after every save that wrote to the file (the browser build copies
  // the file to the page's storage then).
  void setSavedListener(std::function<void()> listener) { savedListener_ = std::move(listener); }

  // Holding syncs lets the engine join the saves of a few frames into one
  // disk sync; syncDue() says a saved transaction waits for it.
  void holdSyncs(bool on) { held_ = on; }
  bool syncsHeld() const { return held_; }
  bool syncDue() const { return syncDue_; }
  void sync();
  // Disk syncs of the log so far, for measurements.
  std::uint64_t syncCount() const { return syncs_; }

  // Sorted; for debugging.
  std::vector<std::string> keys() const;
  bool hasUnsavedChanges() const { return wipeAll_ || !pending_.empty(); }
  // True while save() can reach a file.
  bool persistent() const { return db_ != nullptr; }
  const std::filesystem::path& file() const { return file_; }
  // Empty while the store can save; otherwise a sentence for the player
  // saying that progress is not kept.
  const Label& notice() const { return notice_; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  enum class OpenStatus { Ok, Damaged, Unusable };
  struct OpenResult {
    OpenStatus status;
    std::string reason;
  };

  void open();
  OpenResult tryOpen();
  OpenResult readStore(sqlite3* db, std::map<std::string, Value>& loaded, bool& hasTable) const;
  bool readWithoutWriting(const std::string& why);
  bool moveAside(const std::string& reason);
  void setValue(const std::string& key, Value value);
  void syncLog();

  std::filesystem::path file_;
  bool memoryOnly_ = true;
  std::unique_ptr<sqlite3, DbCloser> db_;
  std::map<std::string, Value> values_;
  // Keys changed since the last save; a key missing from values_ was deleted.
  std::set<std::string> pending_;
  bool wipeAll_ = false;
  std::function<void()> savedListener_;
  bool held_ = false;
  bool syncDue_ = false;
  std::uint64_t syncs_ = 0;
  Label notice_;
  bool toldUnsaved_ = false;
};

}  // namespace plat
