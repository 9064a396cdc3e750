// Record files: "Save replay" writes whole files under names of their own,
// never over another, and the viewer opens a file only when every move
// replays, saying in words why it cannot otherwise.
#include <gtest/gtest.h>

#include <fstream>

#include "replay/record_files.h"
#include "support/seeded_play.h"
#include "support/test_dir.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing_support::seededPlay;

// The directory goes away with the object, so a test leaves no files behind even when an ASSERT
// returns early. write() creates the directory on demand and returns the file's path, which lets
// the case table below make its files while it is being initialised.
struct Folder {
  fs::path dir = testing_support::freshTestDir("varnel-record-files");
  ~Folder() { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& text) const {
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
};

TEST(RecordFiles, SavedRecordsOpenAsTheyWereAndNeverReplaceAnother) {
  Folder f;
  const Record r = seededPlay(GameMode::hexa, BoardKind::hex, 3).record;
  EXPECT_EQ(recordFileName(r), "hexa_hex-20250301-120000-" + std::to_string(r.score) + ".json");
  // The same record goes twice into one folder and would get the same name. The first save keeps
  // the plain name, the second puts -2 before the extension instead of replacing the first.
  const SavedRecord a = saveRecordFile(f.dir / "records", r);
  const SavedRecord b = saveRecordFile(f.dir / "records", r);
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  EXPECT_EQ(a.path.filename(), recordFileName(r));
  EXPECT_EQ(b.path.filename(), "hexa_hex-20250301-120000-" + std::to_string(r.score) + "-2.json");
  int files = 0;
  for (const auto& e : fs::directory_iterator(f.dir / "records")) files += e.is_regular_file();
  EXPECT_EQ(files, 2) << "no part file left behind";
  const WatchableRecord back = openRecordFile(a.path);
  ASSERT_TRUE(back.record) << back.error;
  EXPECT_EQ(encodeRecord(*back.record), encodeRecord(r));
}

TEST(RecordFiles, AFileThatCannotBeWatchedSaysWhy) {
  Folder f;
  Record refused = seededPlay(GameMode::classic, BoardKind::square8, 2, 20).record;
  // The vector counts from 0 and the message from 1, so spoiling moves[5] must be reported as move
  // 6.
  refused.moves[5] = Move::dropAt(0, 40, 40);
  Record noBoard = seededPlay(GameMode::classic, BoardKind::square8, 2, 5).record;
  const std::string noBoardText = encodeRecord(noBoard);
  // The error field is a fragment to look for in the whole message. The hexa case swaps the 9
  // characters of "classic", quotes included, and keeps the moves; the last case pads a valid
  // record with spaces, so that its length alone is wrong (4194304 = 4 x 1024 x 1024).
  const struct {
    const char* what;
    fs::path path;
    const char* error;
  } cases[] = {
      {"missing", f.dir / "none.json", "cannot read the file"},
      {"a folder", f.write("x", "").parent_path(), "it is a folder"},
      {"not JSON", f.write("a.json", "hello"), "not JSON"},
      {"another version", f.write("b.json", R"({"version":2})"), "record version 2 is not known"},
      {"a refused move", f.write("c.json", encodeRecord(refused)), "move 6: "},
      {"hexa on a square board",
       f.write("d.json", std::string(noBoardText).replace(noBoardText.find("\"classic\""), 9, "\"hexa\"")),
       "hexa is played on the hexagonal board"},
      {"over 4 MB", f.write("e.json", noBoardText + std::string(kMaxRecordBytes, ' ')), "4194304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WatchableRecord w = openRecordFile(c.path);
    EXPECT_FALSE(w.record);
    EXPECT_NE(w.error.find(c.error), std::string::npos) << w.error;
  }
}

}  // namespace
}  // namespace varnel
