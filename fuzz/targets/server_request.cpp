// The server's request handling from the bytes on the wire: whatever comes,
// the answer is a 4xx with a reason or a success, never a 5xx or a crash;
// no file outside the served folder comes back. "@TOKEN@" in the input
// stands for a registered player's token, so the fuzzer reaches the paths
// behind the sign-in.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "server/api.h"
#include "server/http_server.h"
#include "server/site.h"
#include "server/store.h"
#include "server/tokens.h"
#include "targets/fuzz_input.h"

namespace {

using namespace varnel::server;

struct Fixture {
  std::filesystem::path dir;
  std::unique_ptr<Store> store;
  std::unique_ptr<Api> api;
  std::unique_ptr<Site> site;
  std::string token;

  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-fuzz-server-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::filesystem::create_directories(dir / "site" / "sub");
    std::ofstream(dir / "site" / "index.html") << "<html>index</html>";
    std::ofstream(dir / "site" / "sub" / "a.js") << "js";
    std::ofstream(dir / "secret.txt") << "SECRET-OUTSIDE";
    store = openStore("sqlite:" + (dir / "scores.sqlite").string());
    token = newToken();
    store->createPlayer("fuzz", sha256Hex(token), 1);
    ApiOptions options;
    options.submissionsPerMinute = 1 << 30;
    options.allowOrigins = {"https://play.example"};
    api = std::make_unique<Api>(
        *store, checkRecord, [] { return std::int64_t(1767268800); }, options);
    site = std::make_unique<Site>(*api, dir / "site");
  }
  ~Fixture() {
    site.reset();
    api.reset();
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

bool hasReason(const Response& r) {
  const auto j = nlohmann::json::parse(r.body, nullptr, false);
  return j.is_object() && j.contains("error") && j["error"].is_string() && !j["error"].get<std::string>().empty();
}

}  // namespace

VARNEL_FUZZ_ENTRY {
  using namespace varnel::fuzz;
  quietLog();
  static Fixture fixture;
  std::string input(text(data, size));
  for (std::size_t at; (at = input.find("@TOKEN@")) != std::string::npos;) input.replace(at, 7, fixture.token);

  const ParsedRequest parsed = parseRequest(input);
  if (parsed.refusal) {
    require(parsed.refusal->status >= 400 && parsed.refusal->status < 500, "an unreadable request got no 4xx");
    require(hasReason(*parsed.refusal), "a refusal without a reason");
    return 0;
  }
  if (!parsed.request) return 0;  // the bytes stop mid-request: the server waits for more
  const Response res = fixture.site->handle(*parsed.request);
  require(res.status >= 200 && res.status < 500, "a request got a 5xx");
  if (res.status >= 400) require(hasReason(res), "a 4xx without a reason");
  // (A JSON answer may echo the path it was asked for.)
  require(res.contentType == "application/json" || res.body.find("SECRET-OUTSIDE") == std::string::npos,
          "a file outside the folder was served");
  return 0;
}
