/*
 * Turns a label's marked-up text into runs that each have one style. The text is cut into literal
 * and tag tokens, tags without a partner are turned back into literals, and a last pass walks the
 * tokens with a stack of saved styles. Pairing has to come before that walk, which relies on the
 * remaining tags being properly nested.
 */
#include "engine/ui_text.h"

#include <optional>

#include "engine/float_text.h"

namespace plat {

namespace {

enum class TagKind { Color, Bold, Size };

// `raw` points into the caller's text, so tokens must not outlive it. A tag keeps its `raw` too,
// which lets it become literal text again unchanged.
struct Token {
  bool isTag = false;
  bool closing = false;
  TagKind kind{};
  Color color;
  float size = 0;
  std::string_view raw;  // the literal text or the whole tag
  bool matched = false;
};

std::optional<float> parseSize(std::string_view s) {
  if (!s.empty() && s.front() == '"' && s.size() >= 2 && s.back() == '"') s = s.substr(1, s.size() - 2);
  std::optional<float> v = floatFromText(s);
  // Written as a negated comparison so that NaN is refused along with zero and negatives; 0 is
  // kept to mean the label's own size.
  if (!v || !(*v > 0)) return std::nullopt;
  return v;
}

std::optional<Color> parseColor(std::string_view s) {
  if (!s.empty() && s.front() == '"' && s.size() >= 2 && s.back() == '"') s = s.substr(1, s.size() - 2);
  // The lengths count the '#': 7 for #RRGGBB, 9 with alpha.
  if (s.size() != 7 && s.size() != 9) return std::nullopt;
  // parseHex takes a C string, and a view into the middle of the text has no terminator of its
  // own.
  std::string copy(s);
  Color c;
  if (!Color::parseHex(copy.c_str(), c)) return std::nullopt;
  return c;
}

// Reads the tag that starts at text[0] == '<'; nullopt when it is not one we apply.
std::optional<Token> readTag(std::string_view text) {
  size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(1, close - 1);
  Token t;
  t.isTag = true;
  t.raw = text.substr(0, close + 1);
  if (!body.empty() && body.front() == '/') {
    t.closing = true;
    body.remove_prefix(1);
    if (body == "color")
      t.kind = TagKind::Color;
    else if (body == "b")
      t.kind = TagKind::Bold;
    else if (body == "size")
      t.kind = TagKind::Size;
    else
      return std::nullopt;
    return t;
  }
  if (body == "b") {
    t.kind = TagKind::Bold;
    return t;
  }
  if (body.starts_with("color=")) {
    auto c = parseColor(body.substr(6));
    if (!c) return std::nullopt;
    t.kind = TagKind::Color;
    t.color = *c;
    return t;
  }
  if (body.starts_with("size=")) {
    auto s = parseSize(body.substr(5));
    if (!s) return std::nullopt;
    t.kind = TagKind::Size;
    t.size = *s;
    return t;
  }
  return std::nullopt;
}

std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  size_t textStart = 0, i = 0;
  auto flushText = [&](size_t end) {
    if (end > textStart) out.push_back(Token{.raw = text.substr(textStart, end - textStart)});
  };
  while (i < text.size()) {
    if (text[i] == '<') {
      if (auto tag = readTag(text.substr(i))) {
        flushText(i);
        out.push_back(*tag);
        i += tag->raw.size();
        textStart = i;
        continue;
      }
    }
    // After a '<' that starts no tag, only that one character is passed, so in "a < <b>x</b>" the
    // real <b> is still found.
    ++i;
  }
  flushText(text.size());
  return out;
}

// Pairs opening and closing tags; whatever stays unpaired becomes text.
void matchTags(std::vector<Token>& tokens) {
  std::vector<size_t> open;
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.isTag) continue;
    if (!t.closing) {
      open.push_back(i);
      continue;
    }
    // Innermost open tag of the same kind; tags opened inside it but never
    // closed are dropped from the stack and stay literal.
    for (size_t k = open.size(); k-- > 0;) {
      if (tokens[open[k]].kind == t.kind) {
        tokens[open[k]].matched = true;
        t.matched = true;
        // In "<b><size=20>x</b></size>", </b> pairs with <b> and drops <size=20>; </size> then
        // finds no partner, leaving bold "<size=20>x" followed by plain "</size>".
        open.resize(k);
        break;
      }
    }
  }
  for (auto& t : tokens)
    if (t.isTag && !t.matched) t.isTag = false;
}

void append(std::vector<TextRun>& runs, std::string_view text, Color color, bool bold, float size) {
  if (text.empty()) return;
  if (!runs.empty()) {
    TextRun& last = runs.back();
    // Joining equal neighbours keeps a literal tag and the text around it in one run.
    if (last.color == color && last.bold == bold && last.size == size) {
      last.text.append(text);
      return;
    }
  }
  runs.push_back({std::string(text), color, bold, size});
}

}  // namespace

std::vector<TextRun> parseRichText(std::string_view text, Color base) {
  auto tokens = tokenize(text);
  matchTags(tokens);

  struct Style {
    TagKind kind;
    Color color;
    bool bold;
    float size;
  };
  std::vector<Style> stack;
  Color color = base;
  bool bold = false;
  float size = 0;
  std::vector<TextRun> runs;
  for (const Token& t : tokens) {
    if (!t.isTag) {
      append(runs, t.raw, color, bold, size);
      continue;
    }
    if (!t.closing) {
      // The whole style from before the tag is saved, so closing it brings back the outer colour,
      // weight and size, not the defaults.
      stack.push_back({t.kind, color, bold, size});
      if (t.kind == TagKind::Color) color = t.color;
      if (t.kind == TagKind::Bold) bold = true;
      if (t.kind == TagKind::Size) size = t.size;
      continue;
    }
    // Matching guarantees the innermost open tag is this one's partner.
    if (!stack.empty()) {
      color = stack.back().color;
      bold = stack.back().bold;
      size = stack.back().size;
      stack.pop_back();
    }
  }
  return runs;
}

std::string richTextPlain(std::string_view text) {
  std::string out;
  for (auto& r : parseRichText(text, Color::white())) out += r.text;
  return out;
}

std::vector<TextRun> Text::runs() const {
  const std::string& shown = text.str();
  if (richText) {
    auto r = parseRichText(shown, color);
    // A label's own bold cannot be switched off by tags. Runs were joined before this, so
    // neighbours may now have equal styles.
    for (auto& run : r) run.bold = run.bold || bold;
    return r;
  }
  if (shown.empty()) return {};
  return {TextRun{shown, color, bold, 0}};
}

}  // namespace plat
