/*
 * Turns command-line options into a running server: it parses and checks them, opens the store,
 * stacks the API and the site on top, and serves until the server's run() returns. Each request
 * passes from the HTTP server through a lambda to the site, which holds the API. A command line
 * refused here or an invalid_argument from the store exits with 2, other failures with 1, and a
 * normal stop with 0.
 */
#include "server/server_main.h"

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <mutex>

#include "server/api.h"
#include "server/http_server.h"
#include "server/site.h"
#include "server/store.h"

#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0"
#endif

namespace varnel::server {

namespace {

// Splits at the last colon so that an IPv6 host keeps its own: "[::1]:8787" gives "::1" and 8787.
// The host may already be overwritten when this returns false.
bool splitListen(const std::string& text, std::string& host, unsigned short& port) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return false;
  host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  try {
    std::size_t used = 0;
    const unsigned long p = std::stoul(text.substr(colon + 1), &used);
    // stoul stops quietly at the first non-digit, so "80x" is caught by comparing the characters
    // used with those given. Text without a number, or one too large for the type, throws instead.
    if (used != text.size() - colon - 1 || p > 65535) return false;
    port = static_cast<unsigned short>(p);
  } catch (const std::exception&) {
    return false;
  }
  return !host.empty();
}

// A thousand connections need more descriptors than the usual soft limit.
void raiseDescriptorLimit() {
  rlimit lim{};
  // A process may raise its soft limit up to the hard one without privileges. Failure is ignored,
  // and the server then runs with the limit it had.
  if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
  }
}

}  // namespace

int serverMain(int argc, char** argv, const RecordCheck& check) {
  CLI::App app{"varnel-server: Varnel's leaderboards, which take a score only by replaying its game"};
  std::string listen = "127.0.0.1:8787";
  std::string db = "sqlite:scores.sqlite";
  std::vector<std::string> origins;
  std::string staticDir;
  double headerTimeout = 10;
  int workers = 64, ioThreads = 2, maxConnections = 4096, pgConnections = 16, perMinute = 30;
  bool quiet = false;
  app.add_option("--listen", listen, "Address and port to serve on, HOST:PORT (port 0: any free one)")
      ->capture_default_str();
  app.add_option("--db", db, "The store: sqlite:FILE or postgresql://...")->capture_default_str();
  app.add_option("--allow-origin", origins, "An origin whose pages may call the API (repeat; * for any)");
  app.add_option("--static", staticDir, "Serve this folder's files at every path outside the API")
      ->check(CLI::ExistingDirectory);
  app.add_option("--header-timeout", headerTimeout, "Seconds a request's header may take; idle connections close then")
      ->check(CLI::Range(0.05, 3600.0))
      ->capture_default_str();
  app.add_option("--workers", workers, "Threads that answer requests")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
  app.add_option("--io-threads", ioThreads, "Threads that read and write connections")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_option("--max-connections", maxConnections, "Open connections at most")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_option("--db-connections", pgConnections, "PostgreSQL connections this process keeps at most")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  app.add_option("--submissions-per-minute", perMinute, "Score submissions a player may make a minute")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  app.add_flag("--quiet", quiet, "No line per request");
  app.set_version_flag("--version", std::string("varnel-server ") + VARNEL_VERSION);
  // This macro returns from the function on a bad option, and also after --help or --version, so
  // nothing below runs in those cases.
  CLI11_PARSE(app, argc, argv);

  HttpOptions http;
  if (!splitListen(listen, http.host, http.port)) {
    std::fprintf(stderr, "varnel-server: --listen wants HOST:PORT, not %s\n", listen.c_str());
    return 2;
  }
  // Multiplied before the cast so that fractions of a second survive: 2.5 becomes 2500 ms.
  http.headerTimeout = std::chrono::milliseconds(static_cast<long long>(headerTimeout * 1000));
  http.workers = workers;
  http.ioThreads = ioThreads;
  http.maxConnections = maxConnections;
  raiseDescriptorLimit();

  std::unique_ptr<Store> store;
  try {
    store = openStore(db, pgConnections);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "varnel-server: %s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnel-server: %s\n", e.what());
    return 1;
  }

  ApiOptions apiOptions;
  apiOptions.submissionsPerMinute = perMinute;
  apiOptions.allowOrigins = origins;
  // Declaration order matters from here on: the store, API, site and log are destroyed after the
  // server, whose callbacks refer to them.
  Api api(*store, check, systemSeconds, apiOptions);
  std::optional<std::filesystem::path> root;
  if (!staticDir.empty()) root = staticDir;
  Site site(api, root);

  std::mutex logMutex;
  RequestLog log;
  // With --quiet the function stays empty, and calling an empty std::function throws, so whoever
  // uses it must test it first.
  if (!quiet)
    log = [&](const std::string& line) {
      // Keeps lines whole when several threads log at once.
      std::lock_guard lock(logMutex);
      std::fprintf(stderr, "%s\n", line.c_str());
    };
  try {
    HttpServer server(
        http, [&](const Request& req) { return site.handle(req); }, log);
    // Asks the server for its port because --listen may have given 0, so this can run only after
    // construction. An IPv6 host gets back the brackets that splitListen removed.
    std::printf("varnel-server listening on http://%s:%u\n",
                http.host.find(':') != std::string::npos ? ("[" + http.host + "]").c_str() : http.host.c_str(),
                unsigned(server.port()));
    // run() blocks, and stdout is usually buffered in full when it goes to a pipe or file, so a
    // program waiting for this line would not see it without the flush.
    std::fflush(stdout);
    server.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnel-server: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace varnel::server
