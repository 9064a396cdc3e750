/*
 * Names, writes and reopens replay files. Saving makes the folder, picks a free name, writes a
 * neighbouring ".part" file and renames it into place. Opening reads the text, parses it and
 * replays the moves before handing out a record. Failures come back as text in `error`, not as
 * exceptions of their own.
 */
#include "replay/record_files.h"

#include <fstream>
#include <system_error>

#include "verify/verify_files.h"

namespace varnel {

namespace {

// "2025-03-01T12:00:00Z" -> "20250301-120000"; the digits it has otherwise.
std::string compactTime(const std::string& started) {
  // Stops at a fraction, "Z" or "+", so their digits stay out: "2025-03-01T12:00:00.123Z" collects
  // 20250301120000, cut after the eighth digit.
  std::string digits;
  for (char c : started) {
    if (c == '.' || c == 'Z' || c == '+') break;
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.size() >= 14) return digits.substr(0, 8) + "-" + digits.substr(8, 6);
  return digits.empty() ? "game" : digits;
}

}  // namespace

std::string recordFileName(const Record& record) {
  return leaderboardName(record.mode, record.board) + "-" + compactTime(record.started) + "-" +
         std::to_string(record.score) + ".json";
}

SavedRecord saveRecordFile(const std::filesystem::path& folder, const Record& record) {
  SavedRecord out;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    out.error = "cannot make the folder " + folder.string() + ": " + ec.message();
    return out;
  }
  const std::string name = recordFileName(record);
  // Drops the five characters of ".json", so that a number can go before the extension.
  const std::string stem = name.substr(0, name.size() - 5);
  std::filesystem::path path = folder / name;
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = folder / (stem + "-" + std::to_string(n) + ".json");
  // In the same folder as the final name, so the rename need not cross file systems.
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file << encodeRecord(record) << '\n';
    // Closed before the check: closing flushes the buffer, and a full disk may show only then.
    file.close();
    if (!file) {
      std::filesystem::remove(part, ec);
      out.error = "cannot write " + path.string();
      return out;
    }
  }
  std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    out.error = "cannot write " + path.string();
    return out;
  }
  out.path = path;
  return out;
}

WatchableRecord watchableRecord(const std::string& text) {
  WatchableRecord out;
  RecordParse parsed = parseRecord(text);
  if (!parsed.record) {
    out.error = parsed.error;
    return out;
  }
  // Every move must replay; a claimed score the moves do not reach is
  // shown as the moves score it.
  const GameRead read = gameFromRecord(*parsed.record);
  if (!read.game) {
    out.error = read.error;
    return out;
  }
  // Set only after the replay has succeeded, so callers can take a filled `record` as the sign of
  // success.
  out.record = std::move(parsed.record);
  return out;
}

WatchableRecord openRecordFile(const std::filesystem::path& path) {
  const RecordFile f = readRecordFile(path.string());
  if (!f.error.empty()) return {std::nullopt, f.error};
  return watchableRecord(f.text);
}

}  // namespace varnel
