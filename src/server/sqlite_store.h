#pragma once
#include <memory>
#include <string>

#include "server/store.h"

namespace varnel::server {

// The embedded store: one SQLite file in WAL mode. Writes go through one
// writer thread that commits whatever has queued up as one transaction and
// syncs it to disk before any of them returns (so many submissions share
// one sync); reads use a pool of their own connections.
std::unique_ptr<Store> openSqliteStore(const std::string& path);

}  // namespace varnel::server
