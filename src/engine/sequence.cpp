/*
 * Coroutine frames are owned here, and what each one waits for is recorded. The awaiters resume
 * nothing themselves: each await_suspend writes the wait kind and its limits into the
 * SequenceState that the promise points to. That state must be set before the body first awaits,
 * because the awaiters use it unchecked.
 */
#include "engine/sequence.h"

#include <exception>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace plat {

std::suspend_always Sequence::promise_type::final_suspend() noexcept {
  // Stopping here keeps the finished frame alive, so a later destroy() on its handle is still
  // valid.
  if (state) state->done = true;
  return {};
}

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::error(std::string("Sequence failed: ") + e.what());
  } catch (...) {
    Log::error("Sequence failed with an unknown exception");
  }
  if (state) state->done = true;
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

SequenceState::~SequenceState() {
  if (handle) handle.destroy();
}

double SequenceState::now() const { return owner ? owner->scene().time() : 0; }
long SequenceState::frame() const { return owner ? owner->scene().frameCount() : 0; }

bool SequenceHandle::done() const {
  auto s = state_.lock();
  // An expired state counts as done, so awaiting an empty handle doesn't suspend.
  return !s || s->finished() || (s->owner && s->owner->isDestroyed());
}

void SequenceHandle::await_suspend(Sequence::Handle h) const {
  auto* s = h.promise().state;
  s->wait = WaitKind::Sequence;
  s->waitingOn = state_;
}

void Wait::await_suspend(Sequence::Handle h) const {
  auto* s = h.promise().state;
  s->wait = WaitKind::Time;
  s->resumeAt = s->now() + seconds;
  // Even Wait{0} in frame 10 records frame 11.
  s->resumeFrame = s->frame() + 1;
}

void NextFrame::await_suspend(Sequence::Handle h) const {
  auto* s = h.promise().state;
  s->wait = WaitKind::Frame;
  s->resumeFrame = s->frame() + 1;
}

}  // namespace plat
