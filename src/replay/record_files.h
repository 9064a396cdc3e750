#pragma once
#include <filesystem>
#include <string>

#include "rules/game.h"
#include "rules/record.h"

namespace varnel {

// Record files, as "Save replay" writes them and the viewer opens them.

// "classic_8-20250301-120000-1250.json": the board, when the game began
// (UTC) and its score.
std::string recordFileName(const Record& record);

// Writes the record's canonical text into `folder` (made when missing),
// never over another file: a name taken gets "-2", "-3", ... The file is
// whole or absent (written beside, then renamed).
struct SavedRecord {
  std::filesystem::path path;  // empty on failure
  std::string error;
};
SavedRecord saveRecordFile(const std::filesystem::path& folder, const Record& record);

// A record to watch: read, and replayed through to its last move.
struct WatchableRecord {
  std::optional<Record> record;
  std::string error;  // what keeps it from being watched, for the player
};
// The text of a record (a file's, a stored one's).
WatchableRecord watchableRecord(const std::string& text);
WatchableRecord openRecordFile(const std::filesystem::path& path);

}  // namespace varnel
