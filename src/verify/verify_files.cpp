/*
 * Turns a list of record paths into one JSON line each and an exit code. Each file is read into
 * memory, parsed, then replayed, and the first stage that fails supplies the error text. A failure
 * does not stop the loop, so later files still get their line.
 */
#include "verify/verify_files.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

namespace varnel {

RecordFile readRecordFile(const std::string& path) {
  RecordFile f;
  std::error_code ec;
  // Opening a folder can succeed on Linux and fail only at the read, so it is caught first. With
  // `ec` a missing path gives false instead of throwing and falls to the open check.
  if (std::filesystem::is_directory(path, ec)) {
    f.error = "it is a folder, not a record file";
    return f;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    f.error = "cannot read the file";
    return f;
  }
  // One byte past the limit is enough to refuse it: a huge file is not read whole.
  f.text.resize(kMaxRecordBytes + 1);
  in.read(f.text.data(), std::streamsize(f.text.size()));
  // A file shorter than the buffer sets eofbit and failbit, which is normal here; only badbit
  // below means a read error. An oversized file leaves with kMaxRecordBytes + 1 bytes and no
  // error.
  f.text.resize(std::size_t(in.gcount()));
  if (in.bad()) {
    f.error = "cannot read the file";
    f.text.clear();
  }
  return f;
}

std::string failureLine(const std::string& file, const std::string& error) {
  return "{\"file\":" + nlohmann::json(file).dump() + ",\"valid\":false,\"error\":" + nlohmann::json(error).dump() +
         "}";
}

std::string verdictLine(const std::string& file, const Verdict& v) {
  if (!v.valid) return failureLine(file, v.error);
  std::string line =
      "{\"file\":" + nlohmann::json(file).dump() + ",\"valid\":true,\"mode\":\"" + modeName(v.mode) + "\",\"board\":";
  line += v.board == BoardKind::hex ? "\"hex\"" : boardLabel(v.board);
  line += ",\"score\":" + std::to_string(v.score) + ",\"moves\":" + std::to_string(v.moves);
  line += ",\"over\":";
  line += v.over ? "true" : "false";
  line += "}";
  return line;
}

int verifyFiles(const std::vector<std::string>& files, std::ostream& out) {
  int code = 0;
  for (const std::string& file : files) {
    const RecordFile f = readRecordFile(file);
    std::string line;
    if (!f.error.empty()) {
      line = failureLine(file, f.error);
    } else if (RecordParse parsed = parseRecord(f.text); !parsed.record) {
      line = failureLine(file, parsed.error);
    } else {
      const Verdict v = verifyRecord(*parsed.record);
      line = verdictLine(file, v);
      if (v.valid) {
        out << line << '\n';
        continue;
      }
    }
    // Reached by read, parse and replay failures alike; once set, a later valid file does not
    // reset it.
    code = 1;
    out << line << '\n';
  }
  out.flush();
  return code;
}

}  // namespace varnel
