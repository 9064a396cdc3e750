#pragma once
#include <string>
#include <utility>
#include <vector>

namespace varnel::server {

// A request as the handlers see it, whatever read it off the wire.
struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as sent: path and query
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any case), or empty.
  std::string header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

// {"error": reason}
Response errorResponse(int status, const std::string& reason);

}  // namespace varnel::server
