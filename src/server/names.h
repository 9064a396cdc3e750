#pragma once
#include <string>
#include <string_view>

namespace varnel::server {

// A player's name as given, checked and put in its one stored form: UTF-8,
// Unicode NFC, no white space at either end; 1 to 20 characters, each a
// letter of any script (with the marks its script writes letters with), a
// digit, a space, '-' or '_'.
struct NameCheck {
  std::string name;   // the stored form, when ok
  std::string error;  // why not, otherwise
  bool ok() const { return error.empty(); }
};
NameCheck checkName(std::string_view given);

inline constexpr int kMaxNameLength = 20;

}  // namespace varnel::server
