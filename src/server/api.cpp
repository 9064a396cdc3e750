/*
 * Answers the JSON API: handle() splits the path, route() picks the resource and its method, and
 * the result is an HTTP status with a JSON body. Store failures thrown anywhere below become a 503
 * in handle(), which then adds the cross-origin headers to success and error alike. A score
 * submission is the longest path: the token names the player, the record check judges the body,
 * and the store has the last word on rate limit and ownership. Daily boards share the store with
 * the others under names starting with "daily_".
 */
#include "server/api.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "rules/daily.h"
#include "server/names.h"
#include "server/tokens.h"

namespace varnel::server {

using nlohmann::json;

namespace {

// Error texts repeat parts of the path and query, which may hold bytes that are not UTF-8. By
// default dump() throws on those; this handler writes a replacement character instead.
std::string dumpJson(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Response jsonResponse(int status, const json& j) {
  Response r;
  r.status = status;
  r.body = dumpJson(j);
  return r;
}

bool iequals(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Parts after the leading slash, not yet decoded: "/v1/scores" and "/v1/scores/" both give v1,
// scores. An empty part in the middle is kept.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 1;
  // At equality one empty part is still added, which is how a trailing slash shows up to be
  // removed below.
  while (at <= path.size()) {
    const std::size_t slash = path.find('/', at);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  // A trailing slash names the same resource.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

// name=value pairs of a query, decoded; false on a broken escape.
bool parseQuery(const std::string& query, std::vector<std::pair<std::string, std::string>>& out) {
  std::size_t at = 0;
  while (at < query.size()) {
    std::size_t amp = query.find('&', at);
    if (amp == std::string::npos) amp = query.size();
    const std::string_view pair(query.data() + at, amp - at);
    const std::size_t eq = pair.find('=');
    std::string name, value;
    // Without '=' eq is npos, so the whole pair is the name and the value stays empty. Splitting
    // comes before decoding, so an escaped '&' or '=' stays part of its text.
    if (!percentDecode(pair.substr(0, eq), true, name)) return false;
    if (eq != std::string_view::npos && !percentDecode(pair.substr(eq + 1), true, value)) return false;
    // Pairs without a name, as in "a=1&&b=2", are passed over.
    if (!name.empty()) out.emplace_back(std::move(name), std::move(value));
    at = amp + 1;
  }
  return true;
}

std::optional<std::int64_t> parseId(std::string_view text) {
  std::int64_t v = 0;
  // Eighteen digits fit an int64 with room to spare, so a longer text is refused before it is
  // parsed.
  if (text.empty() || text.size() > 18) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars reads a minus sign, so "-5" parses and is refused by the sign test, as is "0";
  // "12x" fails because parsing stops before the end.
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0) return std::nullopt;
  return v;
}

json entryJson(const Entry& e) {
  return {{"rank", e.rank}, {"player", e.player}, {"name", e.name}, {"score", e.score}, {"record", e.record}};
}

Response methodNotAllowed(const char* allow) {
  Response r = errorResponse(405, std::string("use ") + allow + " here");
  r.headers.emplace_back("Allow", allow);
  return r;
}

}  // namespace

// The first field with that name wins, whatever its case. An absent header and an empty one look
// the same to the caller.
std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (iequals(k, name)) return v;
  return {};
}

Response errorResponse(int status, const std::string& reason) { return jsonResponse(status, {{"error", reason}}); }

std::int64_t systemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Decodes in one pass, so the result of an escape is not decoded again: "%2541" gives "%41". On a
// broken escape `out` holds what was decoded up to it.
bool percentDecode(std::string_view in, bool query, std::string& out) {
  out.clear();
  out.reserve(in.size());
  auto hexValue = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%') {
      // Both digits must be there: in "%4" i + 2 is 2, the size, and the escape is refused, while
      // "%41" gives 4 * 16 + 1 = 65, 'A'.
      if (i + 2 >= in.size()) return false;
      const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(char(hi * 16 + lo));
      i += 2;
    } else if (query && in[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(in[i]);
    }
  }
  return true;
}

// Both submissions and board requests are checked against this list. The 404 text in route()
// spells the names out by hand, so a new board has to be added there too.
const std::vector<std::string>& leaderboardNames() {
  static const std::vector<std::string> names{"classic_8", "classic_10", "boom_8",  "boom_10",
                                              "time_8",    "time_10",    "hexa_hex"};
  return names;
}

// The store is held by reference and must outlive the Api.
Api::Api(Store& store, RecordCheck check, Clock clock, ApiOptions options)
    : store_(store), check_(std::move(check)), clock_(std::move(clock)), options_(std::move(options)) {}

// OPTIONS is answered here for every path, before routing. Only StoreError is caught; any other
// exception goes on to the caller.
Response Api::handle(const Request& req, const std::string& path, const std::string& query) {
  Response res;
  try {
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.contentType.clear();
      res.headers.emplace_back("Allow", "GET, POST, OPTIONS");
      addCors(req, res, true);
      return res;
    }
    res = route(req, splitPath(path), query);
  } catch (const StoreError& e) {
    res = errorResponse(503, std::string("the store is unavailable: ") + e.what());
  }
  // Added after the catch as well, so a page on an allowed origin can read the error answers too.
  addCors(req, res, false);
  return res;
}

