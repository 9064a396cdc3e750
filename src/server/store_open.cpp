/*
 * Chooses a store's backend from the prefix of its URL, so that callers deal only with the Store
 * interface.
 */
#include <stdexcept>

#include "server/pg_store.h"
#include "server/sqlite_store.h"
#include "server/store.h"

namespace varnel::server {

std::unique_ptr<Store> openStore(const std::string& url, int pgConnections) {
  if (url.rfind("sqlite:", 0) == 0) {
    // Drops the 7 characters of the prefix: sqlite:scores.sqlite leaves scores.sqlite, a relative
    // path.
    const std::string path = url.substr(7);
    if (path.empty()) throw std::invalid_argument("sqlite: needs a file, as in sqlite:scores.sqlite");
    return openSqliteStore(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPgStore(url, pgConnections);
  throw std::invalid_argument("the store is sqlite:FILE or postgresql://...; not " + url);
}

}  // namespace varnel::server
