/*
 * Turns a label into the text on display, translating as late as possible. The setters only store
 * values and reset shownFor_; str() does the work and rebuilds shown_ when the catalogue
 * generation differs from the one it was made for. Numbers and verbatim text bypass translation
 * and the cache.
 */
#include "engine/label.h"

#include <ostream>

namespace plat {

Label Label::number(long long n) { return verbatim(std::to_string(n)); }

Label Label::verbatim(std::string text) {
  Label l;
  l.verbatim_ = std::move(text);
  return l;
}

Label& Label::count(long long n) {
  count_ = n;
  shownFor_ = 0;
  return *this;
}

Label& Label::arg(long long value) {
  args_.emplace_back(value);
  shownFor_ = 0;
  return *this;
}

Label& Label::arg(std::string value) {
  args_.emplace_back(std::move(value));
  shownFor_ = 0;
  return *this;
}

const std::string& Label::str() const {
  if (!hasMsg_) return verbatim_;
  const std::uint64_t generation = catalogGeneration();
  if (shownFor_ == generation) return shown_;
  // A negative count picks the form of its size.
  const long long c = count_.value_or(0);
  // Negating in unsigned arithmetic turns -3 into 3 and also covers the lowest long long, whose
  // signed negation would overflow.
  const std::uint64_t n = c < 0 ? 0 - std::uint64_t(c) : std::uint64_t(c);
  const std::string text = msg_.plural ? translate(msg_, n) : translate(msg_);
  if (!count_) {
    shown_ = formatText(text, args_);
  } else {
    // The count is the first argument.
    std::vector<FormatArg> args;
    // With count 3 and one argument "red", the placeholders are filled from {3, "red"}.
    args.reserve(args_.size() + 1);
    args.emplace_back(c);
    args.insert(args.end(), args_.begin(), args_.end());
    shown_ = formatText(text, args);
  }
  shownFor_ = generation;
  return shown_;
}

std::ostream& operator<<(std::ostream& out, const Label& l) { return out << l.str(); }

}  // namespace plat
