/*
 * Sends HTTP requests to a local server and turns the answers into plain Reply values. HttpClient
 * builds a message and hands it to its Impl, which writes it, reads the answer and keeps the
 * connection for the next request. Failures come back as status 0 instead of exceptions from the
 * network calls. rawExchange goes around the HTTP layer, so that tests can send bytes no proper
 * client would, and statusOf reads the status from what it returns.
 */
#include "http_client.h"

// Asio 1.74 uses std::exchange in C++20 without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <functional>
#include <optional>

namespace varnel::server::test {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct HttpClient::Impl {
  unsigned short port;
  std::chrono::milliseconds timeout;
  net::io_context ioc;
  // Empty means no open connection. It is declared after ioc, so it is destroyed first, while the
  // context it uses still exists.
  std::optional<beast::tcp_stream> stream;
  beast::flat_buffer buffer;

  bool connect() {
    stream.emplace(ioc);
    stream->expires_after(timeout);
    beast::error_code ec;
    stream->socket().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) {
      stream.reset();
      return false;
    }
    // Bytes left from the old connection would be parsed as the start of the next answer.
    buffer.clear();
    return true;
  }

  Reply once(http::request<http::string_body>& req, bool& retry) {
    Reply out;
    retry = false;
    // Must be read before connect() fills the stream: only a failure on a kept connection is worth
    // a second try, and a timeout is not.
    const bool reused = stream.has_value();
    if (!stream && !connect()) return out;
    beast::error_code ec;
    // Synchronous calls with a deadline: run the async forms on our own loop.
    stream->expires_after(timeout);
    http::async_write(*stream, req, [&](beast::error_code e, std::size_t) { ec = e; });
    // run() leaves the context stopped once its work is done, and without a restart the next run()
    // would return at once.
    ioc.restart();
    ioc.run();
    if (!ec) {
      http::response_parser<http::string_body> parser;
      parser.body_limit(64 * 1024 * 1024);
      // An answer to HEAD may state a Content-Length but has no body; without this the parser
      // would wait for one.
      if (req.method() == http::verb::head) parser.skip(true);
      stream->expires_after(timeout);
      http::async_read(*stream, buffer, parser, [&](beast::error_code e, std::size_t) { ec = e; });
      ioc.restart();
      ioc.run();
      if (!ec) {
        auto res = parser.release();
        out.status = int(res.result_int());
        out.body = std::move(res.body());
        // Names are lowered for lookup, and a repeated header keeps only its last value.
        for (const auto& f : res) {
          std::string name(f.name_string());
          for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
          out.headers[name] = std::string(f.value());
        }
        if (!res.keep_alive()) stream.reset();
        return out;
      }
    }
    stream.reset();
    // A kept connection the server had closed meanwhile: once more, anew.
    retry = reused && ec != beast::error::timeout;
    return out;
  }
};

HttpClient::HttpClient(unsigned short port, std::chrono::milliseconds timeout) : impl_(std::make_unique<Impl>()) {
  impl_->port = port;
  impl_->timeout = timeout;
}

HttpClient::~HttpClient() = default;

Reply HttpClient::request(const std::string& method, const std::string& target, const std::string& body,
                          const std::vector<std::pair<std::string, std::string>>& headers) {
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  if (req.method() == http::verb::unknown) req.method_string(method);
  req.set(http::field::host, "127.0.0.1");
  for (const auto& [k, v] : headers) req.set(k, v);
  // An empty POST still goes through prepare_payload, so it states a length of 0.
  if (!body.empty() || method == "POST") {
    req.body() = body;
    req.prepare_payload();
  }
  bool retry = false;
  Reply r = impl_->once(req, retry);
  // The failed attempt dropped the stream, so this one opens a new connection and cannot ask for
  // another retry.
  if (retry) r = impl_->once(req, retry);
  return r;
}

Reply HttpClient::post(const std::string& target, const std::string& body, const std::string& token) {
  std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "application/json"}};
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return request("POST", target, body, headers);
}

std::string rawExchange(unsigned short port, const std::string& bytes, std::chrono::milliseconds timeout) {
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  beast::error_code ec;
  stream.socket().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
  if (ec) return {};
  // Set once and not renewed, so one deadline covers the write and all the reads.
  stream.expires_after(timeout);
  std::string out;
  net::async_write(stream, net::buffer(bytes), [&](beast::error_code e, std::size_t) { ec = e; });
  ioc.run();
  // A server may answer and close before it has taken all the bytes. These two errors therefore
  // still go on to read what it sent.
  if (ec && ec != net::error::broken_pipe && ec != net::error::connection_reset) return out;
  char chunk[4096];
  std::function<void()> readMore = [&] {
    stream.async_read_some(net::buffer(chunk), [&](beast::error_code e, std::size_t n) {
      out.append(chunk, n);
      if (!e) readMore();
    });
  };
  readMore();
  ioc.restart();
  ioc.run();
  return out;
}

int statusOf(const std::string& raw) {
  // In "HTTP/1.1 200" the status takes up indexes 9 to 11, hence at least 12 characters.
  if (raw.rfind("HTTP/1.", 0) != 0 || raw.size() < 12) return 0;
  try {
    return std::stoi(raw.substr(9, 3));
  } catch (...) {
    return 0;
  }
}

}  // namespace varnel::server::test
