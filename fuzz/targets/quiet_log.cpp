/*
 * Turns the log's stderr output off once, however many inputs run.
 */
#include "engine/log.h"
#include "targets/fuzz_input.h"

namespace varnel::fuzz {

void quietLog() {
  static const bool once = [] {
    plat::Log::setStderr(false);
    return true;
  }();
  (void)once;
}

}  // namespace varnel::fuzz
