#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/sequence.h"

namespace varnel {

// A multicast event: any number of handlers, raised in the order they were
// added; raising one without handlers does nothing.
template <class... Args>
class GameEvent {
 public:
  int add(std::function<void(Args...)> fn) {
    handlers_.push_back({next_, std::move(fn)});
    return next_++;
  }
  void remove(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void clear() { handlers_.clear(); }
  size_t size() const { return handlers_.size(); }
  void raise(Args... args) const {
    // A copy, so handlers may add or remove handlers while it runs.
    auto list = handlers_;
    for (auto& e : list) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    std::function<void(Args...)> fn;
  };
  std::vector<Entry> handlers_;
  int next_ = 1;
};

// The input gate: lets the first tap through, then closes all user-interface
// input for a moment, so a double tap cannot run a button twice. Also
// forwards touches and the back key as events.
class InputManager : public plat::Component {
 public:
  static InputManager* instance();
  // False while input is closed; belongs to the whole app.
  static bool isTouchAvailable;

  static GameEvent<plat::Vec2> OnTouchDownEvent;
  static GameEvent<plat::Vec2> OnTouchUpEvent;
  static GameEvent<plat::Vec2> OnMouseDownEvent;  // never raised
  static GameEvent<plat::Vec2> OnMouseUpEvent;    // never raised
  static GameEvent<> OnBackButtonPressedEvent;

  std::string ClickSound = "SFX_ButtonClick";

  // True when input was open. With disableOnAvailable an accepted call
  // closes input for `delay` seconds; refused calls never lengthen it.
  bool canInput(float delay, bool disableOnAvailable);
  // Closes input now and reopens it `delay` seconds after this call.
  void DisableTouchForDelay(float delay);
  void EnableTouch();
  plat::Sequence EnbaleTouchAfterDelay(float delay);
  // The gate's own click (the sound switch applies).
  void AddButtonTouchEffect();
  void AddButtonTouchEffect(plat::Node*) { AddButtonTouchEffect(); }

  // Gate shortcut for buttons: the shared instance accepts a tap. Without an
  // instance there is no gate and every tap passes.
  static bool gate(float delay = 0.5f);

 protected:
  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void closeInput(float delay);
  plat::SequenceHandle reopen_;
};

}  // namespace varnel
