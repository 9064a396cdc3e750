#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/translation.h"

namespace plat {

// The words a Text shows. A message is kept as its English source with the
// numbers and names it carries, and translated into the active language
// whenever it is read, so a language switch relabels every label at once.
// Besides messages, a label holds a number, or verbatim text that is no
// word of any language (a symbol, a board size, a score): the one way
// around translation, and every use in the game is on a checked list.
class Label {
 public:
  Label() = default;
  Label(const Msg& msg) : msg_(msg), hasMsg_(true) {}  // NOLINT: a message is a label
  static Label number(long long n);
  static Label verbatim(std::string text);

  // The count a plural message's form is chosen by; it is also the
  // message's first argument.
  Label& count(long long n);
  // Fills the message's next placeholder.
  Label& arg(long long value);
  Label& arg(std::string value);

  // The text as shown now: translated, its placeholders filled.
  const std::string& str() const;
  bool empty() const { return str().empty(); }
  bool isMessage() const { return hasMsg_; }
  const Msg& message() const { return msg_; }

  friend bool operator==(const Label& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const Label& l);

 private:
  Msg msg_{};
  bool hasMsg_ = false;
  std::optional<long long> count_;
  std::vector<FormatArg> args_;
  std::string verbatim_;
  mutable std::string shown_;
  mutable std::uint64_t shownFor_ = 0;  // the catalogue generation shown_ was made for
};

}  // namespace plat
