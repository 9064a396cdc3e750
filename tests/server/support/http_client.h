#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varnel::server::test {

struct Reply {
  int status = 0;  // 0: no answer (the connection failed or closed)
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
};

// One keep-alive connection to 127.0.0.1:port, opened again when it breaks.
class HttpClient {
 public:
  explicit HttpClient(unsigned short port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  ~HttpClient();
  Reply request(const std::string& method, const std::string& target, const std::string& body = {},
                const std::vector<std::pair<std::string, std::string>>& headers = {});
  Reply get(const std::string& target) { return request("GET", target); }
  Reply post(const std::string& target, const std::string& body, const std::string& token = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Raw bytes to 127.0.0.1:port; what came back before the server closed or
// the time ran out.
std::string rawExchange(unsigned short port, const std::string& bytes,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
// The status of the first response in raw bytes, or 0.
int statusOf(const std::string& raw);

}  // namespace varnel::server::test
