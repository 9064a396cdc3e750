/*
 * Collects input as it arrives and hands it out one frame at a time. The push functions write the
 * queue side; beginFrame() moves that to the frame side, which the readers see unchanged until the
 * next call. Pad buttons and sticks are turned into key scancodes and join the keyboard's queue,
 * so readers need not tell them apart. lastPad_ follows whichever device pressed last, and decides
 * whether unplugging a pad is reported.
 */
#include "engine/input.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

namespace plat {

void Input::pushPointerDown(Vec2 px) {
  lastPad_.reset();
  // The missing release is put at the last known position, so a Down is not followed by another
  // Down.
  if (heldQueued_) queue_.push_back({PointerEventRaw::Kind::Up, positionQueued_});
  queue_.push_back({PointerEventRaw::Kind::Down, px});
  heldQueued_ = true;
  positionQueued_ = px;
}

void Input::pushPointerMove(Vec2 px) {
  if (heldQueued_ && !(px == positionQueued_)) queue_.push_back({PointerEventRaw::Kind::Move, px});
  positionQueued_ = px;
}

void Input::pushPointerUp(Vec2 px) {
  if (!heldQueued_) return;
  queue_.push_back({PointerEventRaw::Kind::Up, px});
  heldQueued_ = false;
  positionQueued_ = px;
}

void Input::pushBackKey() { backQueued_ = true; }

void Input::pushKey(int scancode) {
  lastPad_.reset();
  queueKey(scancode);
}

void Input::queueKey(int scancode) {
  keysQueued_.push_back(scancode);
  // Done here and not in pushKey(), so a pad button or stick mapped to a back key counts as back
  // too.
  if (isBackKey(scancode)) backQueued_ = true;
}

int Input::keyOfPadButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDL_SCANCODE_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDL_SCANCODE_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDL_SCANCODE_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDL_SCANCODE_RIGHT;
    case SDL_CONTROLLER_BUTTON_A: return SDL_SCANCODE_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return SDL_SCANCODE_ESCAPE;
    case SDL_CONTROLLER_BUTTON_X: return SDL_SCANCODE_TAB;
    case SDL_CONTROLLER_BUTTON_Y: return SDL_SCANCODE_U;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return SDL_SCANCODE_R;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return SDL_SCANCODE_C;
    case SDL_CONTROLLER_BUTTON_BACK: return SDL_SCANCODE_B;
    case SDL_CONTROLLER_BUTTON_START: return SDL_SCANCODE_ESCAPE;
    default: return -1;
  }
}

bool Input::pushPadButton(int button, int pad) {
  const int key = keyOfPadButton(button);
  if (key < 0) return false;
  lastPad_ = pad;
  queueKey(key);
  return true;
}

void Input::pushPadStick(int stick, bool vertical, int value, int pad) {
  if (stick < 0 || stick > 1) return;
  int& side = sticks_[pad].side[stick][vertical ? 1 : 0];
  constexpr int kPress = 16384, kRelease = 8192;
  // Two thresholds keep a trembling stick from repeating: 20000 presses, 10000 keeps the side,
  // 17000 then presses nothing new, and only below 8192 is it at rest. A jump from 20000 to -20000
  // presses the opposite arrow at once.
  const int now = value > kPress ? 1 : value < -kPress ? -1 : (value > -kRelease && value < kRelease) ? 0 : side;
  if (now != 0 && now != side) {
    lastPad_ = pad;
    queueKey(vertical ? (now > 0 ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP)
                      : (now > 0 ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT));
  }
  side = now;
}

void Input::padRemoved(int pad) {
  // A pad plugged in again starts with its sticks at rest.
  sticks_.erase(pad);
  // An empty lastPad_ differs from any id, so nothing is reported when a key or the pointer was
  // used since.
  if (lastPad_ != pad) return;
  lastPad_.reset();
  padGoneQueued_ = true;
}

bool Input::keyPressed(int scancode) const {
  for (int k : keysFrame_)
    if (k == scancode) return true;
  return false;
}

bool Input::isBackKey(int scancode) { return scancode == SDL_SCANCODE_ESCAPE || scancode == SDL_SCANCODE_AC_BACK; }

void Input::beginFrame() {
  // Saved before the frame values are overwritten below; touches() measures its movement from this
  // position.
  heldAtFrameStart_ = heldFrame_;
  positionAtFrameStart_ = positionFrame_;
  frameEvents_ = std::move(queue_);
  // A moved-from vector has unspecified contents, so it is cleared before new events are pushed.
  queue_.clear();
  heldFrame_ = heldQueued_;
  positionFrame_ = positionQueued_;
  backFrame_ = backQueued_;
  backQueued_ = false;
  keysFrame_ = std::move(keysQueued_);
  keysQueued_.clear();
  filesFrame_ = std::move(filesQueued_);
  filesQueued_.clear();
  padGoneFrame_ = padGoneQueued_;
  padGoneQueued_ = false;
}

std::vector<Touch> Input::touches() const {
  std::vector<Touch> out;
  bool sawPressOrRelease = false;
  for (auto& e : frameEvents_) {
    if (e.kind == PointerEventRaw::Kind::Down) {
      out.push_back({0, TouchPhase::Began, e.position, {}});
      sawPressOrRelease = true;
    } else if (e.kind == PointerEventRaw::Kind::Up) {
      out.push_back({0, TouchPhase::Ended, e.position, {}});
      sawPressOrRelease = true;
    }
  }
  // A frame with a press or release reports just those, without an extra entry for the held
  // pointer.
  if (sawPressOrRelease || !heldFrame_) return out;
  // Only Move events can be left at this point. Several become one entry: moves from x 100 to 105
  // and then 112 give a delta of 12.
  bool moved = !frameEvents_.empty();
  out.push_back(
      {0, moved ? TouchPhase::Moved : TouchPhase::Stationary, positionFrame_, positionFrame_ - positionAtFrameStart_});
  return out;
}

}  // namespace plat
