#include "server/record_check.h"

namespace varnel::server {

CheckedRecord checkRecord(std::string_view) {
  CheckedRecord out;
  out.outcome = CheckedRecord::Outcome::malformed;
  out.error = "this build of the server reads no records yet";
  return out;
}

}  // namespace varnel::server
