#include "engine/button.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/ui_image.h"

namespace plat {

void Button::setInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on) pressed_ = false;
  applyTint();
}

Image* Button::targetImage() const {
  if (targetSet_) return target_.get();
  return node().getComponent<Image>();
}

void Button::setTargetImage(Image* image) {
  Image* old = targetImage();
  // The image left behind goes back to its plain look.
  if (old && old != image) old->tint = Color::white();
  targetSet_ = true;
  target_ = image ? image->ref<Image>() : Ref<Image>();
  applyTint();
}

int Button::addOnClick(std::function<void()> fn) {
  onClick_.push_back({nextId_, std::move(fn)});
  return nextId_++;
}

void Button::removeOnClick(int id) {
  std::erase_if(onClick_, [id](const Handler& h) { return h.id == id; });
}

void Button::clearOnClick() { onClick_.clear(); }

void Button::click() {
  if (!interactable_ || !isActiveAndEnabled()) return;
  // A handler may change the list or destroy the button.
  auto handlers = onClick_;
  auto self = shared_from_this();
  for (auto& h : handlers)
    if (h.fn) h.fn();
}

void Button::onPointerDown(PointerEvent&) {
  if (interactable_) setPressed(true);
}

void Button::onPointerUp(PointerEvent&) { setPressed(false); }

void Button::onPointerClick(PointerEvent&) { click(); }

void Button::onEnable() { applyTint(); }

void Button::update() {
  // A press the event system forgot (switched off mid-press) never sends
  // its release; let go of the pressed look when the press is gone.
  if (!pressed_) return;
  Engine* engine = scene().engine();
  if (engine && engine->events().pressObject() != &node()) setPressed(false);
}

void Button::onDisable() {
  pressed_ = false;
  if (Image* img = targetImage()) img->tint = normalTint;
}

void Button::setPressed(bool on) {
  if (pressed_ == on) return;
  pressed_ = on;
  applyTint();
}

void Button::applyTint() {
  Image* img = targetImage();
  if (!img || isDestroyed()) return;
  if (!isActiveAndEnabled())
    img->tint = normalTint;
  else if (!interactable_)
    img->tint = disabledTint;
  else
    img->tint = pressed_ ? pressedTint : normalTint;
}

}  // namespace plat
