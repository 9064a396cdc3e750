#pragma once
#include <functional>
#include <string>

#include "engine/label.h"
#include "engine/math.h"
#include "engine/ui_text.h"

namespace plat {
class Button;
class Image;
class Node;
class Scene;
}  // namespace plat

// Small helpers the screen templates are written with.
namespace varnel::ui {

struct Palette {
  plat::Color text{1, 1, 1, 1};
  plat::Color dim{0.02f, 0.03f, 0.08f, 0.72f};
  plat::Color accent{1.0f, 0.835f, 0.302f, 1};  // #FFD54D
  plat::Color muted{0.72f, 0.76f, 0.90f, 1};
};
const Palette& palette();

// An object with a layout rectangle of `size` at `pos` (centre anchors).
plat::Node* box(plat::Scene& s, plat::Node* parent, const std::string& name, plat::Vec2 size, plat::Vec2 pos = {});
// Fills the parent.
plat::Node* stretch(plat::Scene& s, plat::Node* parent, const std::string& name);
void anchorTop(plat::Node* n, float fromTop);
void anchorBottom(plat::Node* n, float fromBottom);

plat::Image* image(plat::Node* n, const std::string& sprite, plat::Color color = plat::Color::white(),
                   bool raycast = false);
// The label's words are a plat::Label: a message (plat::tr), a number, or
// checked verbatim text, so nothing shown escapes translation.
plat::Text* text(plat::Scene& s, plat::Node* parent, const std::string& name, const plat::Label& value, float size,
                 plat::Vec2 boxSize, plat::Vec2 pos = {}, plat::Color color = plat::Color::white(),
                 plat::HAlign align = plat::HAlign::Center, bool bold = true);
// The box of a button's label: the button, less its round ends.
plat::Vec2 labelBox(plat::Vec2 buttonSize);
// A sprite button with an optional label (none when empty), calling `onClick`.
plat::Button* button(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& sprite,
                     plat::Vec2 size, plat::Vec2 pos, const plat::Label& label, std::function<void()> onClick,
                     plat::Color color = plat::Color::white());
// A round icon button.
plat::Button* iconButton(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& icon,
                         float size, plat::Vec2 pos, std::function<void()> onClick,
                         plat::Color base = plat::Color{0.25f, 0.30f, 0.55f, 1});

}  // namespace varnel::ui
