#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/label.h"
#include "engine/math.h"

namespace plat {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A stretch of text drawn in one style.
struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  float size = 0;  // 0: the label's own font size
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into styled runs. Understands <color=#RRGGBB[AA]>,
// <b> and <size=N>, each closed by its end tag and nestable. A tag that is
// malformed, unknown or never closed is kept as literal text.
std::vector<TextRun> parseRichText(std::string_view text, Color base);
// The text as shown, without the tags that parseRichText applies.
std::string richTextPlain(std::string_view text);

// A text label laid out in the object's rectangle.
class Text : public Component {
 public:
  static constexpr std::uint32_t kRole = kRoleText;
  using RoleClass = Text;
  Text() : Component(kRole) {}
  // Translated whenever it is read, so a language switch shows at once.
  Label text;
  // In canvas units.
  float fontSize = 14;
  Color color = Color::white();
  bool bold = false;
  // Empty: the default font.
  std::string font;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool richText = true;
  bool raycastTarget = false;
  // Drawn smaller when it would not fit its rectangle at fontSize.
  bool shrinkToFit = true;
  // Words wrap onto further lines; off, the label stays one line (a
  // button's), drawn smaller when it is wider than its box.
  bool wrap = true;

  // The runs to draw: parsed when richText is on, one plain run otherwise.
  std::vector<TextRun> runs() const;
};

}  // namespace plat
