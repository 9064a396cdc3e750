#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Floats to and from text the same way on every standard library, in the C
// locale: std::to_chars/from_chars where the library has them for floats,
// else the C library's strtof and snprintf held to the same rules.

// The whole text must be one decimal number (no blanks, no '+', no hex).
std::optional<float> floatFromText(std::string_view text);
// As printf's "%.*g": at most `digits` significant digits.
std::string floatToText(float value, int digits);

// The C library's versions, kept comparable with the above.
std::optional<float> floatFromTextC(std::string_view text);
std::string floatToTextC(float value, int digits);

}  // namespace plat
