/*
 * Serves HTTP/1.x with Beast: io threads read and write sockets, and a worker pool runs the
 * handler. Each connection goes round one loop of header, body, handler and answer until an error
 * or a request to close ends it. Requests that cannot be read are refused without reaching the
 * handler, or the connection is just closed when the request was not at fault. parseRequest()
 * applies the same limits and refusals to bytes in memory. The constructor binds the port, run()
 * blocks, and stop() makes run() return.
 */
#include "server/http_server.h"

// Asio 1.74 uses std::exchange in C++20 without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace varnel::server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Beast's HTTP errors share one category object, reached here through an arbitrary member.
// Comparing with it tells a malformed message from a network failure.
const boost::system::error_category& httpErrors() { return http::make_error_code(http::error::bad_method).category(); }

// The answer to a request that could not be read; none when it was not a
// fault of the request (the connection went, the time ran out).
std::optional<Response> refusalFor(const beast::error_code& ec) {
  if (ec == http::error::body_limit) return errorResponse(413, "the body is over 64 KB");
  if (ec == http::error::header_limit) return errorResponse(431, "the request's header is too large");
  // These two belong to the HTTP category as well, so they must be sorted out before the category
  // test, which would answer them with a 400.
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return std::nullopt;
  if (ec.category() == httpErrors()) return errorResponse(400, "malformed request: " + ec.message());
  return std::nullopt;
}

// Names and values are copied because the message's views end with it; only the body is moved.
Request toRequest(http::request<http::string_body>&& msg) {
  Request r;
  r.method = std::string(msg.method_string());
  r.target = std::string(msg.target());
  for (const auto& field : msg) r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  r.body = std::move(msg.body());
  return r;
}

// Keeps a request from breaking the log line: blanks, control characters and DEL become escapes, a
// space "%20", and empty text becomes "-". Bytes above 0x7f pass through.
std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x21 || c == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "%%%02X", c);
      out += esc;
    } else {
      out.push_back(char(c));
    }
    // Tested after each character, so a cut text is slightly over 512 characters plus the dots.
    if (out.size() > 512) {
      out += "...";
      break;
    }
  }
  return out.empty() ? "-" : out;
}

}  // namespace

std::string requestLogLine(std::string_view method, std::string_view path, int status, double milliseconds) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const int millis = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  char tail[64];
  std::snprintf(tail, sizeof tail, " %d %.2fms", status, milliseconds);
  // strftime has no milliseconds, so they are added by hand and padded to three digits: 7 gives
  // "007", 42 gives "042".
  return std::string(stamp) + "." + (millis < 100 ? (millis < 10 ? "00" : "0") : "") + std::to_string(millis) + "Z " +
         printable(method) + " " + printable(path) + tail;
}

ParsedRequest parseRequest(std::string_view bytes, std::size_t headerLimit, std::size_t bodyLimit) {
  ParsedRequest out;
  http::request_parser<http::string_body> parser;
  parser.header_limit(std::uint32_t(headerLimit));
  parser.body_limit(bodyLimit);
  // Lets one put() go on from the header into the body.
  parser.eager(true);
  beast::error_code ec;
  std::size_t used = 0;
  while (used < bytes.size() && !parser.is_done()) {
    const std::size_t n = parser.put(net::buffer(bytes.data() + used, bytes.size() - used), ec);
    // Not a fault: the bytes so far are good but end too soon. The error is cleared so that the
    // request is reported as incomplete below.
    if (ec == http::error::need_more) {
      ec = {};
      break;
    }
    if (ec) break;
    used += n;
    if (n == 0) break;
  }
  if (ec) {
    out.refusal = refusalFor(ec);
    // Here every error must give an answer, as there is no connection to close instead.
    if (!out.refusal) out.refusal = errorResponse(400, "malformed request: " + ec.message());
    return out;
  }
  if (!parser.is_done()) {
    out.incomplete = true;
    return out;
  }
  out.request = toRequest(parser.release());
  return out;
}

