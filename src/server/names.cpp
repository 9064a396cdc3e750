#include "server/names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdio>
#include <vector>

namespace varnel::server {

namespace {

bool letter(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0; }

// A mark that writes a letter: a vowel sign, a virama, an accent.
bool mark(UChar32 c) {
  const auto type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool allowed(UChar32 c, UChar32 previous) {
  if (c == ' ' || c == '-' || c == '_') return true;
  if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) return true;
  // Letters (Unicode's Alphabetic, which holds many scripts' vowel signs
  // too), and marks on a letter, as Devanagari's virama.
  return letter(c) || (mark(c) && previous >= 0 && (letter(previous) || mark(previous)));
}

std::string describe(UChar32 c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
  std::string text = code;
  // Show the character itself when it is printable.
  if (u_isprint(c) && !u_isUWhiteSpace(c)) {
    std::string utf8;
    icu::UnicodeString(c).toUTF8String(utf8);
    text += " '" + utf8 + "'";
  }
  return text;
}

}  // namespace

NameCheck checkName(std::string_view given) {
  NameCheck out;
  // Far longer than any name, and cheap to refuse before converting.
  if (given.size() > 1024) {
    out.error = "name is longer than 20 characters";
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, given.data(), int32_t(given.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    out.error = "name is not valid UTF-8";
    return out;
  }
  std::vector<UChar> units(std::size_t(length) + 1);
  status = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), int32_t(units.size()), &length, given.data(), int32_t(given.size()), &status);
  if (U_FAILURE(status)) {
    out.error = "name is not valid UTF-8";
    return out;
  }
  icu::UnicodeString text(units.data(), length);

  status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    out.error = "name cannot be checked";
    return out;
  }
  icu::UnicodeString normal = nfc->normalize(text, status);
  if (U_FAILURE(status)) {
    out.error = "name cannot be checked";
    return out;
  }

  // Trim white space of any kind at both ends.
  int32_t begin = 0, end = normal.length();
  while (begin < end && u_isUWhiteSpace(normal.char32At(begin))) begin = normal.moveIndex32(begin, 1);
  while (end > begin) {
    const int32_t prev = normal.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(normal.char32At(prev))) break;
    end = prev;
  }
  icu::UnicodeString trimmed(normal, begin, end - begin);

  const int32_t count = trimmed.countChar32();
  if (count == 0) {
    out.error = "name is empty";
    return out;
  }
  if (count > kMaxNameLength) {
    out.error = "name is longer than 20 characters";
    return out;
  }
  UChar32 previous = -1;
  for (int32_t i = 0; i < trimmed.length(); i = trimmed.moveIndex32(i, 1)) {
    const UChar32 c = trimmed.char32At(i);
    if (!allowed(c, previous)) {
      out.error = "name may hold only letters, digits, spaces, '-' and '_'; " + describe(c) + " is not allowed";
      return out;
    }
    previous = c;
  }
  trimmed.toUTF8String(out.name);
  return out;
}

}  // namespace varnel::server
