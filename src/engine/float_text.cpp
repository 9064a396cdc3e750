/*
 * Converts between floats and text through two implementations, the C library's and the charconv
 * one. The C pair is compiled on every platform; the libc++ version decides whether floatFromText
 * and floatToText forward to it or use charconv directly. Parsing answers nullopt for anything but
 * one whole number, and formatting answers an empty string on failure.
 */
#include "engine/float_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat {

std::optional<float> floatFromTextC(std::string_view text) {
  // strtof would also take leading blanks, a '+' and hex; from_chars does not.
  if (text.empty() || text.front() == '+' || std::isspace(static_cast<unsigned char>(text.front())) ||
      text.find_first_of("xX") != std::string_view::npos)
    return std::nullopt;
  // strtof needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  // strtof stops at the first character it cannot use: "1.5a" ends after three of four characters
  // and is refused.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // from_chars calls a number too large for a float out of range.
  if (std::isinf(value) && copy.find_first_of("iI") == std::string::npos) return std::nullopt;
  return value;
}

std::string floatToTextC(float value, int digits) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.*g", digits, double(value));
  // snprintf returns the length it wanted, so 64 or more means the text was cut.
  if (n <= 0 || n >= int(sizeof text)) return {};
  return std::string(text, std::size_t(n));
}

// libc++ before 17 has no floating-point from_chars/to_chars.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000

std::optional<float> floatFromText(std::string_view text) { return floatFromTextC(text); }
std::string floatToText(float value, int digits) { return floatToTextC(value, digits); }

#else

std::optional<float> floatFromText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  float value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc{} || p != end) return std::nullopt;
  return value;
}

std::string floatToText(float value, int digits) {
  char text[64];
  auto [p, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  if (ec != std::errc{}) return {};
  // to_chars writes no terminating null; p marks the end.
  return std::string(text, p);
}

#endif

}  // namespace plat