// The order of the members matters: the acceptor and signal set are built on ioc and must go
// before it, and the constructor reads `options` to size the pool.
struct HttpServer::Impl {
  HttpOptions options;
  Handler handler;
  RequestLog log;
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  net::signal_set signals{ioc, SIGINT, SIGTERM};
  net::thread_pool workers;
  // Atomic because a connection's last reference may be dropped on a worker or any io thread.
  std::atomic<int> connections{0};
  unsigned short boundPort = 0;

  Impl(HttpOptions o, Handler h, RequestLog l)
      : options(std::move(o)),
        handler(std::move(h)),
        log(std::move(l)),
        workers(std::size_t(std::max(1, options.workers))) {}

  void accept();
};

namespace {

// Each pending operation holds a shared pointer to the connection, so it lives as long as
// something is under way. When nothing is, it is destroyed and gives its place in the connection
// count back.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket&& socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {}
  ~HttpConnection() { --server_.connections; }

  void start() {
    // Moves the first read onto the connection's strand. It cannot be done in the constructor,
    // where shared_from_this() has no owner yet.
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
  }

 private:
  void readHeader() {
    // A parser serves one message, so each request gets a new one. buffer_ is kept, since it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(std::uint32_t(server_.options.headerLimit));
    parser_->body_limit(server_.options.bodyLimit);
    stream_.expires_after(server_.options.headerTimeout);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    // Taken once the header is in, so the idle wait on a kept connection does not count in the
    // logged time.
    started_ = Clock::now();
    if (ec) return readFailed(ec);
    auto& msg = parser_->get();
    const auto expect = msg[http::field::expect];
    if (beast::iequals(expect, "100-continue")) {
      // The client waits for this before it sends the body.
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, msg.version());
      stream_.expires_after(server_.options.headerTimeout);
      // The handler captures cont because the write refers to the message until it is done.
      http::async_write(stream_, *cont, [self = shared_from_this(), cont](beast::error_code ec, std::size_t) {
        if (ec) return self->close();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    stream_.expires_after(server_.options.headerTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
  }

  void onBody(beast::error_code ec) {
    if (ec) return readFailed(ec);
    // Saved now because write() needs them after the parser is gone.
    keepAlive_ = parser_->get().keep_alive();
    version_ = parser_->get().version();
    head_ = parser_->get().method() == http::verb::head;
    Request req = toRequest(parser_->release());
    parser_.reset();
    // A slow handler holds up a worker, not the sockets. No read or write is pending meanwhile,
    // and the answer is posted back so that the stream is used on its strand alone.
    net::post(server_.workers, [self = shared_from_this(), req = std::move(req)]() mutable {
      Response res;
      try {
        res = self->server_.handler(req);
      } catch (const std::exception& e) {
        // The client learns nothing of the cause; the exception's text goes to stderr.
        res = errorResponse(500, "internal error");
        std::fprintf(stderr, "varnel-server: %s %s: %s\n", req.method.c_str(), req.target.c_str(), e.what());
      }
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - self->started_).count();
      if (self->server_.log) self->server_.log(requestLogLine(req.method, pathOnly(req.target), res.status, ms));
      net::post(self->stream_.get_executor(),
                [self, res = std::move(res)]() mutable { self->write(std::move(res), self->keepAlive_); });
    });
  }

  static std::string pathOnly(const std::string& target) { return target.substr(0, target.find('?')); }

  void readFailed(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
        ec == net::error::operation_aborted)
      return close();
    // Out of time (the stream has closed the socket already), or gone.
    if (ec == beast::error::timeout) return close();
    std::optional<Response> res = refusalFor(ec);
    if (!res) return close();
    refuse(std::move(*res));
  }

  // The request may have failed before its header was complete; method and path are then logged as
  // "-".
  void refuse(Response res) {
    std::string method = "-", path = "-";
    if (parser_ && parser_->is_header_done()) {
      method = std::string(parser_->get().method_string());
      path = pathOnly(std::string(parser_->get().target()));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    if (server_.log) server_.log(requestLogLine(method, path, res.status, ms));
    version_ = 11;
    head_ = false;
    // The connection is not kept: unread bytes of the refused request would be taken for the next
    // one.
    write(std::move(res), false);
  }

  void write(Response res, bool keepAlive) {
    auto msg = std::make_shared<http::response<http::string_body>>(http::status(res.status), version_);
    msg->set(http::field::server, "varnel-server");
    if (!res.contentType.empty()) msg->set(http::field::content_type, res.contentType);
    // insert() adds a field beside one of the same name, where set() would replace it.
    for (const auto& [name, value] : res.headers) msg->insert(name, value);
    msg->keep_alive(keepAlive);
    if (res.status == 204 || res.status == 304) {
      // No body and no length.
    } else if (head_) {
      // A HEAD answer gives the length its body would have had and sends none.
      msg->content_length(res.body.size());
    } else {
      msg->body() = std::move(res.body);
      msg->prepare_payload();
    }
    stream_.expires_after(std::chrono::seconds(30));
    http::async_write(stream_, *msg, [self = shared_from_this(), msg](beast::error_code ec, std::size_t) {
      // need_eof() is true when the answer ends the connection, as after keep_alive(false).
      // Otherwise the loop starts again.
      if (ec || msg->need_eof()) return self->close();
      self->readHeader();
    });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  beast::flat_buffer buffer_{128 * 1024};
  std::optional<http::request_parser<http::string_body>> parser_;
  Clock::time_point started_ = Clock::now();
  bool keepAlive_ = true;
  bool head_ = false;
  unsigned version_ = 11;
};

}  // namespace

// Each completion starts the next accept, so one is pending at a time. The strand given to the
// socket keeps one connection's handlers from running at once on several io threads.
void HttpServer::Impl::accept() {
  acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec) {
      if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
      // Out of descriptors and the like: go on accepting.
    } else if (connections.load() >= options.maxConnections) {
      // Over the limit the socket is closed without an answer.
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      ++connections;
      std::make_shared<HttpConnection>(std::move(socket), *this)->start();
    }
    accept();
  });
}