// A request without an Origin header, or from an origin that is not on the list, gets no
// cross-origin headers; the answer itself is unchanged.
void Api::addCors(const Request& req, Response& res, bool preflight) const {
  const std::string origin = req.header("origin");
  if (origin.empty()) return;
  const bool any =
      std::find(options_.allowOrigins.begin(), options_.allowOrigins.end(), "*") != options_.allowOrigins.end();
  if (!any &&
      std::find(options_.allowOrigins.begin(), options_.allowOrigins.end(), origin) == options_.allowOrigins.end())
    return;
  res.headers.emplace_back("Access-Control-Allow-Origin", any ? "*" : origin);
  // The answer names one origin, so a cache must not hand it to a page of another.
  if (!any) res.headers.emplace_back("Vary", "Origin");
  if (preflight) {
    res.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.headers.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.headers.emplace_back("Access-Control-Max-Age", "600");
  } else {
    // Browsers hide this header from page scripts unless it is exposed; the 429 answer carries it.
    res.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
  }
}

// The path is matched before the method, so a known path with the wrong method gives 405 and an
// unknown path 404. HEAD is handled as GET, with a full body in the Response.
Response Api::route(const Request& req, const std::vector<std::string>& parts, const std::string& query) {
  const bool get = req.method == "GET" || req.method == "HEAD";
  const bool post = req.method == "POST";
  // "*" stands for exactly one part of any text, so patterns of different length cannot match the
  // same path.
  auto is = [&](std::initializer_list<std::string_view> want) {
    if (parts.size() != want.size()) return false;
    std::size_t i = 0;
    for (std::string_view w : want) {
      if (w != "*" && parts[i] != w) return false;
      ++i;
    }
    return true;
  };
  if (is({"v1", "health"})) return get ? health() : methodNotAllowed("GET");
  if (is({"v1", "players"})) return post ? registerPlayer(req) : methodNotAllowed("POST");
  if (is({"v1", "scores"})) return post ? submitScore(req) : methodNotAllowed("POST");
  if (is({"v1", "daily"})) return get ? daily() : methodNotAllowed("GET");
  if (is({"v1", "leaderboards", "daily", "*"})) {
    if (!get) return methodNotAllowed("GET");
    if (!isDate(parts[3])) return errorResponse(400, "a daily leaderboard is named by its date, YYYY-MM-DD");
    // submitScore() files daily records under this same prefix, and leaderboard() takes it off
    // again for the answer.
    return leaderboard("daily_" + parts[3], query);
  }
  if (is({"v1", "leaderboards", "*"})) {
    if (!get) return methodNotAllowed("GET");
    const auto& names = leaderboardNames();
    if (std::find(names.begin(), names.end(), parts[2]) == names.end())
      return errorResponse(404, "no leaderboard named " + parts[2] +
                                    " (classic_8, classic_10, boom_8, boom_10, time_8, time_10, hexa_hex, "
                                    "daily/YYYY-MM-DD)");
    return leaderboard(parts[2], query);
  }
  if (is({"v1", "records", "*"})) return get ? record(parts[2]) : methodNotAllowed("GET");
  return errorResponse(404, "no such resource");
}

