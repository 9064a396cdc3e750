/*
 * Turns a plural expression into a flat list of nodes and evaluates that list for a count.
 * parsePluralForms consumes the header up to the second '=', then PluralRule::parse hands the rest
 * to PluralParser, which descends from conditional through the binary levels to unary, and from
 * there back into conditional for parentheses. A parsing step returns the index of its topmost
 * node, or -1 on failure, which travels up to run, where the error text is handed out. pick then
 * walks the nodes from root_ without needing the text again.
 */
#include "engine/plural_rule.h"

#include <cctype>
#include <iterator>

namespace plat {

// Recursive descent over gettext's grammar: the conditional, ||, &&, == !=,
// < > <= >=, + -, * / %, the unary !, parentheses, n and decimal numbers.
class PluralParser {
 public:
  PluralParser(std::string_view text, PluralRule& rule) : text_(text), rule_(rule) {}

  bool run(std::string* error) {
    // A default-constructed rule already holds the nodes of its own expression; they would
    // otherwise stay in front of the parsed ones.
    rule_.nodes_.clear();
    const int root = conditional(0);
    skipSpace();
    // One closing ';' is accepted, so "n>1" and "n>1;" both pass, while "n n" stops at position 2
    // and is refused.
    if (root >= 0 && pos_ < text_.size() && text_[pos_] == ';') ++pos_, skipSpace();
    if (root < 0 || pos_ != text_.size()) {
      if (error) *error = error_.empty() ? "unexpected text at " + std::to_string(pos_) : error_;
      return false;
    }
    rule_.root_ = root;
    return true;
  }

 private:
  using Op = PluralRule::Op;

  void skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Blanks are skipped even when the token then does not match. pos_ stays within the text's
  // length, since substr throws beyond it.
  bool take(std::string_view token) {
    skipSpace();
    if (text_.substr(pos_, token.size()) != token) return false;
    pos_ += token.size();
    return true;
  }
  // Operands are added before the node that uses them and are linked by index, so neither growth
  // of the vector nor a copy of the rule breaks a link.
  int add(Op op, int a = -1, int b = -1, int c = -1, std::uint64_t value = 0) {
    rule_.nodes_.push_back({op, value, a, b, c});
    return int(rule_.nodes_.size()) - 1;
  }
  // Depth 64 passes and 65 fails; a parenthesis, a '!' and a branch of a conditional each add one.
  bool tooDeep(int depth) {
    if (depth <= PluralRule::kMaxDepth) return false;
    error_ = "nested too deeply";
    return true;
  }

  int conditional(int depth) {
    if (tooDeep(depth)) return -1;
    const int test = binary(0, depth);
    if (test < 0 || !take("?")) return test;
    const int yes = conditional(depth + 1);
    if (yes < 0) return -1;
    if (!take(":")) {
      error_ = "a '?' without its ':'";
      return -1;
    }
    // The last branch is again a full conditional, so "n==1 ? 0 : n==2 ? 1 : 2" groups to the
    // right: 2 fails the first test and gets 1 from the inner one.
    const int no = conditional(depth + 1);
    return no < 0 ? -1 : add(Op::Cond, test, yes, no);
  }

  // Binary operators by level, loosest first; "<" is tried after "<=".
  struct Level {
    std::string_view tokens[3];
    Op ops[3];
  };
  static constexpr Level kLevels[] = {
      {{"||"}, {Op::Or}},
      {{"&&"}, {Op::And}},
      {{"==", "!="}, {Op::Eq, Op::Ne}},
      {{"<=", ">=", "<"}, {Op::Le, Op::Ge, Op::Lt}},
      {{"+", "-"}, {Op::Add, Op::Sub}},
      {{"*", "/", "%"}, {Op::Mul, Op::Div, Op::Mod}},
  };
  static constexpr int kLevelCount = int(std::size(kLevels));

  int binary(int level, int depth) {
    if (level == kLevelCount) return unary(depth);
    int left = binary(level + 1, depth);
    // Operators of one level group to the left: 10-4-3 becomes (10-4)-3, which is 3, because the
    // right operand is read one level tighter.
    while (left >= 0) {
      int found = -1;
      for (int i = 0; i < 3 && found < 0; ++i) {
        const std::string_view t = kLevels[level].tokens[i];
        if (t.empty()) break;
        skipSpace();
        // "!=" is not "!" and "||"'s bar is not a lone one.
        if (text_.substr(pos_, t.size()) == t) found = i;
      }
      // ">" is the one operator the table leaves out (a fourth slot).
      bool greater = false;
      // Level 3 is the row of "<=", ">=" and "<", so moving rows in kLevels means changing this
      // number. ">=" has been tried by now, so a '>' found here stands alone.
      if (found < 0 && level == 3) {
        skipSpace();
        greater = pos_ < text_.size() && text_[pos_] == '>';
      }
      if (found < 0 && !greater) break;
      pos_ += greater ? 1 : kLevels[level].tokens[found].size();
      const int right = binary(level + 1, depth);
      if (right < 0) return -1;
      left = add(greater ? Op::Gt : kLevels[level].ops[found], left, right);
    }
    return left;
  }

