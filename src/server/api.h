#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "server/http_types.h"
#include "server/record_check.h"
#include "server/store.h"

namespace varnel::server {

// Seconds since 1970-01-01 00:00 UTC.
using Clock = std::function<std::int64_t()>;
std::int64_t systemSeconds();

struct ApiOptions {
  int submissionsPerMinute = 30;
  // Origins whose pages may call the API ("*": any).
  std::vector<std::string> allowOrigins;
};

inline constexpr std::size_t kMaxBody = 64 * 1024;

// The leaderboards a record can be on: classic, boom and time on the 8 and
// 10 boards, hexa on the hexagonal one.
const std::vector<std::string>& leaderboardNames();

// The JSON API under /v1. Holds nothing between requests but what it was
// given: the store, the record check and the clock.
class Api {
 public:
  Api(Store& store, RecordCheck check, Clock clock, ApiOptions options);

  // `path` is the request's path with any mount prefix taken off, so it
  // starts with /v1; `query` the text after '?'.
  Response handle(const Request& req, const std::string& path, const std::string& query);

 private:
  Response route(const Request& req, const std::vector<std::string>& parts, const std::string& query);
  Response registerPlayer(const Request& req);
  Response submitScore(const Request& req);
  Response leaderboard(const std::string& board, const std::string& query);
  Response daily();
  Response record(const std::string& id);
  Response health();
  void addCors(const Request& req, Response& res, bool preflight) const;

  Store& store_;
  RecordCheck check_;
  Clock clock_;
  ApiOptions options_;
};

// Percent-decoding of a path or query part ('+' is a space in a query);
// false on a broken escape.
bool percentDecode(std::string_view in, bool query, std::string& out);

}  // namespace varnel::server
