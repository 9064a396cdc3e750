#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/store.h"

namespace varnel::server::test {

// A temporary folder, removed with everything in it when it goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The stores every store test runs on, by name: "sqlite", "postgresql".
inline const std::vector<std::string> kStoreKinds{"sqlite", "postgresql"};

// A new empty store of that kind: its URL, or empty with `skip` saying why
// when PostgreSQL is not installed. An installed PostgreSQL that does not
// start is a failure (std::runtime_error), not a reason to skip.
std::string newStoreUrl(const std::string& kind, const TempDir& dir, std::string* skip);

}  // namespace varnel::server::test
