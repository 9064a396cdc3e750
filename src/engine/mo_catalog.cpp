/*
 * Parses a binary gettext catalogue into a map from source text to translated forms and answers
 * lookups in it. read() checks the header words and table bounds before it follows any offset,
 * copies the strings out, and then takes the charset and plural rule from the catalogue's own
 * header entry. find() and findPlural() build their keys with the same key() function that add()
 * uses. The views they return point into the map, so they last only as long as the catalogue and
 * the entry stay unchanged.
 */
#include "engine/mo_catalog.h"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
// The magic number as it appears when the file was written in the opposite byte order to the one
// word() assumes.
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t swap32(std::uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24); }

// The header's field, case as msgfmt writes it ("Plural-Forms: ...\n").
std::string fieldOf(std::string_view header, std::string_view field) {
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find('\n', at);
    if (end == std::string_view::npos) end = header.size();
    std::string_view line = header.substr(at, end - at);
    // The colon has to follow at once, so asking for "Plural" does not match a "Plural-Forms"
    // line.
    if (line.size() > field.size() && line.substr(0, field.size()) == field && line[field.size()] == ':') {
      line.remove_prefix(field.size() + 1);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
      return std::string(line);
    }
    at = end + 1;
  }
  return {};
}

// "Datei\0Dateien" becomes {"Datei", "Dateien"}. Empty input still gives one empty form, which
// find() treats as no translation.
std::vector<std::string> splitForms(std::string_view s) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t nul = s.find('\0', at);
    out.emplace_back(s.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at));
    if (nul == std::string_view::npos) break;
    at = nul + 1;
  }
  return out;
}

}  // namespace

std::string MoCatalog::key(const char* context, std::string_view id) {
  std::string k;
  // A null context and an empty one make different keys: "Open" against "\x04Open".
  if (context) {
    k = context;
    k += '\x04';
  }
  k += id;
  return k;
}

std::optional<MoCatalog> MoCatalog::read(std::string bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<MoCatalog> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The fixed header is seven words of four bytes. This check has to come before the first word(),
  // which does no bounds check itself.
  if (bytes.size() < 28) return fail("too short for a message catalogue");
  auto word = [&](std::size_t at, bool swapped) {
    std::uint32_t v = 0;
    // Assembling the bytes by shifts reads them as little-endian on any host; files in the other
    // order are then swapped.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes[at + std::size_t(i)])) << (8 * i);
    return swapped ? swap32(v) : v;
  };
  const std::uint32_t magic = word(0, false);
  if (magic != kMagic && magic != kMagicSwapped) return fail("not a message catalogue (no magic number)");
  const bool swapped = magic == kMagicSwapped;
  // Revisions 0 and 1 share the tables read here (1 adds system-dependent
  // strings after them, which this game's catalogues do not use).
  if ((word(4, swapped) >> 16) > 1) return fail("a catalogue revision this reader does not know");
  const std::uint64_t count = word(8, swapped);
  const std::uint64_t originals = word(12, swapped), translations = word(16, swapped);
  const std::uint64_t size = bytes.size();
  // Each table row takes 8 bytes, a length and an offset. The sums are done in 64 bits, so a huge
  // 32-bit count cannot wrap round and slip past the test.
  if (originals + count * 8 > size || translations + count * 8 > size)
    return fail("its string tables run past the end of the file");
  auto stringAt = [&](std::uint64_t table, std::uint64_t i) -> std::optional<std::string_view> {
    const std::uint64_t length = word(std::size_t(table + i * 8), swapped);
    const std::uint64_t offset = word(std::size_t(table + i * 8 + 4), swapped);
    // The string and its terminating NUL lie inside the file.
    if (offset >= size || length >= size - offset) return std::nullopt;
    return std::string_view(bytes).substr(std::size_t(offset), std::size_t(length));
  };

  MoCatalog c;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto id = stringAt(originals, i);
    auto text = stringAt(translations, i);
    if (!id || !text) return fail("entry " + std::to_string(i) + " points outside the file");
    // A plural entry's id is "singular\0plural": the singular is the key.
    const std::string_view singular = id->substr(0, id->find('\0'));
    // gettext stores the header as the translation of the empty id, so it is kept apart and not
    // counted as an entry.
    if (singular.empty()) {
      c.header_ = std::string(*text);
      continue;
    }
    // A context is already part of the stored id, joined by '\x04', so the key matches what key()
    // builds. If an id occurs twice, the later one wins.
    c.entries_[std::string(singular)] = splitForms(*text);
  }

  const std::string type = fieldOf(c.header_, "Content-Type");
  if (const std::size_t cs = type.find("charset="); cs != std::string::npos) {
    std::string charset = type.substr(cs + 8);
    std::transform(charset.begin(), charset.end(), charset.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    // ASCII is accepted because it is a subset of UTF-8. A catalogue that names no charset passes
    // as well.
    if (charset != "utf-8" && charset != "ascii" && charset != "us-ascii")
      return fail("its charset is " + charset + ", not UTF-8");
  }
  // Without this field forms_ keeps its default rule.
  if (const std::string plural = fieldOf(c.header_, "Plural-Forms"); !plural.empty()) {
    std::string why;
    auto forms = parsePluralForms(plural, &why);
    if (!forms) return fail("its plural rule does not read: " + why);
    c.forms_ = std::move(*forms);
  }
  return c;
}

std::optional<std::string_view> MoCatalog::find(const char* context, std::string_view id) const {
  auto it = entries_.find(key(context, id));
  if (it == entries_.end() || it->second.empty() || it->second.front().empty()) return std::nullopt;
  return std::string_view(it->second.front());
}

std::optional<std::string_view> MoCatalog::findPlural(const char* context, std::string_view id, std::uint64_t n) const {
  auto it = entries_.find(key(context, id));
  if (it == entries_.end()) return std::nullopt;
  const std::uint64_t form = forms_.rule.pick(n);
  // The rule and the entry can disagree: if the rule picks form 2 and the entry holds two forms, 0
  // and 1, the result is nothing rather than a wrong form.
  if (form >= forms_.count || form >= it->second.size() || it->second[std::size_t(form)].empty()) return std::nullopt;
  return std::string_view(it->second[std::size_t(form)]);
}

std::string MoCatalog::header(std::string_view field) const { return fieldOf(header_, field); }

void MoCatalog::add(const char* context, std::string_view id, std::vector<std::string> forms) {
  // Replaces the forms of a key that is already present.
  entries_[key(context, id)] = std::move(forms);
}

}  // namespace plat
