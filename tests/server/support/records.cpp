// A stand-in record until the rule core writes records: a seeded list of
// move points whose sum is the score, so a wrong claim fails the "replay".
#include "records.h"

#include <nlohmann/json.hpp>

namespace varnel::server::test {

using nlohmann::json;

namespace {
std::uint64_t mix(std::uint64_t& s) {
  std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

MadeRecord makeRecord(const GameSpec& spec) {
  std::uint64_t s = spec.seed ^ (std::uint64_t(spec.variant) << 56);
  const int length = 5 + int(mix(s) % 40);
  const int moves = spec.maxMoves >= 0 ? std::min(spec.maxMoves, length) : length;
  json list = json::array();
  int score = 0;
  for (int i = 0; i < moves; ++i) {
    const int points = int(mix(s) % 30);
    list.push_back(points);
    score += points;
  }
  MadeRecord out;
  out.over = moves == length;
  out.score = score;
  out.leaderboard = spec.mode + "_" + (spec.board ? std::to_string(spec.board) : std::string("hex"));
  json j{{"version", 1},
         {"mode", spec.mode},
         {"board", spec.board ? json(spec.board) : json("hex")},
         {"seed", spec.seed},
         {"daily", spec.daily ? json(*spec.daily) : json(nullptr)},
         {"moves", list},
         {"score", score},
         {"over", out.over}};
  out.json = j.dump();
  return out;
}

std::string tamperedScore(const std::string& text) {
  json j = json::parse(text);
  j["score"] = j["score"].get<int>() + 1;
  return j.dump();
}

CheckedRecord checkForTests(std::string_view body) {
  CheckedRecord out;
  const json j = json::parse(body, nullptr, false);
  auto malformed = [&](const std::string& why) {
    out.outcome = CheckedRecord::Outcome::malformed;
    out.error = why;
    return out;
  };
  if (j.is_discarded()) return malformed("not JSON");
  if (!j.is_object()) return malformed("a record is a JSON object");
  if (!j.contains("version") || j["version"] != 1) return malformed("unknown version");
  if (!j.contains("mode") || !j["mode"].is_string()) return malformed("\"mode\" must be a string");
  if (!j.contains("board") || !(j["board"].is_number_integer() || j["board"] == "hex"))
    return malformed("\"board\" must be 8, 10 or \"hex\"");
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return malformed("\"seed\" must be a number");
  if (!j.contains("moves") || !j["moves"].is_array()) return malformed("\"moves\" must be an array");
  if (!j.contains("score") || !j["score"].is_number_integer()) return malformed("\"score\" must be a number");
  if (!j.contains("over") || !j["over"].is_boolean()) return malformed("\"over\" must be true or false");
  if (j.contains("daily") && !j["daily"].is_null() && !j["daily"].is_string())
    return malformed("\"daily\" must be a date or null");
  long long sum = 0;
  int i = 0;
  for (const json& m : j["moves"]) {
    ++i;
    if (!m.is_number_integer() || m.get<long long>() < 0 || m.get<long long>() > 100) {
      out.outcome = CheckedRecord::Outcome::invalid;
      out.error = "move " + std::to_string(i) + " is not a move";
      return out;
    }
    sum += m.get<long long>();
  }
  if (sum != j["score"].get<long long>()) {
    out.outcome = CheckedRecord::Outcome::invalid;
    out.error = "the record scores " + std::to_string(sum) + ", not " + std::to_string(j["score"].get<long long>());
    return out;
  }
  out.outcome = CheckedRecord::Outcome::valid;
  out.mode = j["mode"];
  out.board = j["board"].is_number_integer() ? j["board"].get<int>() : 0;
  out.leaderboard = out.mode + "_" + (out.board ? std::to_string(out.board) : std::string("hex"));
  out.score = int(sum);
  out.moves = i;
  out.over = j["over"];
  out.seed = j["seed"];
  if (j.contains("daily") && j["daily"].is_string()) out.daily = j["daily"].get<std::string>();
  out.canonical = j.dump();
  return out;
}

}  // namespace varnel::server::test
