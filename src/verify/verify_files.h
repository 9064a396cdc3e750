#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "rules/record.h"

namespace varnel {

// `varnel --verify FILE...` and `varnel-verify FILE...`: each record file
// replayed by the rule core alone (no display, no assets), one JSON line per
// file on `out`:
//   {"file":F,"valid":true,"mode":M,"board":B,"score":S,"moves":N,"over":true}
//   {"file":F,"valid":false,"error":"move 12: piece 2 does not fit at 3,4"}
// Returns 0 when every record is valid, 1 when one is not.
int verifyFiles(const std::vector<std::string>& files, std::ostream& out);

// The line of one file's verdict; `readError` when the file could not be read.
std::string verdictLine(const std::string& file, const Verdict& verdict);
std::string failureLine(const std::string& file, const std::string& error);

// The text of a record file, refused past kMaxRecordBytes; an error names
// what kept it from being read.
struct RecordFile {
  std::string text;
  std::string error;
};
RecordFile readRecordFile(const std::string& path);

}  // namespace varnel
