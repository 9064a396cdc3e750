#pragma once
#include <memory>
#include <string>

#include "server/store.h"

namespace varnel::server {

// PostgreSQL through libpqxx, for more than one server process: every
// request runs in its own transaction on a pooled connection, and nothing
// lives in the process between requests. `connections` bounds the pool.
std::unique_ptr<Store> openPgStore(const std::string& url, int connections);

}  // namespace varnel::server
