#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/http_types.h"

namespace varnel::server {

struct HttpOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 8787;  // 0: any free port (see HttpServer::port)
  int ioThreads = 2;           // read and write the connections
  int workers = 64;            // run the handler; may wait on the store
  // A request's header (and then its body) must arrive within this, and an
  // idle connection is closed after it.
  std::chrono::milliseconds headerTimeout{10000};
  std::size_t headerLimit = 16 * 1024;
  std::size_t bodyLimit = 64 * 1024;
  // Connections beyond this are closed as they come.
  int maxConnections = 4096;
};

using Handler = std::function<Response(const Request&)>;
// One line a request: method, path, status, time.
using RequestLog = std::function<void(const std::string& line)>;

// HTTP/1.1 with Boost.Beast: a few threads keep every connection going
// asynchronously (one small buffer and parser each), and a pool of workers
// runs the handler, so a handler waiting on a commit holds no connection up.
class HttpServer {
 public:
  HttpServer(HttpOptions options, Handler handler, RequestLog log);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // The port bound (the one asked for, or the one the system chose for 0).
  unsigned short port() const;
  // Serves until stop() or SIGINT/SIGTERM.
  void run();
  void stop();

  struct Impl;  // the connections' shared state, in http_server.cpp

 private:
  std::unique_ptr<Impl> impl_;
};

// The bytes of one request read as the server reads them, for tests and
// fuzzing without a socket: the request, or the answer its faults get.
struct ParsedRequest {
  std::optional<Request> request;
  std::optional<Response> refusal;  // when the bytes are not a request the server takes
  bool incomplete = false;          // the bytes stop before the request ends
};
ParsedRequest parseRequest(std::string_view bytes, std::size_t headerLimit = 16 * 1024,
                           std::size_t bodyLimit = 64 * 1024);

// "2025-01-02T03:04:05.678Z POST /v1/scores 201 0.84ms"
std::string requestLogLine(std::string_view method, std::string_view path, int status, double milliseconds);

}  // namespace varnel::server
