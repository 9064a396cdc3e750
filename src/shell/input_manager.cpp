/*
 * Keeps one app-wide flag that says whether input is open, and closes it for a set time after an
 * accepted tap. Closing also switches off the engine's event system, and a delayed sequence turns
 * both back on. Separately, each update passes touches and the back key to the static events,
 * whether or not the gate is open.
 */
#include "shell/input_manager.h"

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "presentation/sfx.h"

namespace varnel {

namespace {
plat::Ref<InputManager> g_instance;
}  // namespace

bool InputManager::isTouchAvailable = true;
GameEvent<plat::Vec2> InputManager::OnTouchDownEvent;
GameEvent<plat::Vec2> InputManager::OnTouchUpEvent;
GameEvent<plat::Vec2> InputManager::OnMouseDownEvent;
GameEvent<plat::Vec2> InputManager::OnMouseUpEvent;
GameEvent<> InputManager::OnBackButtonPressedEvent;

InputManager* InputManager::instance() { return g_instance.get(); }

bool InputManager::gate(float delay) {
  InputManager* im = instance();
  return im ? im->canInput(delay, true) : true;
}

void InputManager::awake() {
  if (g_instance) {
    scene().destroy(&node());
    return;
  }
  g_instance = ref<InputManager>();
  // A new run starts open, whatever an earlier engine in this process left.
  isTouchAvailable = true;
}

void InputManager::onDestroy() {
  // A duplicate destroyed by awake() also ends up here; the test keeps it from clearing the real
  // instance.
  if (g_instance.get() == this) g_instance.reset();
}

bool InputManager::canInput(float delay, bool disableOnAvailable) {
  // Read before closeInput(), which sets the flag to false; otherwise an accepted tap would report
  // itself as refused.
  const bool available = isTouchAvailable;
  if (available && disableOnAvailable) closeInput(delay);
  return available;
}

void InputManager::DisableTouchForDelay(float delay) { closeInput(delay); }

void InputManager::closeInput(float delay) {
  isTouchAvailable = false;
  if (plat::Engine* e = scene().engine()) e->events().enabled = false;
  // One reopen at a time: the latest request decides when input opens.
  stopSequence(reopen_);
  // With a delay of 0.5, a tap accepted at 0 s reopens input at 0.5 s. A
  // DisableTouchForDelay(0.5f) at 0.3 s replaces that sequence and moves the reopening to 0.8 s.
  reopen_ = startSequence(EnbaleTouchAfterDelay(delay));
}

void InputManager::EnableTouch() {
  isTouchAvailable = true;
  if (plat::Engine* e = scene().engine()) e->events().enabled = true;
}

plat::Sequence InputManager::EnbaleTouchAfterDelay(float delay) {
  co_await plat::Wait{delay};
  EnableTouch();
}

void InputManager::AddButtonTouchEffect() { playSfx(scene(), ClickSound); }

void InputManager::update() {
  plat::Engine* e = scene().engine();
  if (!e) return;
  for (const plat::Touch& t : e->input().touches()) {
    if (t.phase == plat::TouchPhase::Began) OnTouchDownEvent.raise(t.position);
    if (t.phase == plat::TouchPhase::Ended) OnTouchUpEvent.raise(t.position);
  }
  if (e->input().backPressed()) OnBackButtonPressedEvent.raise();
}

}  // namespace varnel
