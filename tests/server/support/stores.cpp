/*
 * Gives each store test somewhere to keep its data: a SQLite file in a temporary folder or a new
 * PostgreSQL database.
 */
#include "stores.h"

#include <unistd.h>
#include <cstdlib>
#include <stdexcept>

#include "pg_cluster.h"

namespace varnel::server::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnel-server-test-XXXXXX").string();
  // mkdtemp replaces the X's in place; if it fails path_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string newStoreUrl(const std::string& kind, const TempDir& dir, std::string* skip) {
  if (kind == "sqlite") return "sqlite:" + (dir.path() / "scores.sqlite").string();
  bool installed = false;
  PgCluster* pg = PgCluster::get(skip, &installed);
  if (!pg && installed) throw std::runtime_error("PostgreSQL is installed but its cluster did not start: " + *skip);
  return pg ? pg->newDatabase() : std::string();
}

}  // namespace varnel::server::test
