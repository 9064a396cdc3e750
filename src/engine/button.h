#pragma once
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/event_system.h"
#include "engine/math.h"
#include "engine/ref.h"

namespace plat {

class Image;

// A pressable control. A click is a press and a release over the button
// (or its children) while it is interactable; it then runs its handlers in
// the order they were added. Press and disabled feedback goes through the
// target image's tint, so the colour the game sets is never touched.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Color normalTint = Color::white();
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Held down by the pointer right now.
  bool pressed() const { return pressed_; }

  // Without one set, the image on the button's own object.
  Image* targetImage() const;
  void setTargetImage(Image* image);

  // Returns an id for removeOnClick. Handlers may add or remove handlers,
  // or destroy the button, while a click runs; changes apply from the next click.
  int addOnClick(std::function<void()> fn);
  void removeOnClick(int id);
  void clearOnClick();
  size_t onClickCount() const { return onClick_.size(); }

  // Runs the click as if tapped, under the same conditions.
  void click();

  void onPointerDown(PointerEvent& e) override;
  void onPointerUp(PointerEvent& e) override;
  void onPointerClick(PointerEvent& e) override;

 protected:
  void onEnable() override;
  void update() override;
  void onDisable() override;

 private:
  void applyTint();
  void setPressed(bool on);

  struct Handler {
    int id;
    std::function<void()> fn;
  };
  std::vector<Handler> onClick_;
  int nextId_ = 1;
  bool interactable_ = true;
  bool pressed_ = false;
  bool targetSet_ = false;
  Ref<Image> target_;
};

}  // namespace plat