Response Api::health() {
  if (!store_.healthy()) return errorResponse(503, "the store is unavailable");
  return jsonResponse(200, {{"status", "ok"}});
}

// The token is in this answer alone: the store is given its hash, so the token cannot be read back
// from there later.
Response Api::registerPlayer(const Request& req) {
  if (req.body.size() > kMaxBody) return errorResponse(413, "the body is over 64 KB");
  // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested next.
  const json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) return errorResponse(400, "the body is not JSON");
  if (!body.is_object()) return errorResponse(400, "the body must be a JSON object {\"name\": NAME}");
  const auto name = body.find("name");
  if (name == body.end()) return errorResponse(400, "\"name\" is missing");
  if (!name->is_string()) return errorResponse(400, "\"name\" must be a string");
  const NameCheck checked = checkName(name->get_ref<const std::string&>());
  if (!checked.ok()) return errorResponse(400, checked.error);
  const std::string token = newToken();
  const std::int64_t id = store_.createPlayer(checked.name, sha256Hex(token), clock_());
  return jsonResponse(201, {{"id", id}, {"name", checked.name}, {"token", token}});
}

// The checks run from cheap to costly: token, rate, size, then the record check. From there on a
// refusal is held back until the store has seen the submission.
Response Api::submitScore(const Request& req) {
  const std::string auth = req.header("authorization");
  if (auth.size() < 7 || !iequals(std::string_view(auth).substr(0, 7), "bearer ")) {
    Response r = errorResponse(401, "send the player's token as Authorization: Bearer TOKEN");
    r.headers.emplace_back("WWW-Authenticate", "Bearer");
    return r;
  }
  std::string_view token = std::string_view(auth).substr(7);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  std::optional<Player> player;
  // Text that does not have a token's form is turned away without hashing or a lookup.
  if (looksLikeToken(token)) player = store_.playerByToken(sha256Hex(token));
  if (!player) {
    Response r = errorResponse(401, "the token is not a player's");
    r.headers.emplace_back("WWW-Authenticate", "Bearer error=\"invalid_token\"");
    return r;
  }
  // Read once, so the rate limit, the day and the stored time agree even when midnight passes
  // during the request.
  const std::int64_t now = clock_();
  auto tooMany = [&] {
    Response r = errorResponse(429, "more than " + std::to_string(options_.submissionsPerMinute) +
                                        " submissions in a minute; try again later");
    r.headers.emplace_back("Retry-After", "60");
    return r;
  };
  // Before the replay, so a flood costs no replays.
  if (store_.recentSubmissions(player->id, now) >= options_.submissionsPerMinute) return tooMany();
  if (req.body.size() > kMaxBody) return errorResponse(413, "the body is over 64 KB");

  const CheckedRecord checked = check_(req.body);
  // Kept rather than returned, so that a refused submission still reaches the store, without a
  // record. If the store then reports the rate limit, that answer goes out instead of this one.
  std::optional<Response> refusal;
  if (checked.outcome == CheckedRecord::Outcome::malformed) refusal = errorResponse(400, checked.error);
  if (checked.outcome == CheckedRecord::Outcome::invalid) refusal = errorResponse(422, checked.error);
  const auto& names = leaderboardNames();
  if (!refusal && std::find(names.begin(), names.end(), checked.leaderboard) == names.end())
    refusal = errorResponse(422, "no leaderboard for " + checked.leaderboard);

  AcceptedRecord accepted;
  std::optional<std::string> dailyDate;
  if (!refusal && checked.daily) {
    const auto game = dailyGame(*checked.daily);
    const std::string today = utcDate(now);
    if (!game) {
      refusal = errorResponse(400, "\"daily\" must be a date, YYYY-MM-DD");
    } else if (checked.mode != "classic" || checked.board != 8 || checked.seed != game->seed) {
      refusal = errorResponse(422, "the daily game of " + game->date + " is classic on the 8x8 board with seed " +
                                       std::to_string(game->seed));
    } else if (game->date > today) {
      refusal = errorResponse(422, "the daily game of " + game->date + " has not begun (it is " + today + " UTC)");
    } else {
      // Set for an older day too: the answer then has a "daily" object although no daily board was
      // named to the store.
      dailyDate = game->date;
      // Today's and yesterday's games count on their day's board; an older
      // one only on the mode's.
      if (game->date == today || game->date == dayBefore(today)) accepted.daily = "daily_" + game->date;
    }
  }

  Submission sub;
  sub.player = player->id;
  sub.now = now;
  sub.perMinute = options_.submissionsPerMinute;
  if (!refusal) {
    accepted.leaderboard = checked.leaderboard;
    accepted.score = checked.score;
    accepted.over = checked.over;
    accepted.hash = sha256Hex(checked.canonical);
    accepted.body = checked.canonical;
    sub.record = std::move(accepted);
  }
  const SubmitResult result = store_.submit(sub);
  // The count above and this call are separate steps, so submissions arriving together can all
  // pass the first and still be stopped here. This must come before the refusal.
  if (result.status == SubmitResult::Status::rateLimited) return tooMany();
  if (refusal) return *refusal;
  if (result.status == SubmitResult::Status::taken)
    return errorResponse(409, "another player sent this record first (record " + std::to_string(result.record) + ")");

  json out{{"id", result.record},
           {"score", result.score},
           {"rank", result.rank},
           {"leaderboard", result.leaderboard},
           {"daily", nullptr}};
  if (dailyDate) {
    json d{{"date", *dailyDate}, {"counted", result.dailyCounted}, {"rank", nullptr}};
    if (result.dailyRank) d["rank"] = *result.dailyRank;
    out["daily"] = d;
  }
  return jsonResponse(result.status == SubmitResult::Status::created ? 201 : 200, out);
}

