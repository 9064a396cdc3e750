/*
 * Converts bomb state, cells and numbers to stored text and back. formatBoomState joins its fields
 * with '*'; readBoomState splits them again, keeps what it can use and collects messages about the
 * rest. Numbers go through formatNumber and parseNumber, cells through storedCellText and
 * parseStoredCell, so a change to one half of a pair needs a matching change in the other.
 */
#include "persistence/mode_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/float_text.h"

namespace varnel {

namespace {

// Gives at least one part, even for empty text, so fields[0] exists for readBoomState. The parts
// are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::optional<int> parseWhole(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so p != end refuses "3x", and a value
  // too large for int sets ec. A minus sign is accepted; callers check the range.
  if (ec != std::errc{} || p != end) return std::nullopt;
  return value;
}

std::string quote(std::string_view text) {
  std::string out(1, '\'');
  out.append(text).push_back('\'');
  return out;
}

}  // namespace

std::string formatNumber(float value) {
  // parseNumber refuses infinity and NaN, and readBoomState would then drop the whole bomb, so 0
  // is written instead.
  if (!std::isfinite(value)) return "0";
  std::string text = plat::floatToText(value, 7);
  if (text.empty()) return "0";
  // Just above a power of two and below a power of ten (1e28) a float is
  // coarser than seven digits: the text read back would write another text.
  // Nine digits give the float itself back.
  if (auto back = plat::floatFromText(text); back && std::isfinite(*back) && plat::floatToText(*back, 7) != text)
    return plat::floatToText(value, 9);
  return text;
}

std::optional<float> parseNumber(std::string_view text) {
  std::optional<float> value = plat::floatFromText(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string formatBoomState(const BoomState& state) {
  // Placement count and number of bombs come first, then x, y, counter and cell for each bomb;
  // count 3 without bombs is "3*0". A cell's own separator is a comma, so it does not disturb the
  // split at '*'.
  std::string out = std::to_string(state.countPlaceBlock) + "*" + std::to_string(state.bombs.size());
  for (const BombRecord& b : state.bombs) {
    out.append("*").append(formatNumber(b.x)).append("*").append(formatNumber(b.y));
    out.append("*").append(std::to_string(b.counter)).append("*").append(storedCellText(b.cell));
  }
  return out;
}

std::string storedCellText(Cell cell) { return std::to_string(cell.row) + "," + std::to_string(cell.col); }

std::optional<Cell> parseStoredCell(std::string_view text) {
  std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() != 2) {
    // Earlier versions wrote the name of the cell's picture.
    parts = split(text, '_');
    if (parts.size() != 3 || parts[0] != "Block") return std::nullopt;
    // Without the leading "Block" the parts line up with the newer form: "Block_2_5" and "2,5"
    // both give row 2, col 5.
    parts.erase(parts.begin());
  }
  auto r = parseWhole(parts[0]), c = parseWhole(parts[1]);
  if (!r || !c || *r < 0 || *c < 0) return std::nullopt;
  return Cell{*r, *c};
}

BoomStateRead readBoomState(std::string_view text) {
  BoomStateRead out;
  // Empty text gives the default state and reports no problem.
  if (text.empty()) return out;
  auto fields = split(text, '*');
  // An unusable count does not end the reading: the state keeps its default count and the bombs
  // are still read.
  if (auto count = parseWhole(fields[0]); count && *count >= 0 && *count <= kPlacementsPerBomb) {
    out.state.countPlaceBlock = *count;
  } else if (count && *count > kPlacementsPerBomb) {
    // The count never passes the bomb's turn; a larger one would only grow.
    out.state.countPlaceBlock = kPlacementsPerBomb;
    out.problems.push_back("placement counter " + quote(fields[0]) + " is above " + std::to_string(kPlacementsPerBomb));
  } else {
    out.problems.push_back("placement counter " + quote(fields[0]) + " is not a number");
  }
  std::optional<int> n = fields.size() > 1 ? parseWhole(fields[1]) : std::nullopt;
  if (!n || *n < 0) {
    out.problems.push_back(fields.size() > 1 ? "bomb count " + quote(fields[1]) + " is not a number"
                                             : std::string("bomb count is missing"));
    return out;
  }
  // Multiplied as size_t, because in int the product would overflow from 536870912 bombs on.
  const size_t expected = 2 + 4 * size_t(*n);
  // The exact match keeps at + 3 inside the fields for every bomb: two bombs need 10 fields, the
  // second starting at index 6. On a mismatch no bomb is taken, but the placement count read above
  // is kept.
  if (fields.size() != expected) {
    out.problems.push_back(std::to_string(fields.size()) + " fields where " + std::to_string(*n) + " bombs need " +
                           std::to_string(expected));
    return out;
  }
  for (int k = 0; k < *n; ++k) {
    const size_t at = 2 + 4 * size_t(k);
    auto x = parseNumber(fields[at]), y = parseNumber(fields[at + 1]);
    auto counter = parseWhole(fields[at + 2]);
    auto cell = parseStoredCell(fields[at + 3]);
    // From here on a bad bomb is reported and skipped by itself; the others are still read.
    if (!x || !y || !counter || !cell) {
      out.problems.push_back("bomb " + std::to_string(k) + " (" + quote(fields[at]) + ", " + quote(fields[at + 1]) +
                             ", " + quote(fields[at + 2]) + ", " + quote(fields[at + 3]) + ") cannot be read");
      continue;
    }
    if (*counter < 1 || *counter > kBombCounter) {
      out.problems.push_back("bomb " + std::to_string(k) + " on " + std::string(fields[at + 3]) + " has counter " +
                             quote(fields[at + 2]) + ", outside 1 to " + std::to_string(kBombCounter));
      continue;
    }
    // Compares with bombs already accepted, so the first one on a cell wins, and a refused bomb
    // does not block a later one there.
    const bool doubled = std::any_of(out.state.bombs.begin(), out.state.bombs.end(),
                                     [&](const BombRecord& b) { return b.cell == *cell; });
    if (doubled) {
      out.problems.push_back("bomb " + std::to_string(k) + " is a second one on " + std::string(fields[at + 3]));
      continue;
    }
    out.state.bombs.push_back({*x, *y, *counter, *cell});
  }
  return out;
}

std::optional<float> readTimeFill(std::string_view text) {
  auto v = parseNumber(text);
  // Both 0 and 1 are valid. A value outside is refused, not clamped, so "1.2" gives nothing.
  if (!v || *v < 0 || *v > 1) return std::nullopt;
  return v;
}

// `stem` must not be null, as a std::string is built from it.
std::string companionKey(const char* stem, bool largeBoard) { return std::string(stem) + (largeBoard ? "_10" : "_8"); }

}  // namespace varnel
