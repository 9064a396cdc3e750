/*
 * Parses XML files or text, reads strict whole numbers from attributes and reports what went
 * wrong. The readers write a reason to `problem` on failure and leave it alone otherwise. The
 * reporter puts the source before such a reason, logs it and collects it for the caller.
 */
#include "rules/xml_input.h"

#include <charconv>

#include "engine/log.h"

namespace varnel {

std::optional<int> parseIntText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars accepts a minus but no plus, so a plus is dropped here, and only before a digit:
  // "+5" gives 5, while "+-5" keeps its plus and is refused.
  if (text.size() > 1 && text.front() == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12a" succeeds with ptr short of the
  // end; the second test refuses it.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<int> intAttribute(const pugi::xml_node& node, const char* name, std::string& problem) {
  const pugi::xml_attribute attr = node.attribute(name);
  if (!attr) {
    problem = std::string("missing attribute '") + name + "'";
    return std::nullopt;
  }
  auto value = parseIntText(attr.value());
  if (!value) problem = std::string("attribute '") + name + "' is not a whole number: '" + attr.value() + "'";
  return value;
}

namespace {
std::string describe(const pugi::xml_parse_result& parsed) {
  if (parsed.status == pugi::status_file_not_found) return "cannot open file";
  if (parsed.status == pugi::status_io_error) return "cannot read file";
  return std::string("not valid XML (") + parsed.description() + " at offset " + std::to_string(parsed.offset) + ")";
}
}  // namespace

bool loadXmlFile(pugi::xml_document& doc, const std::filesystem::path& path, std::string& problem) {
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed) problem = describe(parsed);
  return static_cast<bool>(parsed);
}

bool loadXmlText(pugi::xml_document& doc, std::string_view text, std::string& problem) {
  const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) problem = describe(parsed);
  return static_cast<bool>(parsed);
}

void LoadReporter::note(const std::string& text) const {
  const std::string full = std::string(source) + ": " + text;
  plat::Log::error(std::string(what) + ": " + full);
  if (!out) return;
  // The break goes before each later problem, so the collected text never ends in one.
  if (!out->empty()) *out += '\n';
  *out += full;
}

}  // namespace varnel
