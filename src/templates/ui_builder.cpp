/*
 * Creates the nodes and components the screen templates are made of. The helpers build on each
 * other: text and button start from box, button adds an image and, when there are words, a text,
 * and iconButton is a button without words plus an icon. They return plain pointers into the
 * scene's tree, so a caller that keeps one for later takes a Ref from it.
 */
#include "templates/ui_builder.h"

#include "engine/button.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"

namespace varnel::ui {

// One shared instance, made at the first call, so the returned reference stays valid while the
// program runs.
const Palette& palette() {
  static const Palette p;
  return p;
}

plat::Node* box(plat::Scene& s, plat::Node* parent, const std::string& name, plat::Vec2 size, plat::Vec2 pos) {
  plat::Node* n = s.createNode(name, parent);
  auto& r = n->rect();
  r.sizeDelta = size;
  r.anchoredPosition = pos;
  return n;
}

// Anchors on opposite corners with no size difference make the node follow its parent's size.
plat::Node* stretch(plat::Scene& s, plat::Node* parent, const std::string& name) {
  plat::Node* n = s.createNode(name, parent);
  auto& r = n->rect();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.sizeDelta = {0, 0};
  return n;
}

// Moves the anchor to the middle of the parent's top edge. Upwards is positive, so a distance of
// 40 becomes a y of -40; x and the pivot keep their values.
void anchorTop(plat::Node* n, float fromTop) {
  auto& r = n->rect();
  r.anchorMin = {0.5f, 1};
  r.anchorMax = {0.5f, 1};
  r.anchoredPosition.y = -fromTop;
}

void anchorBottom(plat::Node* n, float fromBottom) {
  auto& r = n->rect();
  r.anchorMin = {0.5f, 0};
  r.anchorMax = {0.5f, 0};
  r.anchoredPosition.y = fromBottom;
}

// Raycast is off by default, so a picture laid over a button does not take its taps. button()
// turns it on for its own image.
plat::Image* image(plat::Node* n, const std::string& sprite, plat::Color color, bool raycast) {
  auto* img = n->addComponent<plat::Image>();
  img->sprite = sprite;
  img->color = color;
  img->raycastTarget = raycast;
  return img;
}

plat::Text* text(plat::Scene& s, plat::Node* parent, const std::string& name, const plat::Label& value, float size,
                 plat::Vec2 boxSize, plat::Vec2 pos, plat::Color color, plat::HAlign align, bool bold) {
  plat::Node* n = box(s, parent, name, boxSize, pos);
  auto* t = n->addComponent<plat::Text>();
  t->text = value;
  t->fontSize = size;
  t->color = color;
  t->hAlign = align;
  t->vAlign = plat::VAlign::Middle;
  t->bold = bold;
  return t;
}

// Takes 0.35 of the height off the width, half at either end: a 480 by 88 button leaves 449.2.
plat::Vec2 labelBox(plat::Vec2 buttonSize) { return {buttonSize.x - buttonSize.y * 0.35f, buttonSize.y}; }

plat::Button* button(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& sprite,
                     plat::Vec2 size, plat::Vec2 pos, const plat::Label& label, std::function<void()> onClick,
                     plat::Color color) {
  plat::Node* n = box(s, parent, name, size, pos);
  image(n, sprite, color, true);
  auto* b = n->addComponent<plat::Button>();
  // An empty function is not added, since calling an empty std::function throws.
  if (onClick) b->addOnClick(std::move(onClick));
  // One line, as a button's words are, clear of a pill's round ends: a long
  // translation is drawn smaller.
  if (!label.empty()) text(s, n, "Label", label, size.y * 0.42f, labelBox(size), {0, 2})->wrap = false;
  return b;
}

plat::Button* iconButton(plat::Scene& s, plat::Node* parent, const std::string& name, const std::string& icon,
                         float size, plat::Vec2 pos, std::function<void()> onClick, plat::Color base) {
  // The empty label keeps button() from making a text; the icon takes its place at 56 percent of
  // the size.
  plat::Button* b = button(s, parent, name, "button_round", {size, size}, pos, {}, std::move(onClick), base);
  plat::Node* i = box(s, &b->node(), "Icon", {size * 0.56f, size * 0.56f});
  image(i, icon);
  return b;
}

}  // namespace varnel::ui
