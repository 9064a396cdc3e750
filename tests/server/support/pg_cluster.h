#pragma once
#include <string>

namespace varnel::server::test {

// A PostgreSQL cluster of the tests' own: initdb and pg_ctl in a temporary
// folder (as the postgres user when run as root, since they refuse root),
// listening only on a Unix socket there. Started on first use, stopped and
// removed when the test program ends.
class PgCluster {
 public:
  // The one cluster of this process; null with `whyNot` set when PostgreSQL
  // is not installed or would not start (`installed` says which).
  static PgCluster* get(std::string* whyNot, bool* installed = nullptr);
  static void stopAll();

  // A new, empty database's connection URL.
  std::string newDatabase();

  ~PgCluster();

 private:
  PgCluster() = default;
  bool start(std::string* whyNot);
  void stop();

  std::string bin_;
  std::string dir_;
  std::string runAs_;  // empty: this user
  bool running_ = false;
  int databases_ = 0;
};

}  // namespace varnel::server::test