// Shared by the fixed and the daily boards; the caller has checked the name. When a parameter is
// repeated, the last value counts.
Response Api::leaderboard(const std::string& board, const std::string& query) {
  std::vector<std::pair<std::string, std::string>> params;
  if (!parseQuery(query, params)) return errorResponse(400, "the query has a broken %-escape");
  std::optional<int> limit;
  std::optional<std::int64_t> around;
  for (const auto& [name, value] : params) {
    if (name == "limit") {
      const auto n = parseId(value);
      // parseId() refuses 0 and negative numbers, so only the upper end is left to test; *n then
      // fits an int.
      if (!n || *n > 100) return errorResponse(400, "limit must be a number from 1 to 100");
      limit = int(*n);
    } else if (name == "around") {
      around = parseId(value);
      if (!around) return errorResponse(400, "around must be a player's id");
    } else {
      return errorResponse(400, "unknown parameter " + name + " (limit, around)");
    }
  }
  std::optional<Page> page;
  if (around) {
    page = store_.around(board, *around, limit.value_or(11));
    if (!page) return errorResponse(404, "player " + std::to_string(*around) + " has no score on this leaderboard");
  } else {
    page = store_.top(board, limit.value_or(100));
  }
  json entries = json::array();
  for (const Entry& e : page->entries) entries.push_back(entryJson(e));
  json out{{"leaderboard", board}, {"total", page->total}, {"entries", std::move(entries)}};
  // rfind from position 0 tests for a prefix. "daily_" has six characters, so the rest is the
  // date.
  if (board.rfind("daily_", 0) == 0) {
    out["leaderboard"] = "daily";
    out["date"] = board.substr(6);
  }
  return jsonResponse(200, out);
}

// The day is the UTC one, as in submitScore(), so the game offered here is the one accepted as
// today's.
Response Api::daily() {
  const auto game = dailyGame(utcDate(clock_()));
  return jsonResponse(200, {{"date", game->date}, {"mode", "classic"}, {"board", game->board}, {"seed", game->seed}});
}

Response Api::record(const std::string& id) {
  const auto rid = parseId(id);
  if (!rid) return errorResponse(400, "a record is named by its id, a number");
  const auto body = store_.record(*rid);
  if (!body) return errorResponse(404, "no record " + id);
  Response r;
  // Sent as stored, without being parsed and written again.
  r.body = *body;
  // A record never changes once stored.
  r.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  return r;
}

}  // namespace varnel::server