// Opening, binding and listening happen here, so a bad address or a port in use throws before
// run(), and port() is known at once.
HttpServer::HttpServer(HttpOptions options, Handler handler, RequestLog log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(log))) {
  Impl& s = *impl_;
  std::string host = s.options.host;
  // make_address() reads numeric addresses and resolves no names.
  if (host == "localhost") host = "127.0.0.1";
  const tcp::endpoint endpoint(net::ip::make_address(host), s.options.port);
  s.acceptor.open(endpoint.protocol());
  s.acceptor.set_option(net::socket_base::reuse_address(true));
  s.acceptor.bind(endpoint);
  s.acceptor.listen(net::socket_base::max_listen_connections);
  // Asked of the socket because port 0 lets the system choose one.
  s.boundPort = s.acceptor.local_endpoint().port();
}

HttpServer::~HttpServer() {
  impl_->ioc.stop();
  // Running handlers use Impl, so they must finish before it is destroyed.
  impl_->workers.join();
}

unsigned short HttpServer::port() const { return impl_->boundPort; }

void HttpServer::run() {
  Impl& s = *impl_;
  s.signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) stop();
  });
  s.accept();
  std::vector<std::thread> threads;
  // The calling thread is an io thread too, so the count starts at 1: ioThreads = 4 starts three.
  for (int i = 1; i < s.options.ioThreads; ++i) threads.emplace_back([&] { s.ioc.run(); });
  s.ioc.run();
  for (auto& t : threads) t.join();
}

void HttpServer::stop() {
  // Posted, so the work runs on an io thread and stop() returns at once. Answers still being
  // written are abandoned when ioc stops.
  net::post(impl_->ioc, [s = impl_.get()] {
    beast::error_code ignored;
    s->acceptor.close(ignored);
    s->signals.cancel(ignored);
    s->ioc.stop();
  });
}

}  // namespace varnel::server
