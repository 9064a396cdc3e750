#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The game logs a lot; keep test output readable unless asked.
  if (!std::getenv("VARNEL_TEST_LOG")) plat::Log::setStderr(false);
  return RUN_ALL_TESTS();
}
