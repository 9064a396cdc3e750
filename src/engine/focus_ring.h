#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace plat {

class Button;
class Node;

// Moves a visible ring between the buttons under one root with the keys:
// Tab, Down and Right go to the next one in reading order (top to bottom,
// then left to right), Up and Left to the one before; Enter or Space clicks
// the focused one. The ring shows from the first key and hides at the next
// pointer press, so it only shows for the device in use; a root that comes
// while the keys were used last (a screen or a dialog the keys opened)
// shows it on its first button at once. The owner says which root takes
// keys (none while something else uses them).
class FocusRing : public Component {
 public:
  // The ring's picture, drawn over the focused button `margin` past its rectangle.
  std::string ringSprite;
  // For a button much wider than tall, when given.
  std::string wideRingSprite;
  Color ringColor = Color::white();
  float margin = 8;
  // The ring's picture drawn nine-slice with this border (its own units),
  // so it fits any button's shape; 0 stretches it.
  float sliceBorder = 0;

  void setRoot(Node* root);
  Node* root() const;
  // The focused button while the ring shows, else nullptr.
  Button* focused() const;
  // The buttons under the root that take a click, in focus order.
  std::vector<Button*> order() const;
  // Moves the ring by `step` buttons (wrapping) and shows it.
  void move(int step);
  // The button the ring goes to first (a screen's main control); shown at
  // once when the ring shows.
  void focusOn(Button* b);

 protected:
  void update() override;
  void onDisable() override;

 private:
  void showRingOn(Button* b);
  Ref<Node> root_;
  Ref<Node> focused_;
  Ref<Node> ring_;
  bool visible_ = false;
  // The last input was a key, not a pointer press.
  bool keysLast_ = false;
  // The root came while the keys were in use; its first button takes the
  // ring once it has one.
  bool showFirst_ = false;
};

}  // namespace plat
