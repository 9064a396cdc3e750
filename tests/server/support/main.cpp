#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/log.h"
#include "pg_cluster.h"

namespace {
// The PostgreSQL cluster goes when the tests are over, pass or fail.
class PgEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { varnel::server::test::PgCluster::stopAll(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("VARNEL_TEST_LOG")) plat::Log::setStderr(false);
  ::testing::AddGlobalTestEnvironment(new PgEnvironment);
  return RUN_ALL_TESTS();
}
