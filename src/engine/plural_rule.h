#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A catalogue's plural rule: the C expression of its "Plural-Forms" header
// ("plural=n%10==1 && n%100!=11 ? 0 : ...") that picks the form for a count.
// Read once, evaluated per count; the arithmetic is gettext's, on unsigned
// longs, and a division by zero gives 0 instead of stopping the game.
class PluralRule {
 public:
  // The rule of languages without a header: one form for 1, another for the rest.
  PluralRule();
  // Nothing for text that is not such an expression, or nests deeper than
  // kMaxDepth; `error` says why.
  static std::optional<PluralRule> parse(std::string_view expression, std::string* error = nullptr);
  // The form for n (not limited to the catalogue's count of forms: the caller checks).
  std::uint64_t pick(std::uint64_t n) const;

  static constexpr int kMaxDepth = 64;

 private:
  enum class Op : std::uint8_t { N, Const, Not, Mul, Div, Mod, Add, Sub, Lt, Gt, Le, Ge, Eq, Ne, And, Or, Cond };
  struct Node {
    Op op;
    std::uint64_t value = 0;
    int a = -1, b = -1, c = -1;
  };
  std::uint64_t eval(int node, std::uint64_t n) const;
  std::vector<Node> nodes_;
  int root_ = 0;
  friend class PluralParser;
};

// A catalogue's "Plural-Forms" header: how many forms and the rule.
struct PluralForms {
  unsigned count = 2;
  PluralRule rule;
};
// Reads "nplurals=3; plural=EXPR;".
std::optional<PluralForms> parsePluralForms(std::string_view header, std::string* error = nullptr);

}  // namespace plat
