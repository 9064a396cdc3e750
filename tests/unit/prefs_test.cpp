/*
 * Checks PrefStore, a key and value store kept in SQLite, against real files: what save() puts on
 * disk, what a later store reads back, and how damaged, foreign, linked, unreadable or read-only
 * files are treated. Typically a test prepares the file with writeAll(), runSql() or an earlier
 * store, opens a PrefStore on it, checks values, error lines and files set aside, then opens it
 * again to see what lasted. PrefFileTest gives each test a fresh temporary folder. Tests that kill
 * a process, drop its rights or limit its file size do so in a forked child, so the test runner
 * keeps its own. Changed permissions are put back before the parent needs the files again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Collects error lines only, so a test can tell a warning from silence.
class ErrorLines {
 public:
  ErrorLines()
      : id_(Log::addSink([this](LogLevel level, const std::string& line) {
          if (level == LogLevel::Error) lines.push_back(line);
        })) {}
  // Runs before the members are destroyed, so the sink is gone before the vector it writes to.
  ~ErrorLines() { Log::removeSink(id_); }
  // The sink holds this object's address, so a copy would leave it writing to the wrong one.
  // Deleting the copies also means no implicit moves.
  ErrorLines(const ErrorLines&) = delete;
  ErrorLines& operator=(const ErrorLines&) = delete;
  // Declared before id_, so the vector is already built when the constructor registers the sink
  // that fills it.
  std::vector<std::string> lines;

 private:
  int id_;
};

// Gives "" for a file that is missing or cannot be opened, so comparing with non-empty text also
// checks that it exists.
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the old content. The stream closes on return, so the bytes are on disk for whoever
// opens the file next.
void writeAll(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Creates the database when the file does not exist, which is how the tests build foreign or odd
// ones. A failed ASSERT leaves this function only, so callers check HasFatalFailure() before going
// on.
void runSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The message belongs to SQLite and has to be copied before it is freed. The result is asserted
  // after closing, so a failing statement does not leave the database open.
  const std::string error = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << error;
}

// Runs `check` in a child process that the file system's permissions bind:
// as root, the child becomes nobody (root reads and writes anything). The
// answer is what went wrong, "" when nothing did.
std::string inRestrictedChild(const std::function<std::string()>& check) {
  // Carries the child's answer back, because a gtest failure recorded in the child's memory would
  // not reach the parent.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(pipeEnds[0]);
    std::string answer;
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) answer = "cannot become nobody";
    if (answer.empty()) answer = check();
    // _exit() ends the child without running destructors or exit handlers copied from the test
    // runner.
    if (write(pipeEnds[1], answer.data(), answer.size()) < 0) _exit(3);
    _exit(0);
  }
  // The parent's copy of the write end must be closed, or read() would never report the end of the
  // data and the loop below would hang.
  close(pipeEnds[1]);
  std::string answer;
  char chunk[512];
  // Collects the answer in pieces of up to 512 bytes until read() gives 0 (the child has closed
  // its end) or an error.
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, std::size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  // Waiting comes after reading: a child with an answer larger than the pipe's buffer would
  // otherwise block in write() while the parent waits for it to exit.
  waitpid(child, &status, 0);
  // A crash or a non-zero exit adds text, so a child that died before answering cannot pass as "".
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer += " (the child did not finish)";
  return answer;
}

// "" when `what` holds, else its description; for checks in a child.
std::string need(bool what, const std::string& description) { return what ? "" : description + "; "; }

// Looks at the entry itself and not its target, so a link to nothing still counts as a link.
bool isLinkAt(const fs::path& file) { return fs::is_symlink(fs::symlink_status(file)); }

// SQLite names its write-ahead log by adding to the full file name: prefs.sqlite becomes
// prefs.sqlite-wal. += appends without the separator that /= would put in.
fs::path withWal(const fs::path& file) {
  fs::path out = file;
  out += "-wal";
  return out;
}

// Asks SQLite directly for a row's stored type, bypassing PrefStore, so a test can see a value
// that the store skips. Gives "" when the database does not open or the key has no row.
std::string typeOf(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::string type;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT typeof(value) FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // The text is valid only until the statement moves on or is finalized, so it is copied into
    // the string first.
    if (sqlite3_step(stmt) == SQLITE_ROW) type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return type;
}

class PrefFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the unique name over the X characters in place, so after the call pattern
    // holds the real folder.
    std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "prefs.sqlite";
  }
  void TearDown() override {
    // With an error_code a failed removal does not throw, so cleaning up cannot hide a test's own
    // result.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Everything the store moved aside, oldest name first.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // Starts with the moved-aside prefix and is not one of SQLite's side files (-wal, -shm,
      // -journal), so a store moved together with those counts once.
      if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos) {
        out.push_back(entry.path());
      }
    }
    // Directory order is unspecified, so the names are sorted to make the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir;
  fs::path file;
};

TEST(PrefStoreMemory, ReadsFollowWritesAndTypesDoNotMix) {
  PrefStore prefs;
  EXPECT_EQ(prefs.getInt("missing"), 0);
  EXPECT_EQ(prefs.getInt("missing", 2), 2);
  EXPECT_EQ(prefs.getString("missing"), "");
  EXPECT_EQ(prefs.getString("missing", "today"), "today");
  EXPECT_FALSE(prefs.hasKey("missing"));
  EXPECT_FALSE(prefs.value("missing"));

  prefs.setString("lastOpenedDate", "12");
  prefs.setInt("GameMode", 3);
  // A key holding the other type reads as missing, but it exists.
  EXPECT_EQ(prefs.getInt("lastOpenedDate", -1), -1);
  // The other type gives the caller's default, not a conversion: 3 does not come back as "3", and
  // the text "12" above does not read as 12.
  EXPECT_EQ(prefs.getString("GameMode", "none"), "none");
  EXPECT_TRUE(prefs.hasKey("lastOpenedDate"));
  EXPECT_EQ(prefs.value("GameMode"), PrefStore::Value(std::int32_t{3}));

  // Setting the other type replaces the value and its type.
  prefs.setInt("lastOpenedDate", 7);
  EXPECT_EQ(prefs.getInt("lastOpenedDate"), 7);
  EXPECT_EQ(prefs.getString("lastOpenedDate", "gone"), "gone");

  // Keys are case-sensitive.
  EXPECT_FALSE(prefs.hasKey("gamemode"));

  prefs.deleteKey("GameMode");
  EXPECT_FALSE(prefs.hasKey("GameMode"));
  EXPECT_EQ(prefs.getInt("GameMode", 5), 5);

  EXPECT_FALSE(prefs.persistent());
  EXPECT_TRUE(prefs.hasUnsavedChanges());
  // A store made without a path saves successfully and clears its pending flag although no file
  // exists. A store whose file could not be used fails here instead.
  EXPECT_TRUE(prefs.save());
  EXPECT_FALSE(prefs.hasUnsavedChanges());
  EXPECT_EQ(prefs.keys(), std::vector<std::string>{"lastOpenedDate"});
}

// Writes each value, saves, and reads it back through a second store, so the values come from the
// file and not from memory.
TEST_F(PrefFileTest, SavedValuesOfEveryShapeComeBackExactly) {
  struct Case {
    std::string key;
    PrefStore::Value value;
  };
  // The keys and texts with a zero byte pass their length (7 and 3), since a plain C string would
  // end at that byte. "12" must come back as text and not as a number, quotes and SQL in a key are
  // plain data, and "Key" and "key" must stay two entries.
  const std::vector<Case> cases = {
      {"bestscoreclassic", std::int32_t{0}},
      {"min", std::numeric_limits<std::int32_t>::min()},
      {"max", std::numeric_limits<std::int32_t>::max()},
      {"empty text", std::string()},
      {"numeric text", std::string("12")},
      {"unicode \xc3\xa9\xe2\x98\x83", std::string("\xf0\x9f\x90\x9d bee")},
      {std::string("nul\0key", 7), std::string("a\0b", 3)},
      {"'); DROP TABLE prefs; --", std::string("\"quoted\" 'and' ?1 :name")},
      {"", std::int32_t{-1}},
      {"Key", std::int32_t{1}},
      {"key", std::int32_t{2}},
  };
  {
    PrefStore prefs(file);
    ASSERT_TRUE(prefs.persistent());
    for (const Case& c : cases) {
      // The variant's type chooses the setter, so a text made of digits still goes through
      // setString().
      if (const auto* number = std::get_if<std::int32_t>(&c.value)) {
        prefs.setInt(c.key, *number);
      } else {
        prefs.setString(c.key, std::get<std::string>(c.value));
      }
    }
    ASSERT_TRUE(prefs.save());
  }
  PrefStore reopened(file);
  // Comparing the number of keys catches entries that merged: if "Key" and "key" shared a row,
  // there would be one fewer.
  EXPECT_EQ(reopened.keys().size(), cases.size());
  for (const Case& c : cases) EXPECT_EQ(reopened.value(c.key), c.value) << "key '" << c.key << "'";
}

TEST_F(PrefFileTest, OnlySaveReachesTheFileAndDeletionsPersistToo) {
  {
    PrefStore prefs(file);
    prefs.setInt("GameMode", 2);
    prefs.setInt("Rowboom", 1);
    prefs.setString("GameDataclassic", "<resources />");
    ASSERT_TRUE(prefs.save());
    // These three changes come after the save and are dropped with the store, because its
    // destructor does not save. The next block therefore sees the deleted text again, Rowboom at 1
    // and no RateUs.
    prefs.deleteKey("GameDataclassic");
    prefs.setInt("Rowboom", 0);
    prefs.setInt("RateUs", 1);
    // Gone without save().
  }
  {
    PrefStore prefs(file);
    EXPECT_EQ(prefs.getInt("GameMode"), 2);
    EXPECT_EQ(prefs.getInt("Rowboom"), 1);
    EXPECT_EQ(prefs.getString("GameDataclassic"), "<resources />");
    EXPECT_FALSE(prefs.hasKey("RateUs"));
    // Loading the stored values does not count as a change.
    EXPECT_FALSE(prefs.hasUnsavedChanges());

    prefs.deleteKey("GameDataclassic");
    ASSERT_TRUE(prefs.save());
  }
  {
    PrefStore prefs(file);
    EXPECT_FALSE(prefs.hasKey("GameDataclassic"));
    EXPECT_EQ(prefs.getInt("GameMode"), 2);

    // A wipe followed by a new value keeps just that value.
    prefs.deleteAll();
    prefs.setInt("LaunchCount", 1);
    ASSERT_TRUE(prefs.save());
  }
  EXPECT_EQ(PrefStore(file).keys(), std::vector<std::string>{"LaunchCount"});
}

TEST_F(PrefFileTest, CreatesMissingDirectories) {
  const fs::path nested = dir / "a" / "b" / "prefs.sqlite";
  {
    PrefStore prefs(nested);
    ASSERT_TRUE(prefs.persistent());
    prefs.setInt("LaunchCount", 4);
    ASSERT_TRUE(prefs.save());
  }
  EXPECT_TRUE(fs::is_regular_file(nested));
  EXPECT_EQ(PrefStore(nested).getInt("LaunchCount"), 4);
}

// The child saves, changes more without saving, then dies without any
// cleanup: what save() returned for must be on disk, the rest must not.
TEST_F(PrefFileTest, SavedValuesSurviveTheProcessBeingKilled) {
  struct Case {
    const char* name;
    std::function<void()> die;
  };
  // Neither way of dying runs the store's destructor, so its normal closing of the database cannot
  // help the data reach the disk.
  const std::vector<Case> cases = {
      {"SIGKILL", [] { std::raise(SIGKILL); }},
      {"_exit", [] { _exit(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Each case starts from an empty folder, so values left by the previous case cannot make this
    // one pass.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PrefStore prefs(file);
      prefs.setInt("bestscoreclassic", 1234);
      prefs.setString("lastOpenedDate", "2026-12-22");
      if (!prefs.save()) _exit(3);
      prefs.setInt("bestscoreclassic", 9999);
      prefs.setInt("RateUs", 1);
      c.die();
      // Reached only if die() returned; the code 4 then fails the exit check in the parent.
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by SIGKILL has no exit code, so the check applies only to one that exited. A
    // failed save exits with 3 before die() runs, so it is caught in both cases.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not save";
    }

    ErrorLines errors;
    PrefStore prefs(file);
    EXPECT_TRUE(prefs.persistent());
    EXPECT_EQ(prefs.getInt("bestscoreclassic"), 1234);
    EXPECT_EQ(prefs.getString("lastOpenedDate"), "2026-12-22");
    EXPECT_FALSE(prefs.hasKey("RateUs"));
    // Picking up after a killed run is ordinary work for the store and must not be logged as an
    // error.
    EXPECT_TRUE(errors.lines.empty());
  }
}

// SQLite takes a file of zero bytes as a new, empty database, so nothing needs moving aside.
TEST_F(PrefFileTest, AnEmptyFileIsAnEmptyStoreNotADamagedOne) {
  writeAll(file, "");
  ErrorLines errors;
  PrefStore prefs(file);
  EXPECT_TRUE(prefs.persistent());
  EXPECT_TRUE(prefs.keys().empty());
  EXPECT_TRUE(errors.lines.empty());
  EXPECT_TRUE(setAside().empty());
}

// Anything in the file's place that is not our store is renamed, never
// overwritten or deleted, and the store starts over empty in a new file.
TEST_F(PrefFileTest, DamagedOrForeignFilesAreMovedAsideAndTheStoreStartsEmpty) {
  // Returns a function to run later, once the loop has emptied the folder. It keeps its own copy
  // of the SQL, because the argument is gone by then.
  const auto sqlFile = [this](const std::string& sql) { return [this, sql] { runSql(file, sql); }; };
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The rows run from files that are no database at all to sound databases with the wrong tables.
  // The header row passes the length 16 so that the zero byte ending SQLite's file header is
  // written too.
  const std::vector<Case> cases = {
      {"garbage bytes", [this] { writeAll(file, std::string(3000, '\x5a') + "not a database"); }},
      {"a few bytes", [this] { writeAll(file, "{\"GameMode\": 2}"); }},
      {"SQLite header then garbage",
       [this] { writeAll(file, std::string("SQLite format 3\0", 16) + std::string(8192, '\xee')); }},
      {"damaged page of a real store",
       [this] {
         {
           PrefStore prefs(file);
           // 400 entries of 40 characters make the file longer than three blocks of 4096 bytes,
           // which the size check below confirms.
           for (int i = 0; i < 400; ++i) prefs.setString("key" + std::to_string(i), std::string(40, 'v'));
           ASSERT_TRUE(prefs.save());
         }
         std::string bytes = readAll(file);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites bytes 4096 to 12287 and keeps the first 4096 with the header, so the file
         // still looks like a SQLite database from its start.
         for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(i * 7);
         writeAll(file, bytes);
       }},
      {"another program's database", sqlFile("CREATE TABLE scores (name TEXT, points INTEGER)")},
      {"prefs table of another layout", sqlFile("CREATE TABLE prefs (id INTEGER PRIMARY KEY, key TEXT, value)")},
      {"a directory",
       [this] {
         fs::create_directories(file);
         writeAll(file / "keep.txt", "player data");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    c.make();
    // An ASSERT that fails inside make() leaves only that function, so the test has to stop here
    // itself.
    if (HasFatalFailure()) return;
    const bool wasDirectory = fs::is_directory(file);
    // A folder has no bytes to compare, so its case is judged by the keep.txt inside it.
    const std::string before = wasDirectory ? std::string() : readAll(file);

    ErrorLines errors;
    {
      PrefStore prefs(file);
      EXPECT_TRUE(prefs.persistent());
      EXPECT_TRUE(prefs.keys().empty());
      EXPECT_EQ(prefs.getInt("bestscoreclassic", -1), -1);

      const std::vector<fs::path> aside = setAside();
      ASSERT_EQ(aside.size(), 1u);
      if (wasDirectory) {
        EXPECT_EQ(readAll(aside[0] / "keep.txt"), "player data");
      } else {
        // Comparing first and testing the result keeps a failure from printing thousands of binary
        // bytes.
        EXPECT_TRUE(readAll(aside[0]) == before) << "the moved copy differs from the original";
      }
      ASSERT_EQ(errors.lines.size(), 1u);
      // The space after the path matters: the moved file's name begins with the same path, so
      // without the space that name alone would satisfy the search.
      EXPECT_NE(errors.lines[0].find(file.string() + " "), std::string::npos) << errors.lines[0];
      EXPECT_NE(errors.lines[0].find(aside[0].string()), std::string::npos) << errors.lines[0];

      prefs.setInt("bestscoreclassic", 10);
      EXPECT_TRUE(prefs.save());
    }
    // The replacement file must open quietly as a normal store, with no new error line and no
    // second file set aside.
    errors.lines.clear();
    PrefStore reopened(file);
    EXPECT_EQ(reopened.getInt("bestscoreclassic"), 10);
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(setAside().size(), 1u);
  }
}

TEST_F(PrefFileTest, RepeatedDamageKeepsEveryEarlierCopy) {
  // Within the same second the timestamps collide; no copy may be lost.
  for (int i = 0; i < 3; ++i) {
    // Overwrites the new store that the previous round left behind, so each round has fresh damage
    // to move aside.
    writeAll(file, "garbage " + std::to_string(i));
    PrefStore prefs(file);
    EXPECT_TRUE(prefs.persistent());
  }
  std::vector<std::string> contents;
  for (const fs::path& p : setAside()) contents.push_back(readAll(p));
  // Sorted by content, because names given within one second need not follow the order of writing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
}

TEST_F(PrefFileTest, WithoutAUsableFolderTheStoreWorksInMemoryAndSaveFails) {
  // A plain file where the folder should be: nothing of it may change.
  const fs::path blocker = dir / "data";
  writeAll(blocker, "not a folder");
  // The path runs through a plain file, so the folder can be neither opened nor created.
  const fs::path inside = blocker / "prefs.sqlite";

  ErrorLines errors;
  PrefStore prefs(inside);
  EXPECT_FALSE(prefs.persistent());
  ASSERT_FALSE(errors.lines.empty());
  EXPECT_NE(errors.lines[0].find(inside.string()), std::string::npos) << errors.lines[0];

  prefs.setInt("GameMode", 1);
  EXPECT_EQ(prefs.getInt("GameMode"), 1);
  // Drops the lines from opening, so the counts below belong to save() alone.
  errors.lines.clear();
  EXPECT_FALSE(prefs.save());
  EXPECT_EQ(errors.lines.size(), 1u);
  // The failed save keeps its changes pending, so a caller can still tell that they are not
  // stored.
  EXPECT_TRUE(prefs.hasUnsavedChanges());
  EXPECT_FALSE(prefs.save());
  EXPECT_EQ(errors.lines.size(), 1u) << "the reason is told once, not at every save";
  EXPECT_EQ(readAll(blocker), "not a folder");
}

// One value the store would never have written costs that value only: the
// rest is read, nothing is moved aside, and the value stays in the file
// until the game writes that key again.
TEST_F(PrefFileTest, OneValueOfAnotherTypeIsADefaultNotADamagedStore) {
  struct Case {
    const char* name;
    const char* sql;
  };
  // 9999999999 is above 2147483647, so SQLite can hold it but getInt()'s 32-bit type cannot. The
  // other rows are SQLite types that are neither an integer nor text.
  const std::vector<Case> cases = {
      {"integer beyond 32 bits", "9999999999"}, {"a real", "3.5"}, {"a blob", "X'00ff'"}, {"null", "NULL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    // The table has the key and value columns the store expects but no check on the value, so
    // SQLite accepts the odd one. The two good rows show that the rest is still read.
    runSql(file, std::string("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                             "INSERT INTO prefs VALUES ('bestscoreclassic', ") +
                     c.sql + "), ('bestscorehexa', 12), ('GameDataclassic', '<resources />')");
    if (HasFatalFailure()) return;
    // Noted before the store opens the file, to compare after a save that does not touch this key.
    const std::string type = typeOf(file, "bestscoreclassic");
    ErrorLines errors;
    {
      PrefStore prefs(file);
      EXPECT_TRUE(prefs.persistent());
      EXPECT_TRUE(prefs.notice().empty());
      EXPECT_EQ(prefs.getInt("bestscoreclassic", -1), -1);
      EXPECT_FALSE(prefs.hasKey("bestscoreclassic"));
      EXPECT_EQ(prefs.getInt("bestscorehexa"), 12);
      EXPECT_EQ(prefs.getString("GameDataclassic"), "<resources />");
      ASSERT_EQ(errors.lines.size(), 1u);
      EXPECT_NE(errors.lines[0].find("'bestscoreclassic'"), std::string::npos) << errors.lines[0];
      EXPECT_TRUE(setAside().empty());
      // Changes a different key on purpose: a save that rewrote the whole table from memory would
      // lose the value that was skipped on reading.
      prefs.setInt("bestscorehexa", 13);
      EXPECT_TRUE(prefs.save());
    }
    EXPECT_EQ(typeOf(file, "bestscoreclassic"), type) << "left as it was";
    EXPECT_EQ(PrefStore(file).getInt("bestscorehexa"), 13);
    {
      PrefStore prefs(file);
      // Setting the key itself is what finally replaces the odd value in the file.
      prefs.setInt("bestscoreclassic", 40);
      EXPECT_TRUE(prefs.save());
    }
    EXPECT_EQ(PrefStore(file).getInt("bestscoreclassic"), 40);
  }
}

// The same in the store's own table, whose check refuses such values: one
// written past the check (another program, a hand edit) is not damage to
// the file, so the stored game and the bests stay.
TEST_F(PrefFileTest, AValuePastTheTablesCheckIsSkippedAndTheRestKept) {
  for (const char* value : {"3.5", "X'00ff'"}) {
    SCOPED_TRACE(value);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    {
      PrefStore prefs(file);
      prefs.setInt("bestscorehexa", 12);
      prefs.setString("GameDataclassic", "<resources />");
      prefs.setInt("bestscoreclassic", 5);
      ASSERT_TRUE(prefs.save());
    }
    runSql(file, std::string("PRAGMA ignore_check_constraints = ON;"
                             "UPDATE prefs SET value = ") +
                     value + " WHERE key = 'bestscoreclassic'");
    if (HasFatalFailure()) return;
    ErrorLines errors;
    {
      PrefStore prefs(file);
      EXPECT_TRUE(prefs.persistent());
      EXPECT_EQ(prefs.getInt("bestscorehexa"), 12);
      EXPECT_EQ(prefs.getString("GameDataclassic"), "<resources />");
      EXPECT_FALSE(prefs.hasKey("bestscoreclassic"));
      ASSERT_EQ(errors.lines.size(), 1u);
      EXPECT_NE(errors.lines[0].find("'bestscoreclassic'"), std::string::npos) << errors.lines[0];
      EXPECT_TRUE(setAside().empty()) << "the store was thrown away";
      // Storing a good value over the bad row must work, or this key could not be saved again.
      prefs.setInt("bestscoreclassic", 40);
      EXPECT_TRUE(prefs.save());
    }
    PrefStore again(file);
    EXPECT_EQ(again.getInt("bestscoreclassic"), 40);
    EXPECT_EQ(again.getInt("bestscorehexa"), 12);
  }
}

// Nothing is written through a link: a linked store (or its log) is moved
// aside as it is, leaving what it points to untouched, and a linked data
// folder is not used at all.
TEST_F(PrefFileTest, LinksOutOfTheDataFolderAreNeverWrittenThrough) {
  // A sibling of dir and not a folder inside it, so the links truly lead out of the data folder.
  // TearDown() does not reach it, so the test removes it at the end.
  const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
  fs::create_directories(outside);
  {
    PrefStore real(outside / "prefs.sqlite");
    real.setInt("bestscoreclassic", 9);
    ASSERT_TRUE(real.save());
  }
  const std::string before = readAll(outside / "prefs.sqlite");
  // The second round links only the write-ahead log, with no store beside it. SQLite would use a
  // file of that name, so a link there has to be noticed too.
  for (const char* linked : {"prefs.sqlite", "prefs.sqlite-wal"}) {
    SCOPED_TRACE(linked);
    // Clears what the previous round left. fs::remove() on a link deletes the link and leaves its
    // target.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    fs::create_symlink(outside / "prefs.sqlite", dir / linked);
    ErrorLines errors;
    {
      PrefStore prefs(file);
      EXPECT_TRUE(prefs.persistent());
      // The linked store holds this key with 9, so finding it here would mean that the store had
      // read through the link.
      EXPECT_FALSE(prefs.hasKey("bestscoreclassic"));
      prefs.setInt("bestscorehexa", 3);
      EXPECT_TRUE(prefs.save());
    }
    EXPECT_EQ(readAll(outside / "prefs.sqlite"), before);
    EXPECT_FALSE(isLinkAt(file)) << "a store of its own replaced the link";
    EXPECT_EQ(PrefStore(file).getInt("bestscorehexa"), 3);
    // Counted by hand because setAside() skips names containing -wal, which would hide a moved
    // log. Each match adds 1, as a true bool does.
    int linksAside = 0;
    for (const auto& e : fs::directory_iterator(dir))
      linksAside += e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0 && isLinkAt(e.path());
    EXPECT_EQ(linksAside, 1) << "the link is kept aside, as found";
    EXPECT_FALSE(errors.lines.empty());
  }

  const fs::path linkedFolder = dir / "linked";
  // Now the folder itself is the link. Nothing is moved aside in this case: the store stays in
  // memory and its save fails.
  fs::create_directory_symlink(outside, linkedFolder);
  ErrorLines errors;
  {
    PrefStore prefs(linkedFolder / "prefs.sqlite");
    EXPECT_FALSE(prefs.persistent());
    EXPECT_FALSE(prefs.notice().empty());
    prefs.setInt("bestscoreclassic", 100);
    EXPECT_FALSE(prefs.save());
  }
  EXPECT_EQ(readAll(outside / "prefs.sqlite"), before);
  EXPECT_FALSE(errors.lines.empty());
  fs::remove_all(outside);
}

// The file is the player's even when this run may not read it: it is not
// moved aside or written, and the run plays with defaults in memory.
TEST_F(PrefFileTest, AFileItMayNotReadIsLeftAloneAndTheRunPlaysInMemory) {
  {
    PrefStore prefs(file);
    prefs.setInt("bestscoreclassic", 321);
    ASSERT_TRUE(prefs.save());
  }
  const std::string before = readAll(file);
  // mkdtemp() made the folder private to its owner. Opening it to everyone lets the child reach
  // the file's name, so what stops the child is the file's own permissions, and a store that
  // wanted to move the file could do so.
  fs::permissions(dir, fs::perms::all);
  fs::permissions(file, fs::perms::none);
  const std::string problems = inRestrictedChild([this] {
    ErrorLines errors;
    PrefStore prefs(file);
    // Each need() adds its text only when its condition fails, so one answer can name several
    // problems. EXPECT would be lost here, since this runs in the child.
    std::string out = need(!prefs.persistent(), "persistent") + need(!prefs.notice().empty(), "no notice") +
                      need(prefs.getInt("bestscoreclassic", -1) == -1, "read a value") +
                      need(errors.lines.size() == 1 && errors.lines[0].find(file.string()) != std::string::npos,
                           "not one error line naming the file");
    prefs.setInt("bestscoreclassic", 5);
    out += need(prefs.getInt("bestscoreclassic") == 5, "memory store");
    out += need(!prefs.save(), "save succeeded");
    return out;
  });
  EXPECT_EQ(problems, "");
  // The owner's rights come back first: the checks below read the file from this process, which
  // need not be root.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(setAside().empty());
  EXPECT_TRUE(readAll(file) == before) << "the file changed";
  EXPECT_EQ(PrefStore(file).getInt("bestscoreclassic"), 321);
}

// A read-only data folder (or file) keeps the stored values: they are read,
// the run plays on in memory with a notice, and nothing on disk changes.
TEST_F(PrefFileTest, AReadOnlyFolderOrFileGivesItsValuesAndStaysAsItWas) {
  // folder and store are the permissions set once the files exist; rights missing from either one
  // must be enough to keep the run in memory.
  struct Case {
    const char* name;
    fs::perms folder, store;
    bool wal;  // a -wal file with the last saves was left by a killed run
  };
  const fs::perms rx = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                       fs::perms::others_exec;
  const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const std::vector<Case> cases = {
      {"read-only folder", rx & ~fs::perms::owner_write, r | fs::perms::owner_write, false},
      {"read-only folder, writable file", rx & ~fs::perms::owner_write, fs::perms::all, false},
      {"read-only file", fs::perms::all, r, false},
      {"read-only folder after a kill", rx & ~fs::perms::owner_write, r, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // The previous case may have left the folder without write permission, and its entries could
    // not be deleted then.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    if (c.wal) {
      // The child is killed after its save so that SQLite never closes the database. A clean close
      // would normally fold the -wal file into the store and delete it, and this case needs it
      // left behind.
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        PrefStore prefs(file);
        prefs.setInt("bestscoreclassic", 321);
        prefs.setString("GameDataclassic", "<resources />");
        if (!prefs.save()) _exit(3);
        std::raise(SIGKILL);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(fs::exists(withWal(file)));
    } else {
      PrefStore prefs(file);
      prefs.setInt("bestscoreclassic", 321);
      prefs.setString("GameDataclassic", "<resources />");
      ASSERT_TRUE(prefs.save());
    }
    // A copy of each file's name and bytes, taken before the permissions change, to compare after
    // the child has run.
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& entry : fs::directory_iterator(dir))
      before.emplace_back(entry.path().filename(), readAll(entry.path()));
    for (const auto& entry : fs::directory_iterator(dir)) fs::permissions(entry.path(), c.store);
    fs::permissions(dir, c.folder);

    const std::string problems = inRestrictedChild([this] {
      ErrorLines errors;
      PrefStore prefs(file);
      // Unlike a file that cannot be read, this one still gives its values: the child must see 321
      // and the saved text although it cannot save.
      std::string out = need(!prefs.persistent(), "persistent") + need(!prefs.notice().empty(), "no notice") +
                        need(prefs.getInt("bestscoreclassic") == 321, "lost the best score") +
                        need(prefs.getString("GameDataclassic") == "<resources />", "lost the saved game") +
                        need(errors.lines.size() == 1, std::to_string(errors.lines.size()) + " error lines");
      prefs.setInt("bestscoreclassic", 400);
      out += need(prefs.getInt("bestscoreclassic") == 400, "memory store");
      out += need(!prefs.save(), "save succeeded");
      return out;
    });
    EXPECT_EQ(problems, "");
    // Gives the folder back to its owner, so that the next case or TearDown() can empty it.
    fs::permissions(dir, fs::perms::owner_all);
    // SQLite may add its shared-memory index beside a file it reads; what
    // was there stays byte for byte.
    for (const auto& [name, bytes] : before) EXPECT_TRUE(readAll(dir / name) == bytes) << name << " changed";
  }
}

// A disk that fills up while saving: save() fails with the reason and the
// last saved values stay as they were.
TEST_F(PrefFileTest, AFullDiskFailsTheSaveAndDamagesNothingStored) {
  {
    PrefStore prefs(file);
    prefs.setInt("bestscoreclassic", 321);
    ASSERT_TRUE(prefs.save());
  }
  // A process cannot in general raise a hard limit again once lowered, so the limit is set in a
  // child and dies with it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrefStore prefs(file);
    // The file size limit makes every write past it fail as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // 65536 bytes, while the text below has 524288, so the save cannot fit. It is set after the
    // store has opened, so opening is not affected. With the signal ignored, a write past the
    // limit returns an error instead of ending the process.
    rlimit limit{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(5);
    ErrorLines errors;
    prefs.setInt("bestscoreclassic", 999);
    prefs.setString("GameDataclassic", std::string(512 * 1024, 'x'));
    // The exit codes tell the failures apart: 3 for a save that claimed success, 4 for a wrong
    // log, 5 for a limit that could not be set and 6 for changes no longer marked as pending.
    if (prefs.save()) _exit(3);
    if (errors.lines.size() != 1 || errors.lines[0].find("saving " + file.string() + " failed") == std::string::npos)
      _exit(4);
    if (!prefs.hasUnsavedChanges()) _exit(6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ErrorLines errors;
  PrefStore prefs(file);
  // 999 would have fitted on its own, but it was saved together with the large text, so neither
  // may reach the file: a save lands whole or not at all.
  EXPECT_EQ(prefs.getInt("bestscoreclassic"), 321);
  EXPECT_FALSE(prefs.hasKey("GameDataclassic"));
  EXPECT_TRUE(errors.lines.empty());
  EXPECT_TRUE(setAside().empty());
}

// The data folder removed under a running game: save() says so and does
// not write into a file no one will find.
TEST_F(PrefFileTest, AVanishedFolderFailsTheSaveWithAClearLine) {
  const fs::path inner = dir / "data" / "prefs.sqlite";
  PrefStore prefs(inner);
  prefs.setInt("bestscoreclassic", 1);
  ASSERT_TRUE(prefs.save());
  // The store still has its database open. A POSIX system lets a process go on writing to a
  // deleted file, so the store has to notice the loss itself.
  fs::remove_all(dir / "data");
  ErrorLines errors;
  prefs.setInt("bestscoreclassic", 2);
  EXPECT_FALSE(prefs.save());
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find(inner.string() + " is gone"), std::string::npos) << errors.lines[0];
  EXPECT_TRUE(prefs.hasUnsavedChanges());
  // The failing save must not bring the folder back either.
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(PrefFileTest, MovingAStoreKeepsItsFileAndValues) {
  PrefStore first(file);
  first.setInt("LaunchCount", 3);
  // The value was set but not saved, so the pending change has to move along with the open file.
  PrefStore second = std::move(first);
  EXPECT_EQ(second.getInt("LaunchCount"), 3);
  EXPECT_TRUE(second.persistent());
  // first still exists here in its moved-from state, and second must be able to save on its own.
  ASSERT_TRUE(second.save());
  EXPECT_EQ(PrefStore(file).getInt("LaunchCount"), 3);
}

}  // namespace

TEST_F(PrefFileTest, TheSavedListenerHearsOnlySavesThatReachedTheFile) {
  // Declared before the stores, so it outlives the listeners that count into it by reference.
  int heard = 0;
  PrefStore prefs(file);
  prefs.setSavedListener([&] { ++heard; });
  EXPECT_TRUE(prefs.save());  // nothing pending: the file is untouched
  EXPECT_EQ(heard, 0);
  prefs.setInt("GameMode", 1);
  ASSERT_TRUE(prefs.save());
  EXPECT_EQ(heard, 1);
  // A failed save is not heard.
  const fs::path blocker = dir / "data";
  writeAll(blocker, "not a folder");
  ErrorLines errors;
  // This store never gets a file, since its folder is a plain file. Its listener shares the
  // counter, so staying at 1 shows that the failed save was not announced.
  PrefStore broken(blocker / "prefs.sqlite");
  broken.setSavedListener([&] { ++heard; });
  broken.setInt("GameMode", 3);
  EXPECT_FALSE(broken.save());
  EXPECT_EQ(heard, 1);
}
