#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log.h"

// The system's D-Bus library, which SDL's video and audio start-up load,
// keeps allocations until the process ends; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The game follows the system's language; the tests start from English
  // wherever they run (those about languages set their own), and so do the
  // programs they start.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
  // The game logs a lot; keep test output readable unless asked.
  if (!std::getenv("VARNEL_TEST_LOG")) plat::Log::setStderr(false);
  return RUN_ALL_TESTS();
}
