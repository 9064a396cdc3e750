/*
 * Routes each request either to the API or to a file in the static folder. The target is split
 * from its query, percent-decoded and checked; API paths are handed on, and the rest is served
 * from disk when a folder was given, or else gets a 404. File serving resolves links first and
 * compares the result with the resolved root, then prefers a precompressed copy the client
 * accepts. The root is fixed in the constructor, and requests only read it.
 */
#include "server/site.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace varnel::server {

namespace fs = std::filesystem;

namespace {

// Matches whole segments: "/v1" and "/v1/scores" are under "/v1", "/v10" is not. A shorter path
// already fails the comparison, so the index stays in range.
bool under(const std::string& path, std::string_view prefix) {
  return path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// The comparison is case-sensitive, so ".PNG" falls through to the generic binary type.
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

// Whether an Accept-Encoding value takes this coding: named in its list
// without q=0 (a client that says nothing takes none).
bool accepts(std::string_view header, std::string_view coding) {
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const std::size_t semi = item.find(';');
    std::string_view name = item.substr(0, semi), params = semi == std::string_view::npos ? "" : item.substr(semi + 1);
    auto trim = [](std::string_view t) {
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
      while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
      return t;
    };
    name = trim(name);
    // Only the header's side is lowered, so the coding passed in must be in lower case.
    if (name.size() != coding.size() || !std::equal(name.begin(), name.end(), coding.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      continue;
    std::string q(trim(params));
    q.erase(std::remove_if(q.begin(), q.end(), [](unsigned char c) { return std::isspace(c); }), q.end());
    // The first item naming the coding decides. "q=0" and "q=0.00" refuse it; "q=0.5" or no
    // parameter accepts it.
    return !(q.rfind("q=0", 0) == 0 && q.find_first_not_of("0.", 2) == std::string::npos);
  }
  return false;
}

// The precompressed copy of a file the browser takes (NAME.br, else
// NAME.gz, made beside it by the build) and its coding; none when the copy
// is older than the file (a build that stopped half way).
std::optional<std::pair<fs::path, std::string>> encodedCopy(const fs::path& file, std::string_view acceptEncoding) {
  std::error_code ec;
  const auto written = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  // Brotli is tried first, so it wins when the client takes both.
  for (const auto& [coding, ext] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
    if (!accepts(acceptEncoding, coding)) continue;
    fs::path copy = file;
    copy += ext;
    // A missing, older or unreadable copy moves on to the next coding; one with the same time as
    // the file is good enough.
    if (!fs::is_regular_file(copy, ec) || fs::last_write_time(copy, ec) < written || ec) continue;
    return std::pair{copy, std::string(coding)};
  }
  return std::nullopt;
}

}  // namespace

Site::Site(Api& api, std::optional<fs::path> staticDir) : api_(api) {
  if (staticDir) {
    std::error_code ec;
    // serveFile compares resolved paths by their text, so a root still containing a link would
    // match none of its own files. If resolving fails, the folder is kept as given.
    const fs::path canonical = fs::canonical(*staticDir, ec);
    root_ = ec ? *staticDir : canonical;
  }
}

std::string Site::pathOf(const std::string& target) {
  const std::string raw = target.substr(0, target.find('?'));
  std::string decoded;
  // A broken escape yields the raw path here, whereas handle answers it with 400.
  return percentDecode(raw, false, decoded) ? decoded : raw;
}

Response Site::handle(const Request& req) {
  if (req.target.empty() || req.target.front() != '/') return errorResponse(400, "the target must be a path, /...");
  // The query is cut off before decoding, so an escaped "%3F" stays part of the path.
  const std::size_t q = req.target.find('?');
  const std::string rawPath = req.target.substr(0, q);
  const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
  std::string path;
  if (!percentDecode(rawPath, false, path)) return errorResponse(400, "the path has a broken %-escape");
  if (path.find('\0') != std::string::npos) return errorResponse(400, "the path holds a NUL byte");
  // Dropping the first four characters turns "/api/v1/scores" into "/v1/scores", so the API sees
  // one form of path for both prefixes.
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
    // The path is already decoded, so "%2e%2e" shows up here as ".." too. Empty and "." segments
    // are skipped: "/a//./b" becomes a/b.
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
  // Resolving a path that does not exist sets the error, which gives the 404. The slash at the end
  // of the root's text keeps a sibling such as "/srv/site2" from passing for "/srv/site".
  if (ec || canonical.string().compare(0, rootText.size(), rootText) != 0 || !fs::is_regular_file(canonical, ec))
    return errorResponse(404, "no such file");
  // A copy found through a link from outside the folder is not sent either.
  auto copy = encodedCopy(canonical, req.header("Accept-Encoding"));
  if (copy) {
    const fs::path real = fs::canonical(copy->first, ec);
    // Dropping the copy does not fail the request: the plain file is sent instead.
    if (ec || real.string().compare(0, rootText.size(), rootText) != 0) copy.reset();
  }
  std::ifstream in(copy ? copy->first : canonical, std::ios::binary);
  if (!in) return errorResponse(404, "no such file");
  Response r;
  // The whole file is read into memory, for HEAD as well as GET.
  r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Taken from the original file, because the copy's name ends in .br or .gz and would give the
  // generic type.
  r.contentType = contentTypeOf(canonical);
  r.headers.emplace_back("Cache-Control", "no-cache");
  if (copy) r.headers.emplace_back("Content-Encoding", copy->second);
  // What is sent depends on what the browser takes, for caches on the way.
  for (const char* ext : {".br", ".gz"}) {
    fs::path other = canonical;
    other += ext;
    // Either copy is enough to set the header, even when this answer goes out plain, since another
    // client could get different bytes for the same path.
    if (fs::is_regular_file(other, ec)) {
      r.headers.emplace_back("Vary", "Accept-Encoding");
      break;
    }
  }
  return r;
}

}  // namespace varnel::server