  int unary(int depth) {
    if (tooDeep(depth)) return -1;
    skipSpace();
    // '!' takes only the nearest operand: "!n==0" reads as (!n)==0.
    if (pos_ < text_.size() && text_[pos_] == '!' && text_.substr(pos_, 2) != "!=") {
      ++pos_;
      const int a = unary(depth + 1);
      return a < 0 ? -1 : add(Op::Not, a);
    }
    if (take("(")) {
      const int inner = conditional(depth + 1);
      if (inner < 0) return -1;
      if (!take(")")) {
        error_ = "a '(' without its ')'";
        return -1;
      }
      return inner;
    }
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == 'n') {
      ++pos_;
      return add(Op::N);
    }
    if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      std::uint64_t v = 0;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        v = v * 10 + std::uint64_t(text_[pos_] - '0');  // wraps as the C library's reader does
        ++pos_;
      }
      return add(Op::Const, -1, -1, -1, v);
    }
    error_ = "expected n, a number or '(' at " + std::to_string(pos_);
    return -1;
  }

  std::string_view text_;
  PluralRule& rule_;
  std::size_t pos_ = 0;
  std::string error_;
};

PluralRule::PluralRule() {
  // n != 1
  nodes_ = {{Op::N}, {Op::Const, 1}, {Op::Ne, 0, 0, 1}};
  // Node 2 is the Ne, whose initializer gives value 0, then operands 0 and 1.
  root_ = 2;
}

std::optional<PluralRule> PluralRule::parse(std::string_view expression, std::string* error) {
  PluralRule rule;
  if (!PluralParser(expression, rule).run(error)) return std::nullopt;
  return rule;
}

// A rule that was moved from has no nodes left and picks form 0.
std::uint64_t PluralRule::pick(std::uint64_t n) const { return nodes_.empty() ? 0 : eval(root_, n); }

// The tree is no deeper than the parser allowed, so the recursion is bounded.
std::uint64_t PluralRule::eval(int i, std::uint64_t n) const {
  const Node& x = nodes_[std::size_t(i)];
  // Operands are evaluated on demand: leaves keep -1 as their links, which must not be followed,
  // and && and || can stop after the first operand.
  auto a = [&] { return eval(x.a, n); };
  auto b = [&] { return eval(x.b, n); };
  switch (x.op) {
    case Op::N: return n;
    case Op::Const: return x.value;
    case Op::Not: return !a();
    case Op::Mul: return a() * b();
    case Op::Div: {
      const std::uint64_t d = b();
      return d ? a() / d : 0;
    }
    case Op::Mod: {
      const std::uint64_t d = b();
      return d ? a() % d : 0;
    }
    case Op::Add: return a() + b();
    // Wraps below zero: for n = 0, "n-1" is the largest 64-bit value, so "n-1<2" is false.
    case Op::Sub: return a() - b();
    case Op::Lt: return a() < b();
    case Op::Gt: return a() > b();
    case Op::Le: return a() <= b();
    case Op::Ge: return a() >= b();
    case Op::Eq: return a() == b();
    case Op::Ne: return a() != b();
    case Op::And: return a() && b();
    case Op::Or: return a() || b();
    case Op::Cond: return a() ? b() : eval(x.c, n);
  }
  return 0;
}

std::optional<PluralForms> parsePluralForms(std::string_view text, std::string* error) {
  // "nplurals=N; plural=EXPR;" with blanks anywhere between the parts.
  auto fail = [&](const char* why) -> std::optional<PluralForms> {
    if (error) *error = why;
    return std::nullopt;
  };
  auto skip = [&] {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  };
  skip();
  if (!text.starts_with("nplurals")) return fail("no nplurals");
  text.remove_prefix(8);
  skip();
  if (text.empty() || text.front() != '=') return fail("no '=' after nplurals");
  text.remove_prefix(1);
  skip();
  unsigned count = 0;
  std::size_t digits = 0;
  // Stops as soon as the count reaches 1000, so a long run of digits cannot overflow it; "0012"
  // still reads as 12.
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) && count < 1000)
    count = count * 10 + unsigned(text[digits++] - '0');
  if (digits == 0 || count == 0 || count >= 1000) return fail("nplurals is not a count from 1 to 999");
  text.remove_prefix(digits);
  skip();
  if (text.empty() || text.front() != ';') return fail("no ';' after nplurals");
  text.remove_prefix(1);
  skip();
  if (!text.starts_with("plural")) return fail("no plural");
  text.remove_prefix(6);
  skip();
  if (text.empty() || text.front() != '=') return fail("no '=' after plural");
  text.remove_prefix(1);
  // Positions in the parser's messages count from just after this '=', not from the start of the
  // header.
  auto rule = PluralRule::parse(text, error);
  if (!rule) return std::nullopt;
  return PluralForms{count, std::move(*rule)};
}

}  // namespace plat
