#include "server/site.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace varnel::server {

namespace fs = std::filesystem;

namespace {

bool under(const std::string& path, std::string_view prefix) {
  return path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

std::string contentTypeOf(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".wasm") return "application/wasm";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json" || ext == ".webmanifest") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".ogg") return "audio/ogg";
  if (ext == ".wav") return "audio/wav";
  if (ext == ".ttf") return "font/ttf";
  return "application/octet-stream";
}

}  // namespace

Site::Site(Api& api, std::optional<fs::path> staticDir) : api_(api) {
  if (staticDir) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(*staticDir, ec);
    root_ = ec ? *staticDir : canonical;
  }
}

std::string Site::pathOf(const std::string& target) {
  const std::string raw = target.substr(0, target.find('?'));
  std::string decoded;
  return percentDecode(raw, false, decoded) ? decoded : raw;
}

Response Site::handle(const Request& req) {
  if (req.target.empty() || req.target.front() != '/') return errorResponse(400, "the target must be a path, /...");
  const std::size_t q = req.target.find('?');
  const std::string rawPath = req.target.substr(0, q);
  const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
  std::string path;
  if (!percentDecode(rawPath, false, path)) return errorResponse(400, "the path has a broken %-escape");
  if (path.find('\0') != std::string::npos) return errorResponse(400, "the path holds a NUL byte");
  if (under(path, "/api/v1")) return api_.handle(req, path.substr(4), query);
  if (under(path, "/v1")) return api_.handle(req, path, query);
  if (root_) return serveFile(req, path);
  return errorResponse(404, "no such resource");
}

Response Site::serveFile(const Request& req, const std::string& path) {
  if (req.method != "GET" && req.method != "HEAD") {
    Response r = errorResponse(405, "use GET here");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  fs::path relative;
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    if (part == ".." || part.find('\\') != std::string::npos) return errorResponse(404, "no such file");
    if (!part.empty() && part != ".") relative /= part;
    at = slash + 1;
  }
  fs::path file = *root_ / relative;
  std::error_code ec;
  if (fs::is_directory(file, ec)) file /= "index.html";
  const fs::path canonical = fs::canonical(file, ec);
  // Nothing outside the folder, not even through a link.
  const std::string rootText = root_->string() + "/";
  if (ec || canonical.string().compare(0, rootText.size(), rootText) != 0 || !fs::is_regular_file(canonical, ec))
    return errorResponse(404, "no such file");
  std::ifstream in(canonical, std::ios::binary);
  if (!in) return errorResponse(404, "no such file");
  Response r;
  r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  r.contentType = contentTypeOf(canonical);
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace varnel::server
