/*
 * Parses and splits text, and starts the entry and exit transitions of screens. The transition
 * calls return false for a null screen or one without a WindowTransition; after a false
 * OnWindowRemove the caller still has to destroy the screen.
 */
#include "shell/extention_methods.h"

#include <charconv>

#include "engine/node.h"
#include "shell/window_transition.h"

namespace varnel {

int ExtentionMethods::TryParseInt(std::string_view text, int defaultValue) {
  if (text.empty()) return defaultValue;
  // from_chars takes a minus but not a plus sign.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  int value = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, value);
  // Both tests matter: "12x" reads as 12 but stops short of the end, and a number too large for
  // int sets ec. Either gives the default.
  return (ec == std::errc() && p == e) ? value : defaultValue;
}

std::vector<std::string> ExtentionMethods::Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    // Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

bool ExtentionMethods::OnWindowLoad(plat::Node* screen) {
  WindowTransition* t = screen ? screen->getComponent<WindowTransition>() : nullptr;
  if (!t) return false;
  t->OnWindowAdded();
  return true;
}

bool ExtentionMethods::OnWindowRemove(plat::Node* screen) {
  WindowTransition* t = screen ? screen->getComponent<WindowTransition>() : nullptr;
  if (!t) return false;
  t->OnWindowRemove();
  return true;
}

}  // namespace varnel
