#pragma once
#include <filesystem>
#include <optional>

#include "server/api.h"
#include "server/http_types.h"

namespace varnel::server {

// Everything the server answers: the API under /v1 and, for a browser
// build served from the same origin, again under /api/v1; with a static
// folder, its files at every other path.
class Site {
 public:
  Site(Api& api, std::optional<std::filesystem::path> staticDir);
  Response handle(const Request& req);

  // The path part of a target, for logs: decoded when it can be.
  static std::string pathOf(const std::string& target);

 private:
  Response serveFile(const Request& req, const std::string& path);

  Api& api_;
  std::optional<std::filesystem::path> root_;
};

}  // namespace varnel::server
