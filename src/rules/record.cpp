/*
 * Reads game records from JSON, writes them back and replays them to check what they claim.
 * Reading streams the text through a SAX reader that fills a Record as values arrive; only the
 * optional start position is kept as a JSON tree, which readPosition turns into a state once mode
 * and board are known. parseRecord ranks the problems and reports one. Writing appends text
 * directly, so appendPosition and appendMove must stay in step with what the reader accepts.
 * verifyRecord plays the moves from the seed and compares score and ending.
 */
#include "rules/record.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <set>

#include "rules/game_setup.h"
#include "rules/time_bar.h"

namespace varnel {

namespace {

using json = nlohmann::json;

// ---- Reading ---------------------------------------------------------------

// One value of the JSON walk that is not an object or array.
struct Scalar {
  enum class Type { null, boolean, integer, floating, string } type = Type::null;
  bool flag = false;
  long long integer = 0;
  bool negative = false;
  std::uint64_t unsignedValue = 0;  // integers from 0 up
  bool fitsLong = true;             // an unsigned integer past LLONG_MAX does not
  std::string text;
};

const char* typeName(const Scalar& v) {
  switch (v.type) {
    case Scalar::Type::null: return "null";
    case Scalar::Type::boolean: return "a boolean";
    case Scalar::Type::integer: return "a number";
    case Scalar::Type::floating: return "a number";
    case Scalar::Type::string: return "a text";
  }
  return "a value";
}

// The length is checked first, so a short text gives false instead of a read past its end.
bool digits(std::string_view s, std::size_t from, std::size_t n) {
  if (from + n > s.size()) return false;
  for (std::size_t i = from; i < from + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Checks nothing itself: the caller must have had digits() confirm the same range. The callers
// here ask for at most four digits, so the int cannot overflow.
int number(std::string_view s, std::size_t from, std::size_t n) {
  int v = 0;
  for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// YYYY-MM-DD, a day of the calendar.
bool isDate(std::string_view s) {
  if (s.size() != 10 || !digits(s, 0, 4) || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' || !digits(s, 8, 2))
    return false;
  const int y = number(s, 0, 4), m = number(s, 5, 2), d = number(s, 8, 2);
  // The month must be in range before it indexes kDays below.
  if (m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024 and 2000 are leap years, 1900 is not: divisible by 100 but not by 400.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// YYYY-MM-DDTHH:MM:SS, optional fraction, Z.
bool isUtcTime(std::string_view s) {
  // Twenty characters are the shortest form, 19 up to the seconds plus the Z, so s[19] below
  // exists.
  if (s.size() < 20 || !isDate(s.substr(0, 10)) || s[10] != 'T' || !digits(s, 11, 2) || s[13] != ':' ||
      !digits(s, 14, 2) || s[16] != ':' || !digits(s, 17, 2))
    return false;
  // A second of 60 is let through because UTC has leap seconds.
  if (number(s, 11, 2) > 23 || number(s, 14, 2) > 59 || number(s, 17, 2) > 60) return false;
  std::size_t i = 19;
  if (s[i] == '.') {
    ++i;
    const std::size_t first = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // A dot needs at least one digit after it: "12:00:00.Z" is refused.
    if (i == first) return false;
  }
  // The Z must be the last character, and the length test before it keeps s[i] in range.
  return i + 1 == s.size() && s[i] == 'Z';
}

// The parts of a move as read, before they are known to make one.
struct MoveFields {
  // A move's fields may come in any order, so they are gathered here and judged together in
  // finishMove once its object closes. An unset optional means the field was absent.
  std::optional<long long> slot, row, col, ms;
  std::optional<CellBooster> booster;
  bool undo = false, collapse = false, secondChance = false;
  std::set<std::string, std::less<>> seen;
};

// A state machine over the parser's callbacks. depth_ counts the open containers and in_ tells
// which part of the record they belong to: record fields are read at depth 1, entries of the moves
// array at depth 2 and a move's fields at depth 3. A callback that returns false stops the parser.
class RecordReader final : public nlohmann::json_sax<json> {
 public:
  Record record;
  std::string error;         // the first problem met
  std::string versionError;  // set when the version is missing or not this one's
  bool sawVersion = false;
  std::optional<json> start;  // the start position, read whole (it is small)

  // What the record must hold, checked at its end.
  bool has(const char* field) const { return seen_.count(field) > 0; }

  // A default Scalar has the type null, which is all this callback has to pass on.
  bool null() override { return scalar({}); }
  bool boolean(bool v) override {
    Scalar s;
    s.type = Scalar::Type::boolean;
    s.flag = v;
    return scalar(s);
  }
  // The parser sends integers written with a minus sign here and the rest to number_unsigned; -0
  // arrives as 0 and so is not marked negative.
  bool number_integer(number_integer_t v) override {
    Scalar s;
    s.type = Scalar::Type::integer;
    s.integer = v;
    s.negative = v < 0;
    s.unsignedValue = v < 0 ? 0 : std::uint64_t(v);
    return scalar(s);
  }
  bool number_unsigned(number_unsigned_t v) override {
    Scalar s;
    s.type = Scalar::Type::integer;
    s.unsignedValue = v;
    s.fitsLong = v <= std::uint64_t(LLONG_MAX);
    // Past LLONG_MAX the signed value is pinned there, so readers of integer must look at fitsLong
    // too; the seed reads unsignedValue instead and keeps the full 64-bit range.
    s.integer = s.fitsLong ? (long long)v : LLONG_MAX;
    return scalar(s);
  }
  // The value is dropped because no field takes a fraction: the type alone is enough to refuse it.
  bool number_float(number_float_t, const string_t&) override {
    Scalar s;
    s.type = Scalar::Type::floating;
    return scalar(s);
  }
  bool string(string_t& v) override {
    Scalar s;
    s.type = Scalar::Type::string;
    s.text = std::move(v);
    return scalar(s);
  }
  // JSON text has no binary values; the interface demands the override all the same.
  bool binary(binary_t&) override { return scalar({}); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    if (depth_ == 1) {
      // Kept current even after a problem, since the version may still be to come and is
      // recognised by this key.
      key_ = k;
      if (!failed() && in_ == In::top && !seen_.insert(k).second) fail("the field \"" + k + "\" is there twice");
      return keepGoing();
    }
    if (failed()) return keepGoing();
    // Depth 3 is the record, its moves array and the move's own object.
    if (in_ == In::move && depth_ == 3) {
      moveKey_ = k;
      if (!move_.seen.insert(k).second) failMove("the field \"" + k + "\" is there twice");
    } else if (in_ == In::start) {
      // Keys come only inside objects, so the innermost open container is one. One treeKey_ serves
      // every level, because the value or container that uses it follows its key at once.
      json& obj = *tree_.back();
      if (obj.contains(k)) return fail("start: the field \"" + k + "\" is there twice");
      treeKey_ = k;
    }
    return keepGoing();
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ...": the bracket says nothing to a reader.
    std::string what = ex.what();
    // If there is no "] ", find returns npos and adding 2 wraps round to 1, so only the opening
    // bracket goes; min keeps the start within the text.
    if (what.starts_with("[")) what = what.substr(std::min(what.size(), what.find("] ") + 2));
    syntax = "not JSON: " + what;
    return false;
  }
  std::string syntax;
  std::string topProblem;

 private:
  enum class In { top, moves, move, start, skip };

  bool failed() const { return !error.empty(); }
  // After a problem the walk goes on only to find the version, which comes
  // first among the errors (a newer record is not read field by field).
  bool keepGoing() const { return !failed() || !sawVersion; }
  // Only the first problem is kept. The result says whether to walk on, so a caller can return it
  // directly and the search for the version continues.
  bool fail(std::string what) {
    if (error.empty()) error = std::move(what);
    return keepGoing();
  }
  // Counts from 1. The move being read is not stored yet, so with two moves stored this says "move
  // 3".
  std::string moveLabel() const { return "move " + std::to_string(record.moves.size() + 1); }
  bool failMove(const std::string& what) { return fail(moveLabel() + ": " + what); }

  bool open(bool object) {
    // Here at is the depth outside the new container. The count goes up even after a problem, so
    // that close() stays matched and depth 1 is still recognised.
    const int at = depth_++;
    if (at == 0) {
      if (!object) topProblem = "a record is a JSON object, not an array";
      return object;
    }
    // No scalar comes at this depth for a version that is an object or array, so it is marked as
    // seen here; the walk then ends with an error below.
    if (at == 1 && key_ == "version" && !sawVersion) {
      sawVersion = true;
      versionError = "version must be a whole number";
    }
    if (failed() || in_ == In::skip) return keepGoing();
    if (at == 1) {
      if (key_ == "moves" && !object) {
        in_ = In::moves;
        return true;
      }
      if (key_ == "start" && object) {
        in_ = In::start;
        start = json::object();
        // Restarts the path of open containers at the root of the start position.
        tree_ = {&*start};
        return true;
      }
      if (known(key_)) return fail(topTypeProblem(key_));
      // A container under an unknown name is passed over whole, just as topScalar ignores a scalar
      // under one; only known names with the wrong type are errors.
      skipFrom(at);
      return true;
    }
    switch (in_) {
      case In::moves:
        if (!object) return fail(moveLabel() + " is an array, not an object");
        // Checked before the move is read, so an overlong array stops the walk instead of growing
        // the vector.
        if (record.moves.size() >= kMaxRecordMoves)
          return fail("more than " + std::to_string(kMaxRecordMoves) + " moves");
        // Fields of the move before must not count towards this one.
        move_ = {};
        in_ = In::move;
        return true;
      case In::move: return failMove("\"" + moveKey_ + "\" holds " + (object ? "an object" : "an array"));
      case In::start: {
        // Bounds the tree's depth. A written position needs no more than 4: undo opens at 2, its
        // bombs at 3 and each bomb at 4.
        if (at > 6) return fail("start: nested too deeply");
        json& parent = *tree_.back();
        json& child = parent.is_array() ? parent.emplace_back(object ? json::object() : json::array())
                                        : (parent[treeKey_] = object ? json::object() : json::array());
        // The pointer stays good while the child is open, because its parent gets no further
        // elements until close() has popped it.
        tree_.push_back(&child);
        return true;
      }
      default: return keepGoing();
    }
  }

  bool close() {
    // Yields the same number open() saw as at for this container, so the depths compared below
    // match the ones used there.
    const int at = --depth_;
    if (in_ == In::skip) {
      // Containers inside the skipped one close at greater depths, so only its own end restores
      // the earlier part.
      if (at == skipDepth_) in_ = skipReturn_;
      return keepGoing();
    }
    // After a problem only the depth still matters, for finding the version at depth 1.
    if (failed()) return keepGoing();
    if (in_ == In::move && at == 2) {
      in_ = In::moves;
      return finishMove();
    }
    if (in_ == In::moves && at == 1) in_ = In::top;
    if (in_ == In::start) {
      tree_.pop_back();
      if (at == 1) in_ = In::top;
    }
    return true;
  }

  void skipFrom(int depth) {
    skipReturn_ = in_;
    skipDepth_ = depth;
    in_ = In::skip;
  }

  static bool known(std::string_view k) {
    static const std::set<std::string, std::less<>> fields{"version", "app",   "mode",  "board",   "seed",  "daily",
                                                           "started", "start", "moves", "idle_ms", "score", "over"};
    return fields.count(k) > 0;
  }

  // Shared by containers and scalars of the wrong type, so a field is refused in the same words
  // whichever arrived.
  static std::string topTypeProblem(std::string_view k) {
    if (k == "version") return "version must be a whole number";
    if (k == "app" || k == "started") return std::string(k) + " must be a text";
    if (k == "mode") return "mode must be \"classic\", \"hexa\", \"boom\" or \"time\"";
    if (k == "board") return "board must be 8, 10 or \"hex\"";
    if (k == "seed") return "seed must be a whole number from 0 to 18446744073709551615";
    if (k == "daily") return "daily must be a date YYYY-MM-DD or null";
    if (k == "moves") return "moves must be an array";
    if (k == "start") return "start must be an object";
    if (k == "idle_ms") return "idle_ms must be a whole number from 0 on";
    if (k == "score") return "score must be a whole number from 0 on";
    if (k == "over") return "over must be true or false";
    return std::string(k) + " has the wrong type";
  }

  bool scalar(const Scalar& v) {
    if (depth_ == 0) {
      topProblem = std::string("a record is a JSON object, not ") + typeName(v);
      return false;
    }
    // Comes before the test for an earlier problem, which would otherwise hide a version placed
    // after the faulty field.
    if (depth_ == 1 && key_ == "version") return readVersion(v);
    if (failed() || in_ == In::skip) return keepGoing();
    if (depth_ == 1) return topScalar(v);
    if (in_ == In::move && depth_ == 3) return moveScalar(v);
    if (in_ == In::moves) return fail(moveLabel() + " is " + typeName(v) + ", not an object");
    if (in_ == In::start) {
      json value;
      switch (v.type) {
        case Scalar::Type::null: break;
        case Scalar::Type::boolean: value = v.flag; break;
        case Scalar::Type::integer:
          // Numbers from 0 up are stored as unsigned: readPosition takes rng only in that form,
          // and values above LLONG_MAX survive.
          if (v.negative)
            value = v.integer;
          else
            value = v.unsignedValue;
          break;
        case Scalar::Type::floating: value = 0.5; break;  // read only to be refused
        case Scalar::Type::string: value = v.text; break;
      }
      json& parent = *tree_.back();
      if (parent.is_array())
        parent.push_back(std::move(value));
      else
        parent[treeKey_] = std::move(value);
    }
    return true;
  }

  bool readVersion(const Scalar& v) {
    // The first version decides; key() has already reported a second one as a duplicate.
    if (sawVersion) return keepGoing();
    sawVersion = true;
    if (v.type != Scalar::Type::integer || v.negative || !v.fitsLong) {
      versionError = "version must be a whole number";
    } else if (v.integer != kRecordVersion) {
      // Sets versionError and not error, so this alone does not stop the walk, and a syntax error
      // further on is still found and reported ahead of it.
      versionError = "record version " + std::to_string(v.integer) + " is not known (this build reads version " +
                     std::to_string(kRecordVersion) + ")";
    } else {
      record.version = kRecordVersion;
    }
    return keepGoing();
  }

  // out is written only on success, so a refused value leaves the caller's number as it was.
  static bool wholeFromZero(const Scalar& v, long long max, long long& out) {
    if (v.type != Scalar::Type::integer || v.negative || !v.fitsLong || v.integer > max) return false;
    out = v.integer;
    return true;
  }

  bool topScalar(const Scalar& v) {
    const std::string& k = key_;
    long long n = 0;
    if (k == "app" || k == "started") {
      if (v.type != Scalar::Type::string) return fail(topTypeProblem(k));
      if (k == "started" && !isUtcTime(v.text))
        return fail("started must be a UTC time like 2025-03-01T12:00:00Z, not \"" + v.text + "\"");
      (k == "app" ? record.app : record.started) = v.text;
    } else if (k == "mode") {
      auto mode = v.type == Scalar::Type::string ? modeFromName(v.text) : std::nullopt;
      if (!mode) return fail(topTypeProblem(k));
      record.mode = *mode;
    } else if (k == "board") {
      std::optional<BoardKind> board;
      if (v.type == Scalar::Type::string && v.text == "hex") board = BoardKind::hex;
      // The square boards are bare numbers and only the hexagonal one is a text, as encodeRecord
      // writes them; the text "8" is refused.
      if (v.type == Scalar::Type::integer && !v.negative && v.integer == 8) board = BoardKind::square8;
      if (v.type == Scalar::Type::integer && !v.negative && v.integer == 10) board = BoardKind::square10;
      if (!board) return fail(topTypeProblem(k));
      record.board = *board;
    } else if (k == "seed") {
      if (v.type != Scalar::Type::integer || v.negative) return fail(topTypeProblem(k));
      // There is no fitsLong test here: a seed may use all 64 bits.
      record.seed = v.unsignedValue;
    } else if (k == "daily") {
      // A null means the same as leaving the field out: the record has no daily date.
      if (v.type == Scalar::Type::null) {
        record.daily.reset();
      } else if (v.type == Scalar::Type::string && isDate(v.text)) {
        record.daily = v.text;
      } else {
        return fail(topTypeProblem(k));
      }
    } else if (k == "idle_ms") {
      if (!wholeFromZero(v, INT_MAX, n)) return fail(topTypeProblem(k));
      record.idleMs = int(n);
    } else if (k == "score") {
      if (!wholeFromZero(v, kMaxScore, n)) return fail(topTypeProblem(k));
      record.score = int(n);
    } else if (k == "over") {
      if (v.type != Scalar::Type::boolean) return fail(topTypeProblem(k));
      record.over = v.flag;
    } else if (k == "moves" || k == "start") {
      // A proper array or object for these goes through open(), so a scalar here has the wrong
      // type, null included.
      return fail(topTypeProblem(k));
    }
    return true;
  }

  bool moveScalar(const Scalar& v) {
    const std::string& k = moveKey_;
    auto whole = [&](std::optional<long long>& into) {
      if (v.type != Scalar::Type::integer) return failMove(k + " must be a whole number, not " + typeName(v));
      if (v.negative) return failMove(k + " " + std::to_string(v.integer) + " is negative");
      // The limit of INT_MAX lets finishMove narrow the values to int without loss.
      if (!v.fitsLong || v.integer > INT_MAX)
        return failMove(k + " " + std::to_string(v.unsignedValue) + " is too large");
      into = v.integer;
      return true;
    };
    auto yes = [&](bool& into) {
      // These fields are markers: false is refused, not read as if the field were absent.
      if (v.type != Scalar::Type::boolean || !v.flag) return failMove(k + " must be true");
      into = true;
      return true;
    };
    if (k == "slot") return whole(move_.slot);
    if (k == "row") return whole(move_.row);
    if (k == "col") return whole(move_.col);
    if (k == "ms") return whole(move_.ms);
    if (k == "undo") return yes(move_.undo);
    if (k == "collapse") return yes(move_.collapse);
    if (k == "second_chance") return yes(move_.secondChance);
    if (k == "booster") {
      // Compares with boosterName, which appendMove also writes, so reading and writing share one
      // set of names.
      for (CellBooster b : {CellBooster::Bomb, CellBooster::Row, CellBooster::Column})
        if (v.type == Scalar::Type::string && v.text == boosterName(b)) {
          move_.booster = b;
          return true;
        }
      return failMove("booster must be \"bomb\", \"row\" or \"column\"");
    }
    // Stricter than the record's own level, where an unknown field is ignored: an unknown field in
    // a move is an error.
    return failMove("\"" + k + "\" is not a field of a move");
  }

  bool finishMove() {
    const MoveFields& f = move_;
    // Exactly one of these five must be present. A slot with undo counts 2 and is refused; an
    // entry holding only ms counts 0.
    const int kinds =
        int(f.slot.has_value()) + int(f.booster.has_value()) + int(f.undo) + int(f.collapse) + int(f.secondChance);
    if (kinds != 1)
      return failMove(kinds == 0 ? "not a move: no slot, booster, undo, collapse or second_chance"
                                 : "more than one move in one entry");
    Move m;
    // A missing time counts as 0 ms.
    m.ms = int(f.ms.value_or(0));
    const bool cell = f.slot || f.booster;
    if (cell && (!f.row || !f.col)) return failMove("a row and a col are needed");
    // A row or col on an undo, collapse or second chance is refused, not dropped.
    if (!cell && (f.row || f.col)) return failMove("this move takes no cell");
    if (f.slot) {
      // Only the upper end needs a test, as moveScalar has refused negative numbers.
      if (*f.slot > 2) return failMove("slot " + std::to_string(*f.slot) + " is not 0, 1 or 2");
      m = Move::dropAt(int(*f.slot), int(*f.row), int(*f.col), m.ms);
    } else if (f.booster) {
      m = Move::boosterAt(*f.booster, int(*f.row), int(*f.col), m.ms);
    } else if (f.undo) {
      m = Move::undoLast(m.ms);
    } else if (f.collapse) {
      m = Move::collapseBar(m.ms);
    } else {
      m = Move::secondChanceTaken(m.ms);
    }
    record.moves.push_back(m);
    return true;
  }

  // The containers open at this moment; 0 before the record's object starts.
  int depth_ = 0;
  In in_ = In::top;
  In skipReturn_ = In::top;
  int skipDepth_ = 0;
  // The latest key at the record's level, in a move and in the start position; each names the
  // value that comes next there.
  std::string key_, moveKey_, treeKey_;
  std::set<std::string, std::less<>> seen_;
  MoveFields move_;
  // The path of open containers in the start position, innermost last. The pointers lead into
  // start and own nothing.
  std::vector<json*> tree_;
};

// ---- Positions -------------------------------------------------------------

std::string jsonText(std::string_view s) { return json(s).dump(); }

// Writes one text per row and one character per cell: a space where the board has no cell, a dot
// for an empty cell, else the gem's digit. A row with no cell, an empty cell and gem 4 becomes "
// .4". The clamp keeps each gem to one digit, so the length always equals the column count, which
// readPosition checks.
void appendGrid(std::string& out, const BoardModel& board) {
  out += "[";
  for (int r = 0; r < board.rows(); ++r) {
    if (r) out += ',';
    out += '"';
    for (int c = 0; c < board.cols(); ++c) {
      if (!board.hasCell(r, c))
        out += ' ';
      else if (!board.isFilled(r, c))
        out += '.';
      else
        out += char('0' + std::clamp(board.gemAt(r, c), 0, 9));
    }
    out += '"';
  }
  out += "]";
}

// Writes the fields in a fixed order. The undo point goes through the same function with the flag
// off, so the recursion ends after one level and the point carries no generator, second chance or
// undo of its own.
void appendPosition(std::string& out, const GameState& st, const GameSetup& setup, bool withRngAndUndo) {
  out += "{\"grid\":";
  appendGrid(out, st.board);
  out += ",\"tray\":[";
  for (int s = 0; s < 3; ++s) {
    if (s) out += ',';
    const Shape* shape = shapeIn(setup, st, s);
    if (!shape) {
      out += "null";
      continue;
    }
    // The piece is stored by name, not by catalogue index, and readPosition looks the name up
    // again.
    out += "{\"piece\":" + jsonText(shape->name) + ",\"colour\":" + std::to_string(st.tray[size_t(s)].colour) + "}";
  }
  out += "],\"score\":" + std::to_string(st.score);
  out += ",\"bombs\":[";
  for (std::size_t i = 0; i < st.bombs.size(); ++i) {
    const Bomb& b = st.bombs[i];
    if (i) out += ',';
    out += "{\"row\":" + std::to_string(b.cell.row) + ",\"col\":" + std::to_string(b.cell.col) +
           ",\"count\":" + std::to_string(b.counter) + "}";
  }
  out += "],\"bomb_cells\":[";
  for (std::size_t i = 0; i < st.bombCells.size(); ++i) {
    if (i) out += ',';
    // Appended piece by piece: GCC 12 warns falsely (restrict) about "[" + a temporary.
    out += '[';
    out += std::to_string(st.bombCells[i].row);
    out += ',';
    out += std::to_string(st.bombCells[i].col);
    out += ']';
  }
  out += "],\"placements\":" + std::to_string(st.placements);
  // The bar is written in whole units, which readPosition accepts from 0 to kBarFull and turns
  // back with barFraction.
  out += ",\"fill\":" + std::to_string(barUnits(st.timeFill));
  out += ",\"idle_ms\":" + std::to_string(st.timeIdleMs);
  if (withRngAndUndo) {
    out += ",\"second_chance_used\":";
    out += st.secondChanceUsed ? "true" : "false";
    // The generator's whole state is this one number, so a game read back draws the same numbers
    // from here on.
    out += ",\"rng\":" + std::to_string(st.rng.state());
    if (st.undo) {
      out += ",\"undo\":";
      appendPosition(out, *st.undo, setup, false);
    }
  }
  out += "}";
}

std::string cellText(int row, int col) { return std::to_string(row) + "," + std::to_string(col); }

// A whole number from min to max, or nothing.
std::optional<long long> wholeIn(const json& v, long long min, long long max) {
  // Unsigned values are compared before any conversion, so one above LLONG_MAX cannot turn
  // negative on the way. The cast of max means it must not be negative.
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u > std::uint64_t(max) || (long long)u < min) return std::nullopt;
    return (long long)u;
  }
  if (!v.is_number_integer()) return std::nullopt;
  const long long i = v.get<long long>();
  if (i < min || i > max) return std::nullopt;
  return i;
}

// A position read back onto the setup's board; an error names what is wrong.
std::optional<GameState> readPosition(const json& p, const GameSetup& setup, bool withRngAndUndo, std::string& error) {
  // Records the message and returns nothing in one expression, so reading stops at the first
  // problem.
  auto bad = [&](const std::string& what) -> std::optional<GameState> {
    error = what;
    return std::nullopt;
  };
  if (!p.is_object()) return bad("must be an object");
  auto whole = [&](const char* key, long long min, long long max, long long& out) {
    auto it = p.find(key);
    auto v = it == p.end() ? std::nullopt : wholeIn(*it, min, max);
    if (v) out = *v;
    return v.has_value();
  };
  GameState st;
  // Starts from the empty board, so the loop below only has to fill cells; spaces and dots need no
  // action.
  st.board = setup.emptyBoard;
  const BoardModel& shape = setup.emptyBoard;

  auto grid = p.find("grid");
  if (grid == p.end() || !grid->is_array() || int(grid->size()) != shape.rows())
    return bad("grid must be " + std::to_string(shape.rows()) + " rows of text");
  for (int r = 0; r < shape.rows(); ++r) {
    const json& row = (*grid)[size_t(r)];
    if (!row.is_string() || int(row.get_ref<const std::string&>().size()) != shape.cols())
      return bad("grid row " + std::to_string(r) + " must be " + std::to_string(shape.cols()) + " characters");
    const std::string& text = row.get_ref<const std::string&>();
    for (int c = 0; c < shape.cols(); ++c) {
      const char ch = text[size_t(c)];
      const bool cell = shape.hasCell(r, c);
      if (!cell && ch == ' ') continue;
      if (cell && ch == '.') continue;
      // Gem ids run from 0 to 6 here. Any other character, or a space or dot in the wrong kind of
      // place, falls through to the error.
      if (cell && ch >= '0' && ch <= '6') {
        st.board.fill(r, c, ch - '0');
        continue;
      }
      return bad("grid cell " + std::to_string(r) + "," + std::to_string(c) + " is '" + std::string(1, ch) + "'");
    }
  }

  auto tray = p.find("tray");
  if (tray == p.end() || !tray->is_array() || tray->size() != 3) return bad("tray must be three slots");
  for (int s = 0; s < 3; ++s) {
    const json& slot = (*tray)[size_t(s)];
    // The slot keeps its default kind of -1, which means empty.
    if (slot.is_null()) continue;
    const std::string label = "tray slot " + std::to_string(s);
    auto piece = slot.is_object() ? slot.find("piece") : slot.end();
    auto colour = slot.is_object() ? slot.find("colour") : slot.end();
    // For a slot that is not an object both iterators are its end, so one test covers a wrong type
    // and a missing field.
    if (piece == slot.end() || !piece->is_string() || colour == slot.end())
      return bad(label + " must be null or a piece and its colour");
    int kind = -1;
    // Stops at the first catalogue entry with this name; kind stays -1 when there is none.
    for (std::size_t k = 0; k < setup.catalogue.size() && kind < 0; ++k)
      if (setup.catalogue[k].name == piece->get_ref<const std::string&>()) kind = int(k);
    if (kind < 0) return bad(label + " holds no piece " + piece->dump());
    auto c = wholeIn(*colour, 0, 5);
    if (!c) return bad(label + ": colour must be 0 to 5");
    st.tray[size_t(s)] = {kind, int(*c)};
  }

  long long n = 0;
  if (!whole("score", 0, kMaxScore, n)) return bad("score must be a whole number from 0 on");
  st.score = int(n);
  // The upper end is kBombEvery itself, so 5 is still accepted.
  if (!whole("placements", 0, GameSetup::kBombEvery, n)) return bad("placements must be 0 to 5");
  st.placements = int(n);
  if (!whole("fill", 0, kBarFull, n)) return bad("fill must be 0 to 1000");
  st.timeFill = barFraction(int(n));
  if (!whole("idle_ms", 0, kBarMaxIdleMs, n)) return bad("idle_ms must be a whole number from 0 on");
  st.timeIdleMs = int(n);

  auto bombs = p.find("bombs");
  if (bombs == p.end() || !bombs->is_array()) return bad("bombs must be an array");
  for (const json& b : *bombs) {
    auto field = [&](const char* key, long long min, long long max) {
      auto it = b.is_object() ? b.find(key) : b.end();
      return it == b.end() ? std::nullopt : wholeIn(*it, min, max);
    };
    // The range 0 to 15 is that of the 16 x 16 grid; whether the cell is really on this board is
    // settled by the filled test below.
    auto r = field("row", 0, 15), c = field("col", 0, 15), count = field("count", 1, GameSetup::kBombCounter);
    if (!r || !c || !count) return bad("a bomb must have a row, a col and a count from 1 to 9");
    const Cell at{int(*r), int(*c)};
    // Relies on the grid having been read already and on earlier bombs being in the list: a bomb
    // on an empty cell and a second bomb on the same cell are both refused.
    if (!st.board.isFilled(at.row, at.col) || st.bombAt(at))
      return bad("the bomb on " + cellText(at.row, at.col) + " is not on a filled cell of its own");
    st.bombs.push_back({at, int(*count)});
  }
  auto cells = p.find("bomb_cells");
  if (cells == p.end() || !cells->is_array()) return bad("bomb_cells must be an array");
  for (const json& c : *cells) {
    auto r = c.is_array() && c.size() == 2 ? wholeIn(c[0], 0, 15) : std::nullopt;
    auto k = c.is_array() && c.size() == 2 ? wholeIn(c[1], 0, 15) : std::nullopt;
    if (!r || !k) return bad("bomb_cells must be [row, col] pairs");
    const Cell at{int(*r), int(*k)};
    // Unlike a bomb, such a cell only has to exist on the board; it need not be filled.
    if (!shape.hasCell(at.row, at.col)) return bad("a bomb cell is not on the board");
    st.bombCells.push_back(at);
  }
  // The fields are required in every mode, but outside boom mode they must be empty and 0.
  if (!setup.boom && (!st.bombs.empty() || !st.bombCells.empty() || st.placements != 0))
    return bad("bombs belong to boom mode");

  if (withRngAndUndo) {
    auto used = p.find("second_chance_used");
    if (used == p.end() || !used->is_boolean()) return bad("second_chance_used must be true or false");
    st.secondChanceUsed = used->get<bool>();
    auto rng = p.find("rng");
    if (rng == p.end() || !rng->is_number_unsigned()) return bad("rng must be a whole number from 0 on");
    st.rng = GameRng(rng->get<std::uint64_t>());
    if (auto undo = p.find("undo"); undo != p.end()) {
      std::string inner;
      // The flag is off for the undo point, so an undo inside it is not read and the recursion
      // goes one level deep.
      auto point = readPosition(*undo, setup, false, inner);
      if (!point) return bad("undo: " + inner);
      st.undo = std::make_shared<GameState>(std::move(*point));
    }
  }
  return st;
}

// Each case leaves its object open, and the line after the switch adds the time and closes it: a
// drop gives {"slot":1,"row":3,"col":4,"ms":250}.
void appendMove(std::string& out, const Move& m) {
  switch (m.kind) {
    case MoveKind::drop:
      out += "{\"slot\":" + std::to_string(m.slot) + ",\"row\":" + std::to_string(m.row) +
             ",\"col\":" + std::to_string(m.col);
      break;
    case MoveKind::booster:
      out += "{\"booster\":\"" + boosterName(m.booster) + "\",\"row\":" + std::to_string(m.row) +
             ",\"col\":" + std::to_string(m.col);
      break;
    case MoveKind::undo: out += "{\"undo\":true"; break;
    case MoveKind::collapse: out += "{\"collapse\":true"; break;
    case MoveKind::secondChance: out += "{\"second_chance\":true"; break;
  }
  out += ",\"ms\":" + std::to_string(m.ms) + "}";
}

}  // namespace

RecordParse parseRecord(std::string_view text) {
  RecordParse out;
  // Tested before parsing, so an oversized text costs no more than this comparison.
  if (text.size() > kMaxRecordBytes) {
    out.error = "the record is " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxRecordBytes) + " a record may have";
    return out;
  }
  RecordReader reader;
  // The last argument makes text after the record's closing brace a syntax error. The result is
  // not needed, because the reader's own fields tell what went wrong.
  json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true);
  // Not JSON, not an object, another version, no version: said before any field's problem.
  for (const std::string* first : {&reader.syntax, &reader.topProblem, &reader.versionError})
    if (!first->empty()) {
      out.error = *first;
      return out;
    }
  // Comes after the syntax check, since a text that broke off early may simply not have reached
  // its version.
  if (!reader.sawVersion) {
    out.error = "the record has no version";
    return out;
  }
  if (!reader.error.empty()) {
    out.error = reader.error;
    return out;
  }
  // daily, start and idle_ms are not in this list and may be left out.
  for (const char* field : {"app", "mode", "board", "seed", "started", "moves", "score", "over"})
    if (!reader.has(field)) {
      out.error = std::string("the record has no ") + field;
      return out;
    }
  Record& r = reader.record;
  if (!playableOn(r.mode, r.board))
    out.error = r.mode == GameMode::hexa ? "hexa is played on the hexagonal board, not on board " + boardLabel(r.board)
                                         : modeName(r.mode) + " is played on board 8 or 10, not on the hexagonal one";
  // Cells are checked only now because the board may come after the moves in the text. A mismatch
  // of mode and board found above leaves an error set, which keeps this loop and the start
  // position from running.
  const BoardModel shape = boardShape(r.board);
  for (std::size_t i = 0; i < r.moves.size() && out.error.empty(); ++i) {
    const Move& m = r.moves[i];
    if ((m.kind == MoveKind::drop || m.kind == MoveKind::booster) && !shape.hasCell(m.row, m.col))
      out.error = "move " + std::to_string(i + 1) + ": cell " + cellText(m.row, m.col) + " is not on board " +
                  boardLabel(r.board);
  }
  if (out.error.empty() && reader.start) {
    std::string problem;
    // The start position waits for the same reason: its grid size, pieces and bomb rules depend on
    // the mode and the board.
    const GameSetup setup = setupFor(r.mode, r.board);
    r.start = readPosition(*reader.start, setup, true, problem);
    if (!r.start) out.error = "start: " + problem;
  }
  // The record is handed over only when no error is set, so a caller gets one or the other.
  if (out.error.empty()) out.record = std::move(r);
  return out;
}

std::string encodeRecord(const Record& r) {
  std::string out;
  // A rough size to save regrowing: 100 moves reserve 4256 bytes. Longer text still fits, as the
  // string grows.
  out.reserve(256 + r.moves.size() * 40);
  out += "{\"version\":" + std::to_string(r.version);
  out += ",\"app\":" + jsonText(r.app);
  out += ",\"mode\":\"" + modeName(r.mode) + "\"";
  out += ",\"board\":";
  // Only "hex" gets quotes, because topScalar takes the square boards as numbers.
  out += r.board == BoardKind::hex ? "\"hex\"" : boardLabel(r.board);
  out += ",\"seed\":" + std::to_string(r.seed);
  out += ",\"daily\":";
  out += r.daily ? jsonText(*r.daily) : "null";
  out += ",\"started\":" + jsonText(r.started);
  if (r.start) {
    out += ",\"start\":";
    appendPosition(out, *r.start, setupFor(r.mode, r.board), true);
  }
  out += ",\"moves\":[";
  for (std::size_t i = 0; i < r.moves.size(); ++i) {
    if (i) out += ',';
    appendMove(out, r.moves[i]);
  }
  out += "],\"idle_ms\":" + std::to_string(r.idleMs);
  out += ",\"score\":" + std::to_string(r.score);
  out += ",\"over\":";
  out += r.over ? "true" : "false";
  out += "}";
  return out;
}

// Replays the game through play, the same path a move takes in a game, and stops at the first
// disagreement. valid is set to true only after every move was accepted and both the score and the
// ending match.
Verdict verifyRecord(const Record& r) {
  Verdict v;
  v.mode = r.mode;
  v.board = r.board;
  v.moves = int(r.moves.size());
  if (r.version != kRecordVersion) {
    v.error = "record version " + std::to_string(r.version) + " is not known";
    return v;
  }
  if (!playableOn(r.mode, r.board)) {
    v.error = modeName(r.mode) + " is not played on board " + boardLabel(r.board);
    return v;
  }
  // A replay needs the seed's own opening, which a game with a stored start position does not
  // have.
  if (r.start) {
    v.error = "the game went on from a position an earlier version stored, not from a new game; it cannot be verified";
    return v;
  }
  const GameSetup setup = setupFor(r.mode, r.board);
  // The seed sets the first tray and all later draws, so the same moves lead to the same state.
  GameState st = newGame(setup, r.seed);
  for (std::size_t i = 0; i < r.moves.size(); ++i) {
    StepResult next = play(setup, st, r.moves[i]);
    if (!next.events.accepted) {
      // st is still the position before the refused move, which refusal needs to find the reason;
      // score and over then report how far the replay came.
      v.error = "move " + std::to_string(i + 1) + ": " + refusal(setup, st, r.moves[i]);
      v.score = st.score;
      v.over = st.over;
      return v;
    }
    st = std::move(next.state);
  }
  v.score = st.score;
  v.over = st.over;
  // The score is compared before the ending, so a record wrong in both is refused for its score.
  if (st.score != r.score) {
    v.error =
        "the record claims a score of " + std::to_string(r.score) + "; its moves score " + std::to_string(st.score);
    return v;
  }
  if (st.over != r.over) {
    v.error = r.over ? "the record says the game ended; after its moves it goes on"
                     : "the record says the game goes on; its moves ended it";
    return v;
  }
  v.valid = true;
  return v;
}

std::string leaderboardName(GameMode mode, BoardKind board) { return modeName(mode) + "_" + boardLabel(board); }

}  // namespace varnel
