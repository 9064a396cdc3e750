/*
 * Collects pointer and key events as they arrive and hands them to the game one frame at a time.
 * The push calls touch only the queued state; beginFrame moves it into the frame state that
 * keyPressed and touches read, so their answers hold steady until the next beginFrame.
 */
#include "platform/input.h"

#include <SDL_scancode.h>

namespace plat {

void Input::pushPointerDown(Vec2 px) {
  // A press while already held first releases the old one at its last position, so presses and
  // releases always alternate in the queue.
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
  keysQueued_.push_back(scancode);
  if (isBackKey(scancode)) backQueued_ = true;
}

bool Input::keyPressed(int scancode) const {
  for (int k : keysFrame_)
    if (k == scancode) return true;
  return false;
}

bool Input::isBackKey(int scancode) { return scancode == SDL_SCANCODE_ESCAPE || scancode == SDL_SCANCODE_AC_BACK; }

void Input::beginFrame() {
  // Saved before the frame state is overwritten below.
  heldAtFrameStart_ = heldFrame_;
  positionAtFrameStart_ = positionFrame_;
  frameEvents_ = std::move(queue_);
  queue_.clear();
  heldFrame_ = heldQueued_;
  positionFrame_ = positionQueued_;
  backFrame_ = backQueued_;
  backQueued_ = false;
  keysFrame_ = std::move(keysQueued_);
  keysQueued_.clear();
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
  if (sawPressOrRelease || !heldFrame_) return out;
  // With presses and releases ruled out, remaining events can only be moves. Going from x = 10 to
  // x = 14 over the frame reports one Moved touch with a delta of 4.
  bool moved = !frameEvents_.empty();
  out.push_back({0, moved ? TouchPhase::Moved : TouchPhase::Stationary, positionFrame_,
                 positionFrame_ - positionAtFrameStart_});
  return out;
}

}  // namespace plat
