#include "shell/extention_methods.h"

#include <charconv>

namespace varnel {

int ExtentionMethods::TryParseInt(std::string_view text, int defaultValue) {
  if (text.empty()) return defaultValue;
  int value = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  return (ec == std::errc() && p == e) ? value : defaultValue;
}

std::vector<std::string> ExtentionMethods::Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// Screens have no transitions yet: they appear and go at once.
void ExtentionMethods::OnWindowLoad(plat::Node*) {}
bool ExtentionMethods::OnWindowRemove(plat::Node*) { return false; }

}  // namespace varnel
