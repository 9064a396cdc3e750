/*
 * Keeps one ring image on the button that has the focus and turns the frame's keys into moves and
 * clicks. update() first settles whether keys or the pointer were used last, then hides a ring
 * whose button is gone, then plays the keys through move() and click(). move() asks order() for a
 * fresh list of buttons, so nothing has to be told when buttons come and go. showRingOn() sets
 * visible_ and the ring node together; focused_ outlives hiding, so the ring can return to the
 * same place.
 */
#include "engine/focus_ring.h"

#include <SDL_scancode.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"

namespace plat {

void FocusRing::setRoot(Node* root) {
  if (root == root_.get()) return;
  root_ = root ? root->ref() : Ref<Node>{};
  focused_.reset();
  showRingOn(nullptr);
  // Opened by the keys: the ring is there from the start, as soon as the
  // root has a button to take it.
  showFirst_ = root && keysLast_;
  // A root without usable buttons yet leaves showFirst_ set, and update() tries again in later
  // frames.
  if (showFirst_ && !order().empty()) {
    showFirst_ = false;
    move(1);
  }
}

Node* FocusRing::root() const { return root_.get(); }

Button* FocusRing::focused() const {
  Node* n = visible_ ? focused_.get() : nullptr;
  return n && n->activeInHierarchy() ? n->getComponent<Button>() : nullptr;
}

std::vector<Button*> FocusRing::order() const {
  std::vector<Button*> out;
  Node* root = root_.get();
  if (!root || !root->activeInHierarchy()) return out;
  std::function<void(Node*)> walk = [&](Node* n) {
    // An inactive node hides its whole subtree; the check above covers the root's own ancestors.
    if (!n->activeSelf()) return;
    if (auto* b = n->getComponent<Button>(); b && b->enabled() && b->interactable()) out.push_back(b);
    for (std::size_t i = 0; i < n->childCount(); ++i) walk(n->child(i));
  };
  walk(root);
  // Reading order: from the top, a button whose centre lies within half a
  // button's height of the first one of a row joins that row.
  auto height = [](const Button* b) {
    const Node& n = b->node();
    return std::fabs(n.rectSize().y * n.worldScale().y);
  };
  // World y grows upwards, so the larger centre comes first. Grouping into rows needs this order,
  // as it compares downwards only.
  std::stable_sort(out.begin(), out.end(),
                   [](Button* a, Button* b) { return a->node().worldCentre().y > b->node().worldCentre().y; });
  std::vector<std::pair<int, Button*>> rows;
  int row = -1;
  const Button* first = nullptr;
  for (Button* b : out) {
    // Measured against the row's first button, not the previous one, so a slanting line of buttons
    // cannot chain into one row. With heights 40 and 30 the gap is 15: centres at 100 and 88 share
    // a row, one at 80 starts the next. The small minimum keeps buttons of no height on one row
    // when their centres agree.
    const float gap = first ? std::max(1e-3f, 0.5f * std::min(height(first), height(b))) : 0;
    if (!first || first->node().worldCentre().y - b->node().worldCentre().y > gap) {
      ++row;
      first = b;
    }
    rows.push_back({row, b});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->node().worldCentre().x < b.second->node().worldCentre().x;
  });
  for (std::size_t k = 0; k < rows.size(); ++k) out[k] = rows[k].second;
  return out;
}

void FocusRing::move(int step) {
  const std::vector<Button*> buttons = order();
  if (buttons.empty()) {
    showRingOn(nullptr);
    return;
  }
  int at = -1;
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (&buttons[i]->node() == focused_.get()) at = int(i);
  // The double remainder wraps negative steps too: with 3 buttons, step -1 from 0 gives (-1 + 3) %
  // 3 = 2. Without a remembered button, a forward step starts at the first and a backward step at
  // the last.
  const int n = int(buttons.size());
  // The first key shows the ring where it was, or on the first button.
  int next = at < 0 ? (step > 0 ? 0 : n - 1) : (visible_ ? ((at + step) % n + n) % n : at);
  showRingOn(buttons[std::size_t(next)]);
}

void FocusRing::focusOn(Button* b) {
  if (!b) return;
  if (visible_) {
    showRingOn(b);
    return;
  }
  // Only remembered while hidden; the next move() finds it in the order and shows the ring there
  // without stepping.
  focused_ = b->node().ref();
}

void FocusRing::showRingOn(Button* b) {
  Node* ring = ring_.get();
  if (!b) {
    visible_ = false;
    if (ring) ring->setActive(false);
    return;
  }
  focused_ = b->node().ref();
  visible_ = true;
  if (!ring) {
    ring = scene().createNode("FocusRing", &b->node());
    auto* img = ring->addComponent<Image>();
    // The ring is drawn over its button, so as a raycast target it would take the presses meant
    // for the button.
    img->raycastTarget = false;
    ring_ = ring->ref();
  }
  if (auto* img = ring->getComponent<Image>()) {
    const Vec2 size = b->node().rectSize();
    img->sprite = !wideRingSprite.empty() && size.x > 1.3f * size.y ? wideRingSprite : ringSprite;
    img->color = ringColor;
    img->sliceBorder = sliceBorder;
    // The corners keep their size however the button itself is scaled.
    const float k = std::fabs(b->node().localScale().x);
    // The ring is the button's child and inherits its scale, which the division cancels: 0.3 for a
    // button at scale 2, 1.2 at 0.5. A scale of zero must not be divided by.
    img->sliceScale = k > 0 ? 0.6f / k : 0.6f;
  }
  ring->setParent(&b->node(), false);
  ring->setAsLastSibling();
  auto& r = ring->rect();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  // Added to the stretched anchors, this leaves `margin` on all four sides: a 100 by 40 button
  // with margin 8 gets a 116 by 56 ring.
  r.sizeDelta = {2 * margin, 2 * margin};
  r.anchoredPosition = {};
  ring->setLocalScale({1, 1, 1});
  ring->setActive(true);
}

void FocusRing::update() {
  Engine* engine = scene().engine();
  if (!engine) return;
  const Input& in = engine->input();
  // Set before the pointer events are looked at, so a press in the same frame has the last word on
  // keysLast_.
  if (!in.keys().empty()) keysLast_ = true;
  // The pointer is in use: its own hints show, not the ring.
  for (const auto& e : in.pointerEvents())
    if (e.kind == PointerEventRaw::Kind::Down) {
      keysLast_ = false;
      showFirst_ = false;
      if (visible_) showRingOn(nullptr);
    }
  // focused() turns null when the button's node is gone or inactive, or has lost its Button.
  if (visible_ && !focused()) showRingOn(nullptr);
  if (!root_.get()) return;
  if (showFirst_ && keysLast_ && !visible_ && !order().empty()) {
    showFirst_ = false;
    move(1);
  }
  for (int key : in.keys()) {
    switch (key) {
      case SDL_SCANCODE_TAB:
      case SDL_SCANCODE_DOWN:
      case SDL_SCANCODE_RIGHT: move(1); break;
      case SDL_SCANCODE_UP:
      case SDL_SCANCODE_LEFT: move(-1); break;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
      case SDL_SCANCODE_SPACE:
        if (Button* b = focused()) {
          b->click();
          // A click may change the root or the buttons, so the frame's remaining keys are dropped
          // instead of acting on what it opened.
          return;
        }
        move(1);
        break;
      default: break;
    }
    if (!root_.get()) return;
  }
}

void FocusRing::onDisable() { showRingOn(nullptr); }

}  // namespace plat
